#!/bin/bash
# T while a write waits on a print server that takes nothing (cupsd stopped with SIGSTOP,
# its connection full): once the server goes on, the file ends there, inside the same
# job: one job on the server, holding both tagged files, the second one up to the T.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
printf 'a first\n' > "$dir/a.txt"
# More text than the server's connection holds while it reads nothing.
perl -e 'print "big $_\n" for 1 .. 400000' > "$dir/big.txt"
cups_start_with_queue testq
make_settings "$WORK/conf"

start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=testq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "big.txt"
cursor_to "$(file_row 0)"
keys Space
cursor_to "$(file_row 1)"
keys Space
# Ctrl-P asks each file's page range as the file begins: the question for big.txt holds
# the job once a.txt has gone to the server.
keys C-p
wait_for "Start at page:"
keys 1 Enter
wait_for "Last page"
keys 1 Enter
wait_gone "Last page"
wait_for "Start at page:"
cups_job_pending testq
kill -STOP "$CUPS_PID"
keys 1 Enter
wait_for "Last page"
keys 9999 Enter
# What the server has not read piles up at its end of the connection.
server_backlog() {
    ss -xn 2>/dev/null | awk -v sock="$CUPS_SERVER" '$5 == sock && $3 + 0 > 16384 { found = 1 } END { exit !found }'
}
if ! poll_for 10 server_backlog; then
    kill -CONT "$CUPS_PID"
    fail "the program's writes never waited on the stopped server: $(ss -xn | grep -F "$CUPS_SERVER")"
fi
keys Escape
wait_for "[T]his file"
keys t
kill -CONT "$CUPS_PID"
wait_gone " Printing. Press" 20
shows " Printer not ready" && fail "the job was given up"
shows "Print Error" && fail "the write failed"
wait_queue_idle
[ "$(lpstat -W all -o testq | wc -l)" = 1 ] || fail "not one job: $(lpstat -W all -o testq)"
out=$(wait_captures 1)
grep -aq "a first" "$out" || fail "a.txt is not in the job"
grep -aqE "big 1[^0-9]" "$out" || fail "big.txt is not in the job"
grep -aqE "big 400000[^0-9]" "$out" && fail "T did not end big.txt"
quit_program
pass
