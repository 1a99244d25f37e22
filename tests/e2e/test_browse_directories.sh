#!/bin/bash
# Browsing: into a subdirectory with Enter and the Dir menu, back with "..", to the root
# with the ROOT label, and to a typed path; the title line follows.
source "$(dirname "$0")/lib.sh"

# The typed path goes into a 65-character field.
top="$SHORT_WORK/top"
mkdir -p "$top/sub/deeper" "$top/other"
echo hello > "$top/sub/inner.txt"
echo x > "$top/a.txt"
start_program "$top"
wait_for "TAVREL V6.4v"
wait_for "other"
# Entries: ROOT label, .., other, sub, a.txt
expect_row 5 ".  ROOT"
expect_row 6 "..          ┤"
keys Down Down Down
keys Enter
wait_for "[D] change Dir"
keys Enter
wait_for "inner.txt"
expect_row 0 "top\\sub"
expect_row 7 "deeper"
# Back with "..": the second entry.
keys Down Enter
wait_for "[D] change Dir"
keys d
wait_for "a.txt"
screen_row 0 | grep -qF "sub" && fail "still in sub"
# A typed path from the Dir menu, with "/" separators, taken from the root.
keys End D
wait_for "[D] change Dir"
keys d
wait_for "Enter new path:"
keys -l "${top#/}/sub/deeper"
keys Enter
wait_for "\\deeper"
screen_row 0 | grep -qF "deeper" || fail "title does not show the typed path"
# The ROOT label goes to the root directory.
program_settled
keys Home Enter
wait_for "[D] change Dir"
keys Enter
wait_for "C:\\═"
program_settled
screen_text | grep -qF "ROOT" && fail "the root has no ROOT label"
quit_program
pass
