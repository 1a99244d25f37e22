#!/bin/bash
# Esc opens the quit menu too; N, Esc and a right click keep the program running;
# a click on [Y]es ends it.
source "$(dirname "$0")/lib.sh"

start_program "$WORK"
wait_for "TAVREL V6.4v"
keys Escape
wait_for "Quit Tavrel?"
keys n
wait_gone "Quit Tavrel?"
program_settled
keys q
wait_for "Quit Tavrel?"
keys Escape
wait_gone "Quit Tavrel?"
program_settled
keys q
wait_for "Quit Tavrel?"
click 8 60 2
wait_gone "Quit Tavrel?"
program_settled
keys q
wait_for "Quit Tavrel?"
click 7 62
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
pass
