#!/bin/bash
# A terminal resized in the middle of a dialog and of a print, SIGHUP during a print, and
# a CUPS server that goes away in the middle of a job. Single-sheet feeding holds a print
# at a known point: the prompt before each page.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
for i in $(seq 1 150); do echo "line $i of the long text"; done > "$dir/a.txt"

start_print() {
    print_file_at "$(file_row 0)" "a.txt"
}

# Resized while the quit menu is open: the notice, then the menu again as it was.
mkdir -p "$WORK/conf0"
start_program "$dir" "VELKDATA=$WORK/conf0"
wait_for "a.txt"
keys q
wait_for "Quit Tavrel?"
tm resize-window -t main -x 70 -y 20
wait_for "TAVREL needs 80x25"
tm resize-window -t main -x 80 -y 25
wait_for "Quit Tavrel?"
expect_row 7 "[Y]es"
keys n
wait_gone "Quit Tavrel?"
quit_program
end_session

# Printing to a named file, one sheet at a time (output kind 2, single sheet on).
name_bytes=$(printf 'out.txt' | od -An -tu1 | tr -s ' ' ',' | sed 's/^,//; s/,$//')
make_settings "$WORK/conf" "311=2" "313=1" "320=$name_bytes,0" "$OFF_PRINT_MODE=1"
saved_settings=$(md5sum < "$WORK/conf/velk6.dat")
start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "a.txt"
start_print
sheet_prompt 1
# Resized during the print: the notice, then the prompt again; the print goes on.
tm resize-window -t main -x 60 -y 24
wait_for "TAVREL needs 80x25"
tm resize-window -t main -x 80 -y 25
sheet_prompt 1
keys Space
sheet_prompt 2
[ -s "$dir/out.txt" ] || fail "the first page did not reach the file"
first_page=$(wc -c < "$dir/out.txt")
# SIGHUP in the middle of the print: the terminal comes back, the file is closed with
# what was written, and the settings file is neither cut short nor rewritten.
kill -HUP "$(program_pid)"
[ "$(wait_exit)" = 129 ] || fail "exit status after SIGHUP"
expect_terminal_restored
[ "$(wc -c < "$dir/out.txt")" = "$first_page" ] || fail "the output changed after the program ended"
[ "$(md5sum < "$WORK/conf/velk6.dat")" = "$saved_settings" ] || fail "the settings file changed"
[ "$(ls -A "$WORK/conf" | grep -vc '^velk6\.')" = 0 ] || fail "files left in the settings directory: $(ls -A "$WORK/conf")"
end_session

# A CUPS server that goes away in the middle of a job.
cups_start_with_queue testq
make_settings "$WORK/conf2" "313=1" "$OFF_PRINT_MODE=1"
start_program "$dir" "VELKDATA=$WORK/conf2" "TAVREL_LPT1=testq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "a.txt"
start_print
sheet_prompt 1
keys Space
sheet_prompt 2
kill -KILL "$CUPS_PID"
wait "$CUPS_PID" 2>/dev/null || true
CUPS_PID=""
# Page 2 finds the server gone: the copy starts again for a new job, a sheet at a time, and
# at its end the job cannot be delivered.
keys Space
for page in 1 2 3; do
    sheet_prompt "$page"
    keys Space
done
wait_for " Printer not ready. Press a key"
keys Space
wait_gone "Printer not ready"
quit_program
pass
