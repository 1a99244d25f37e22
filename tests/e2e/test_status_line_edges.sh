#!/bin/bash
# The status line's fields reach its edges: a click on column 0 inspects the file under
# the cursor, one on column 78 switches the filter; column 0 of the list is the
# frame, where a click moves nothing and the right button tags nothing.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/s" "$WORK/cfg"
printf 'one\n' > "$WORK/s/a.txt"
printf 'two\n' > "$WORK/s/b.txt"
start_program "$WORK/s" VELKDATA="$WORK/cfg"
wait_for "b.txt"
# Rows: 5 ROOT, 6 .., 7 a.txt, 8 b.txt
keys Down Down Down
program_settled
click 24 0
wait_for "═b.txt═"
keys z
wait_gone "═b.txt═"
program_settled

# The print menu names the filter's state.
keys p
wait_for "Filter OFF"
keys Escape
wait_gone "Filter OFF"
program_settled
click 24 78
program_settled
keys p
wait_for "Filter ON "
keys Escape
wait_gone "Filter ON "
program_settled

# The frame beside a.txt: the cursor stays on b.txt, a.txt stays untagged.
click 7 0
click 7 0 2
program_settled
screen_row 7 | grep -q "◄" && fail "a right click on the frame tagged a.txt"
keys F8
wait_for "═b.txt═"
keys z
wait_gone "═b.txt═"
quit_program
pass
