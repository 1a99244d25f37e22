#!/bin/bash
# File operations through the File menu and the keys of the main screen: copy two tagged
# files, move one, rename, make a directory, Alt-D on a directory that holds files, and
# delete tagged with a protected file among them.
source "$(dirname "$0")/lib.sh"
trap 'chattr -i "$WORK/src/prot.txt" 2>/dev/null || true; cleanup' EXIT

src="$WORK/src"
dst="$SHORT_WORK/dst" # typed into the 65-character field
mkdir -p "$src/full" "$dst"
echo one > "$src/one.txt"
echo two > "$src/two.txt"
echo three > "$src/three.txt"
echo inside > "$src/full/inner.txt"
start_program "$src"
wait_for "three.txt"
# Rows: 5 ROOT, 6 .., 7 full, 8 one.txt, 9 three.txt, 10 two.txt
keys Down Down Down Space Down Space
expect_tagged "one.txt"
expect_tagged "three.txt"
copy_tagged_to "$dst"
wait_until 10 "the copies" test -e "$dst/one.txt" -a -e "$dst/three.txt"
program_settled
[ "$(cat "$dst/one.txt")" = one ] || fail "one.txt not copied"
[ "$(cat "$dst/three.txt")" = three ] || fail "three.txt not copied"
[ -e "$dst/two.txt" ] && fail "an untagged file was copied"

# Move two.txt.
keys End Space
expect_tagged "two.txt"
move_tagged_to "$dst"
wait_gone "two.txt"
[ "$(cat "$dst/two.txt")" = two ] || fail "two.txt not moved"
[ -e "$src/two.txt" ] && fail "the moved source is still there"

# Rename one.txt, make a directory.
program_settled
keys Home Down Down Down M-r
wait_for " RENAME "
keys -l "uno.txt"
keys Enter
wait_for "uno.txt"
[ -e "$src/uno.txt" ] || fail "rename did not happen"
program_settled
keys F5
wait_for "Enter name of the new directory"
keys -l "made"
keys Enter
wait_gone "Enter name of the new directory"
wait_until 10 "the directory made" test -d "$src/made"
wait_for "made"

# Alt-D on a directory that holds files. Rows: 7 full, 8 made.
program_settled
keys Home Down Down M-d
wait_for "DELETE  FILE?  (y/n)"
expect_row 1 "full"
keys y
wait_for "File NOT Deleted."
[ -d "$src/full" ] || fail "a directory with files was removed"

# Delete tagged: every file of the page, one of them protected.
echo p > "$src/prot.txt"
if [ "$(id -u)" = 0 ]; then
    chattr +i "$src/prot.txt" || fail "cannot protect a file"
else
    chmod 444 "$src/prot.txt"
fi
program_settled
keys C-r
wait_for "prot.txt"
keys Tab f
wait_for "[D]elete tagged files"
keys d
wait_for "DELETE ALL OF THE MARK FILES !! (y/n)"
keys y
wait_for "  2 File(s) Deleted."
[ "$(id -u)" = 0 ] && chattr -i "$src/prot.txt"
[ -e "$src/prot.txt" ] || fail "the protected file was deleted"
[ -e "$src/uno.txt" ] && fail "uno.txt not deleted"
[ -e "$src/three.txt" ] && fail "three.txt not deleted"
wait_gone "File(s) Deleted."
quit_program
pass
