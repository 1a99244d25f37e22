#!/bin/bash
# An 80x24 terminal shows the size notice; once it is 80x25 the screen appears.
source "$(dirname "$0")/lib.sh"

SIZE_Y=24 start_program "$WORK"
wait_for "needs a terminal of 80x25"
keys q
sleep 0.2
wait_for "needs a terminal of 80x25"
tm resize-window -t main -x 80 -y 25
wait_for "TAVREL V6.4v"
screen_text | grep -qF "Quit Tavrel?" && fail "keys typed while the screen could not be seen were taken"
tm resize-window -t main -x 100 -y 30
wait_for "TAVREL V6.4v"
keys q
wait_for "Quit Tavrel?"
keys y
[ "$(wait_exit)" = 0 ] || fail "exit status"
pass
