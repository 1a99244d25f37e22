#!/bin/bash
# A move onto a FIFO of the same name (Y to overwrite) that nobody reads waits for the
# reader with the keyboard: Esc ends it, the source stays, and the program goes on.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$WORK/dst"
mkdir -p "$src" "$dst"
head -c 300000 /dev/zero | tr '\0' 'a' > "$src/a.txt"
mkfifo "$dst/a.txt"
start_program "$src"
wait_for "a.txt"
# Rows: 5 ROOT, 6 .., 7 a.txt
keys Down Down Space f
wait_for "[M]ove   tagged files"
keys m
wait_for "Enter path to move files to:"
keys -l "$dst"
keys Enter
wait_for "File Exist!  Overwrite? (y/n)"
keys y
wait_for "Moving  to: "
sleep 0.5
keys Escape
wait_gone "Moving  to: "
[ "$(stat -c %s "$src/a.txt")" = 300000 ] || fail "the source of the stopped move is gone"
quit_program
expect_terminal_restored
pass
