#!/bin/bash
# Tagged files are the files acted on: long names whose aliases share a basis, deleted
# and moved through the File menu, and three tagged files on a full page.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$SHORT_WORK/dst" # typed into the 65-character field
mkdir -p "$src" "$dst"
for letter in a b c; do echo "$letter" > "$src/long name $letter.txt"; done
start_program "$src"
wait_for "LONGNA~3.TXT"
# Rows: 5 ROOT, 6 .., 7 LONGNA~1 (a), 8 LONGNA~2 (b), 9 LONGNA~3 (c)
keys Down Down Space Down Space
expect_tagged "LONGNA~1.TXT"
expect_tagged "LONGNA~2.TXT"
keys f
wait_for "[D]elete tagged files"
keys d
wait_for "DELETE ALL OF THE MARK FILES !! (y/n)"
keys y
wait_for "  2 File(s) Deleted."
wait_gone "  2 File(s) Deleted."
[ -e "$src/long name a.txt" ] && fail "tagged a was kept"
[ -e "$src/long name b.txt" ] && fail "tagged b was kept"
[ -e "$src/long name c.txt" ] || fail "untagged c was deleted"

# The same for a move.
for letter in a b; do echo "$letter" > "$src/long name $letter.txt"; done
program_settled
keys C-r
wait_for "LONGNA~3.TXT"
keys Home Down Down Space Down Space
expect_tagged "LONGNA~1.TXT"
expect_tagged "LONGNA~2.TXT"
move_tagged_to "$dst"
# The list is read again once the run is over: c alone is left, as LONGNA~1.
wait_gone "LONGNA~3.TXT"
[ "$(cat "$dst/long name a.txt")" = a ] || fail "tagged a was not moved"
[ "$(cat "$dst/long name b.txt")" = b ] || fail "tagged b was not moved"
[ -e "$dst/long name c.txt" ] && fail "untagged c was moved"
[ -e "$src/long name c.txt" ] || fail "untagged c left its directory"

# A full page: 112 files and the two dot entries; tag the first, one in the middle and
# the last file.
rm -f "$src"/*
for i in $(seq 100 211); do echo x > "$src/f$i.txt"; done
program_settled
keys C-r
wait_for "f211.txt"
keys Home Down Down Space End Space Home Right Right Right Space
expect_tagged "f100.txt"
expect_tagged "f211.txt"
keys f
wait_for "[D]elete tagged files"
keys d
wait_for "DELETE ALL OF THE MARK FILES !! (y/n)"
keys y
wait_for "  3 File(s) Deleted."
[ "$(ls "$src" | wc -l)" = 109 ] || fail "expected 109 files left, found $(ls "$src" | wc -l)"
[ -e "$src/f100.txt" ] && fail "the first tagged file is still there"
[ -e "$src/f211.txt" ] && fail "the last tagged file is still there"
quit_program
pass
