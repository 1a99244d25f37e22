#!/bin/bash
# A terminal without cursor addressing (TERM=dumb) is refused with a message and exit
# status 1, as a missing terminal is, and is left as it was.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/d"
for term in dumb unknown; do
    rm -f "$WORK/exit" "$WORK/stty"
    tm kill-server 2>/dev/null || true
    start_program "$WORK/d" TERM=$term
    [ "$(wait_exit)" = 1 ] || fail "exit status with TERM=$term: $(cat "$WORK/exit")"
    shows "tavrel: this terminal" || fail "no message with TERM=$term"
    expect_terminal_restored
done
pass
