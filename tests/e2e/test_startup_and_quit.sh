#!/bin/bash
# The program starts in a real terminal, shows its screen, and Q then Y ends it: exit
# status 0, the terminal restored, the settings file written.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/home" "$WORK/cfg"
start_program "$WORK/home" VELKDATA="$WORK/cfg"
wait_for "TAVREL V6.4v"
keys q
wait_for "Quit Tavrel?"
expect_row 7 "[Y]es"
keys Down Down
keys y
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
expect_terminal_restored
[ "$(stat -c %s "$WORK/cfg/velk6.dat")" = 362 ] || fail "settings file not written"
pass
