#!/bin/bash
# Signals whose default action ends the program (SIGTERM, SIGHUP, and the ones nobody
# expects: SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, a real-time signal) end it with the terminal
# restored (modes, mouse reporting off, the screen given back), and leave no partial
# settings file; the exit status is 128 + the signal's number.
source "$(dirname "$0")/lib.sh"

for sig in TERM HUP USR1 USR2 ALRM XCPU RTMIN+3; do
    rm -f "$WORK/exit" "$WORK/stty"
    tm kill-server 2>/dev/null || true
    mkdir -p "$WORK/run-$sig"
    start_program "$WORK/run-$sig"
    wait_for "TAVREL V6.4v"
    pid=$(program_pid) || fail "no process"
    kill -"$sig" "$pid"
    [ "$(wait_exit)" = $((128 + $(kill -l "$sig"))) ] || fail "exit status after SIG$sig"
    expect_terminal_restored
    [ "$(tm display-message -p -t main '#{mouse_any_flag}#{mouse_button_flag}#{alternate_on}')" = 000 ] ||
        fail "mouse reporting or the program's screen left on after SIG$sig"
    shows "TAVREL V6.4v" && fail "the program's screen was not given back after SIG$sig"
    ls "$WORK/run-$sig" | grep -q . && fail "files left after SIG$sig: $(ls "$WORK/run-$sig")"
done
pass
