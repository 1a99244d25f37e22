#!/bin/bash
# A destination path longer than the copy prompt's box scrolls inside it: its end shows
# within the frame, the list around the box stays as it was, and the whole path is taken.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$SHORT_WORK/a-destination-directory-with-a-long-name" # typed: 60 characters or so
mkdir -p "$src" "$dst"
echo one > "$src/one.txt"
start_program "$src"
wait_for "one.txt"
# Rows: 5 ROOT, 6 .., 7 one.txt
keys Down Down Space
expect_tagged "one.txt"
keys f
wait_for "[C]opy   tagged files"
keys c
wait_for "Enter path to copy to:"
keys -l "$dst"
wait_until 10 "the end of the path in the box" row_matches 16 "«.*with-a-long-name +║"
row16=$(screen_row 16)
row17=$(screen_row 17)
[[ "${row16:73}" == *[a-z]* ]] && fail "the path ran past the box: ${row16:73}"
[[ "${row17:0:25}" == *long-name* ]] && fail "the path wrapped onto row 17"
keys Enter
wait_until 10 "the copy" test -e "$dst/one.txt"
[ "$(cat "$dst/one.txt")" = one ] || fail "one.txt not copied"
program_settled
quit_program
pass
