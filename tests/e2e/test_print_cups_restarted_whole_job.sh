#!/bin/bash
# The print server restarts while the second of two tagged files prints: Continue sends
# the whole job again in a new one, both files and every copy (a.txt has two), after the
# job codes. Single-sheet feeding holds the print at the prompt for b.txt's first sheet.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
printf 'alpha\n' > "$dir/a.txt"
for i in $(seq 1 150); do echo "line $i of b"; done > "$dir/b.txt"

cups_start_with_queue testq
make_settings "$WORK/conf" "313=1" "$OFF_PRINT_MODE=1" "$OFF_INIT_CODE=27,64,255"
start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=testq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "b.txt"
tag_two_copies_and_next
keys p
wait_for "[P]rint"
keys p
# a.txt, twice: a sheet each.
for copy in 1 2; do
    wait_for "a.txt             PAGE #"
    sheet_prompt 1
    keys Space
done
wait_for "b.txt             PAGE #"
sheet_prompt 1
kill -KILL "$CUPS_PID"
wait "$CUPS_PID" 2>/dev/null || true
cups_start
cups_add_queue testq
keys Space
# Whatever the lost job asks (Continue, each sheet again) is answered until it is done.
answered=0
while shows " Printing. Press"; do
    answered=$((answered + 1))
    [ "$answered" -gt 40 ] && fail "the restarted job does not come to an end"
    if shows "Print Error!"; then
        keys c
        wait_gone "Print Error!"
    elif shows "Insert page:"; then
        keys Space
    fi
    program_settled
done
shows " Printer not ready" && fail "the job was given up"
wait_queue_idle
last=$(restarted_job)
[ "$(grep -ao 'alpha' "$last" | wc -l)" = 2 ] || fail "the new job does not hold both copies of a.txt"
grep -q "line 1 of b" "$last" || fail "the new job lost the start of b.txt"
grep -q "line 150 of b" "$last" || fail "the new job lost the end of b.txt"
quit_program
pass
