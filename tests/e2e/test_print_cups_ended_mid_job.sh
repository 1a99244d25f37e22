#!/bin/bash
# The program ended by SIGTERM or SIGHUP in the middle of a print to a CUPS queue: the
# job it had started on the server is cancelled, not left pending, and the terminal is
# restored. Single-sheet feeding holds the print at the prompt for page 2, when page 1
# has gone to the server.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
for i in $(seq 1 150); do echo "line $i of the long text"; done > "$dir/a.txt"

cups_start_with_queue testq
make_settings "$WORK/conf" "313=1" "$OFF_PRINT_MODE=1"

pending_jobs() { lpstat -W not-completed -o testq 2>/dev/null | grep -c . || true; }

for signal in TERM HUP; do
    start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=testq" "CUPS_SERVER=$CUPS_SERVER"
    wait_for "a.txt"
    print_file_at "$(file_row 0)" "a.txt"
    sheet_prompt 1
    keys Space
    sheet_prompt 2
    i=0
    until [ "$(pending_jobs)" = 1 ]; do
        i=$((i + 1))
        [ "$i" -gt 200 ] && fail "no job on the server while printing: $(lpstat -W all -o)"
        sleep 0.05
    done
    kill -"$signal" "$(program_pid)"
    [ "$(wait_exit)" = $((128 + $(kill -l "$signal"))) ] || fail "exit status after SIG$signal"
    expect_terminal_restored
    i=0
    until [ "$(pending_jobs)" = 0 ]; do
        i=$((i + 1))
        [ "$i" -gt 200 ] && fail "SIG$signal left a job pending: $(lpstat -W not-completed -o)"
        sleep 0.05
    done
    end_session
done
pass
