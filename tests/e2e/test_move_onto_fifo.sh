#!/bin/bash
# A move onto a FIFO of the same name that nobody reads (Y to overwrite) never freezes
# the program: the FIFO is replaced by the moved file.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$SHORT_WORK/dst" # typed into the 65-character field
mkdir -p "$src" "$dst"
head -c 300000 /dev/zero | tr '\0' 'a' > "$src/a.txt"
mkfifo "$dst/a.txt"
start_program "$src"
wait_for "a.txt"
# Rows: 5 ROOT, 6 .., 7 a.txt
keys Down Down Space
move_tagged_to "$dst"
wait_for "File Exist!  Overwrite? (y/n)"
keys y
wait_gone "a.txt" 20
[ -f "$dst/a.txt" ] && [ "$(stat -c %s "$dst/a.txt")" = 300000 ] ||
    fail "the FIFO was not replaced by the moved file"
[ -e "$src/a.txt" ] && fail "the moved source is still there"

quit_program
expect_terminal_restored
pass
