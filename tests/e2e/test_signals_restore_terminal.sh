#!/bin/bash
# SIGTERM and SIGHUP end the program with the terminal restored, and leave no partial
# settings file.
source "$(dirname "$0")/lib.sh"

for sig in TERM HUP; do
    rm -f "$WORK/exit" "$WORK/stty"
    tm kill-server 2>/dev/null || true
    mkdir -p "$WORK/run-$sig"
    start_program "$WORK/run-$sig"
    wait_for "TAVREL V6.4v"
    pid=$(program_pid) || fail "no process"
    kill -"$sig" "$pid"
    [ "$(wait_exit)" = 0 ] || fail "exit status after SIG$sig"
    expect_terminal_restored
    ls "$WORK/run-$sig" | grep -q . && fail "files left after SIG$sig: $(ls "$WORK/run-$sig")"
done
pass
