#!/bin/bash
# The print server restarts in the middle of a job: the print goes on in a new job that
# loses no text: the job codes again, then the copy from its start. Single-sheet feeding
# holds the print at the prompt for page 2, when page 1 has gone to the server.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
for i in $(seq 1 150); do echo "line $i of the long text"; done > "$dir/a.txt"

cups_start_with_queue testq
# Single sheet, mode 1, init code ESC @.
make_settings "$WORK/conf" "313=1" "$OFF_PRINT_MODE=1" "$OFF_INIT_CODE=27,64,255"
start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=testq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "a.txt"
print_file_at "$(file_row 0)" "a.txt"
sheet_prompt 1
keys Space
sheet_prompt 2
# The server goes and comes back with the same queue.
kill -KILL "$CUPS_PID"
wait "$CUPS_PID" 2>/dev/null || true
cups_start
cups_add_queue testq
# Page 2 finds the old server gone: every sheet is asked for again, the copy's first
# included, for a new job on the new server.
keys Space
for page in 1 2 3; do
    sheet_prompt "$page"
    keys Space
done
wait_gone " Printing. Press"
shows " Printer not ready" && fail "the job was given up"
wait_queue_idle
last=$(restarted_job)
grep -q "line 1 of the long text" "$last" || fail "the new job lost the start of the copy"
grep -q "line 150 of the long text" "$last" || fail "the new job lost the end of the copy"
quit_program
pass
