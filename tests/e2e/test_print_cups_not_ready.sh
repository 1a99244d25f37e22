#!/bin/bash
# A stopped queue, a queue that refuses jobs, a queue that does not exist and a server that
# does not answer all give " Printer not ready. Press a key", with the queue and the cause on
# the line under it, and nothing reaches the printer; a started queue prints again
# afterwards.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

cups_start_with_queue testq

dir="$WORK/files"
mkdir -p "$dir"
printf 'alpha\n' > "$dir/a.txt"
mkdir -p "$WORK/conf"

# The printer is opened before the confirmation of the file is asked for.
print_expecting_not_ready() {
    local cause=$1
    cursor_to "$(file_row 0)"
    keys p
    wait_for "[P]rint"
    keys p
    wait_for " Printer not ready. Press a key"
    screen_row 3 | grep -qF "$cause" || fail "row 3 does not say \"$cause\""
    keys Space
    wait_gone "Printer not ready"
}

start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=testq" "TAVREL_LPT2=nosuchq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "a.txt"
cupsdisable -r "out of toner" testq
print_expecting_not_ready "The queue testq is stopped: paused"
cupsenable testq
cupsreject testq
print_expecting_not_ready "The queue testq does not accept jobs"
cupsaccept testq
[ -z "$(lpstat -W all -o testq)" ] || fail "a job was made: $(lpstat -W all -o testq)"
[ -z "$(ls "$CAPTURE")" ] || fail "something reached the printer: $(ls "$CAPTURE")"
print_file_at "$(file_row 0)" "a.txt"
wait_gone "Printing."
wait_captures 1 >/dev/null
# The server lists a job once it has had one (so an empty list above said something).
[ -n "$(lpstat -W all -o testq)" ] || fail "the server lists no job for the print"
quit_program
end_session
# A destination that does not exist: output kind 1 (Lpt2) mapped to a queue nobody made.
make_settings "$WORK/conf2" "311=1"
start_program "$dir" "VELKDATA=$WORK/conf2" "TAVREL_LPT2=nosuchq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "a.txt"
print_expecting_not_ready "No queue nosuchq on print server $CUPS_SERVER"
quit_program
end_session
[ "$(ls "$CAPTURE" | grep -c '\.bin$')" = 1 ] || fail "a job went to the missing queue"
# Lpt2 without a queue, then a server that is not there.
start_program "$dir" "VELKDATA=$WORK/conf2" "CUPS_SERVER=$CUPS_SERVER"
wait_for "a.txt"
print_expecting_not_ready "LPT2 stands for no queue: choose one in Printers (Alt-Q)"
quit_program
end_session
start_program "$dir" "VELKDATA=$WORK/conf2" "TAVREL_LPT2=testq" "CUPS_SERVER=$SHORT_WORK/none.sock"
wait_for "a.txt"
print_expecting_not_ready "No answer from print server $SHORT_WORK/none.sock"
quit_program
pass
