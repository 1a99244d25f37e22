#!/bin/bash
# --print -P to a queue of a private CUPS server: the printer gets byte for byte what the
# screen's print of the same file sends, the job id is printed as lp prints it, progress
# shows on standard error only when it is a terminal, SIGTERM cancels the job and ends
# with 143, and a stopped queue is a failure.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

cups_start_with_queue testq

dir="$WORK/files"
mkdir -p "$dir"
printf 'alpha\n\tbeta\n' > "$dir/a.txt"
# Header and line numbers on, init code ESC @, end code ESC E.
make_settings "$WORK/conf" "$OFF_HEADER_OFF=0" "$OFF_LINE_NUMBERS=1" \
    "$OFF_INIT_CODE=27,64,255" "$OFF_END_CODE=27,69,255"

# The screen's print through LPT1 mapped to the queue.
start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=testq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "a.txt"
print_file_at "$(file_row 0)" "a.txt"
wait_gone "Printing."
quit_program
end_session
screen_job=$(wait_captures 1)

# The batch print of the same file by the queue's name, with standard error a terminal.
PROGRAM_ARGS=(--print -P testq a.txt)
start_program "$dir" "VELKDATA=$WORK/conf" "CUPS_SERVER=$CUPS_SERVER"
wait_until 20 "the batch print to end" program_ended
[ "$(cat "$WORK/exit")" = 0 ] || fail "the batch print failed: $(screen_text)"
shows "tavrel: printing a.txt" || fail "no progress on the terminal"
screen_text | grep -qE '^request id is testq-[0-9]+ \(1 file\(s\)\)$' || fail "no job id"
end_session
batch_job=$(wait_captures 2 | tail -1)

cmp -s <(masked_dates "$screen_job") <(masked_dates "$batch_job") ||
    fail "the queue got other bytes from --print: $(od -c "$batch_job" | head -20) ---- screen: $(od -c "$screen_job" | head -20)"
head -c 2 "$batch_job" | cmp -s - <(printf '\033@') || fail "the job did not start with its init code"

# Standard error not a terminal: no progress, only the job id on standard output; -P
# takes the program's device names too.
(cd "$dir" && VELKDATA="$WORK/conf" TAVREL_LPT1=testq "$BIN" --print -P lpt1 --copies 2 a.txt \
    > "$WORK/out" 2> "$WORK/err") || fail "--print -P lpt1 failed: $(cat "$WORK/err")"
[ ! -s "$WORK/err" ] || fail "progress without a terminal: $(cat "$WORK/err")"
grep -qE '^request id is testq-[0-9]+ \(1 file\(s\)\)$' "$WORK/out" || fail "job id: $(cat "$WORK/out")"
wait_captures 3 > /dev/null

# SIGTERM while the job waits for more of its input (a FIFO the scenario holds open):
# exit status 143, and the job the server had begun is cancelled, not left pending.
pending_jobs() { lpstat -W not-completed -o testq 2>/dev/null | grep -c . || true; }
mkfifo "$dir/feed"
cd "$dir"
VELKDATA="$WORK/conf" "$BIN" --print -P testq feed 2> "$WORK/err" &
pid=$!
exec 7> "$dir/feed"
for i in $(seq 1 2000); do echo "line $i of a long text"; done >&7
one_pending() { [ "$(pending_jobs)" = 1 ]; }
wait_until 20 "the job on the server" one_pending
end_by_signal "$pid" TERM
status=$ENDED_STATUS
exec 7>&-
[ "$status" = 143 ] || fail "exit status after SIGTERM: $status ($(cat "$WORK/err"))"
no_pending() { [ "$(pending_jobs)" = 0 ]; }
wait_until 20 "the job to be cancelled: $(lpstat -W not-completed -o)" no_pending

# A stopped queue is not ready: exit status 1 and one line that says why.
cupsdisable testq
set +e
(cd "$dir" && VELKDATA="$WORK/conf" "$BIN" --print -P testq a.txt > "$WORK/out" 2> "$WORK/err")
status=$?
set -e
[ "$status" = 1 ] || fail "a stopped queue: exit status $status"
[ "$(cat "$WORK/err")" = "tavrel: testq: printer not ready: The queue testq is stopped: paused" ] ||
    fail "a stopped queue: $(cat "$WORK/err")"
[ ! -s "$WORK/out" ] || fail "a job id for a stopped queue: $(cat "$WORK/out")"
pass
