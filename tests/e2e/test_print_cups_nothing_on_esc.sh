#!/bin/bash
# Esc at the print confirmation (of P and of Ctrl-P) on a queue that takes PDF prints
# nothing: the server gets no job and its page log no line; a print taken afterwards is
# the one job there is.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

cups_start
cups_add_driver_queue psq drv:///sample.drv/generic.ppd
dir="$WORK/files"
mkdir -p "$dir" "$WORK/conf"
printf 'alpha\n' > "$dir/a.txt"
log="$CUPS_BASE/log/page_log"
confirmation_gone() { ! confirmation_shows "$1"; }

start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=psq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "a.txt"
for start in "p p" "C-p"; do
    cursor_to "$(file_row 0)"
    if [ "$start" = "p p" ]; then
        keys p
        wait_for "[P]rint"
        keys p
    else
        keys C-p
    fi
    wait_until 10 "the print confirmation" confirmation_shows "a.txt"
    keys Escape
    wait_until 10 "the confirmation to close" confirmation_gone "a.txt"
    program_settled
done
[ -z "$(lpstat -W all -o psq)" ] || fail "Esc made a job: $(lpstat -W all -o psq)"
[ ! -s "$log" ] || fail "Esc printed: $(cat "$log")"
print_file_at "$(file_row 0)" "a.txt"
id=$(request_id psq)
wait_queue_idle
cups_page_log psq "$id" >/dev/null
[ "$(lpstat -W all -o psq | wc -l)" = 1 ] || fail "more than one job: $(lpstat -W all -o psq)"
quit_program
pass
