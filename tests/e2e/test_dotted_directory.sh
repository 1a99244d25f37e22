#!/bin/bash
# Enter on a directory whose second character is a dot (v.2) goes into it, not to the
# parent; ".." still goes up.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/top/v.2"
echo inside > "$WORK/top/v.2/inside.txt"
echo x > "$WORK/top/a.txt"
start_program "$WORK/top"
wait_for "a.txt"
# Entries: 5 ROOT label, 6 .., 7 v.2, 8 a.txt
expect_row 7 "v.2         ┤"
keys Down Down Enter
wait_for "[D] change Dir"
keys Enter
wait_for "inside.txt"
screen_row 0 | grep -qF 'top\v.2' || fail "the title does not show v.2: $(screen_row 0)"
keys Down Enter
wait_for "[D] change Dir"
keys d
wait_for "a.txt"
screen_row 0 | grep -qF 'v.2' && fail "still in v.2"
quit_program
pass
