#!/bin/bash
# Names as the user sees them and as they land on disk: files with * and ? copied as
# names to C:DIR (taken from the root), a long real name read whole with F8, a size of
# nine digits on the information line, and a directory name with UTF-8 and a control
# byte on the title line.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$SHORT_WORK/dst" # typed into the 65-character field
mkdir -p "$src" "$dst"
echo star > "$src/a*b.txt"
echo query > "$src/q?.txt"
echo plain > "$src/aXb.txt"
echo long > "$src/quarterly report draft version 2.txt"
truncate -s 123456789 "$src/s.bin"
start_program "$src"
wait_for "s.bin"
# Rows: 5 ROOT, 6 .., then the files in alias order; find them by their names.
row_of() { screen_text | grep -nF -- "$1" | head -1 | cut -d: -f1; }
# to_row ROW: the cursor to ROW of the first column, once the screen takes keys.
to_row() {
    local target=$(($1 - 1)) i
    program_settled
    keys Home
    for ((i = 5; i < target; i++)); do keys Down; done
    program_settled
}
to_row "$(row_of "s.bin")"
keys Enter
wait_for "[V]iew file"
expect_row 1 "s.bin             FILE SIZE: 120563K"
keys Escape
wait_gone "[V]iew file"
program_settled

to_row "$(row_of "QUARTE~1.TXT")"
keys F8
wait_for "FORMFEEDS:"
wait_for "quarterly report draft version 2.txt"
keys Escape
wait_gone "FORMFEEDS:"

# Tag the two pattern names and copy them to C:DIR, a path without its leading separator.
for name in "A_B~1.TXT" "Q_~1.TXT"; do
    row=$(row_of "$name")
    [ -n "$row" ] || fail "no $name in the list"
    to_row "$row"
    keys Space
    expect_tagged "$name"
done
copy_tagged_to "C:${dst#/}"
wait_until 10 "the copies of a*b.txt and q?.txt" test -e "$dst/a*b.txt" -a -e "$dst/q?.txt"
program_settled
[ "$(cat "$dst/a*b.txt")" = star ] || fail "a*b.txt not copied as a name"
[ "$(cat "$dst/q?.txt")" = query ] || fail "q?.txt not copied as a name"
[ -e "$dst/aXb.txt" ] && fail "a pattern was used: aXb.txt was copied"
quit_program
tm kill-server 2>/dev/null || true
rm -f "$WORK/exit"

odd="$WORK/$(printf '\xc3\xbcn\xc3\xafcode\x01dir')"
mkdir -p "$odd"
start_program "$odd"
wait_for "ROOT"
expect_row 0 "ünïcode?dir"
quit_program
pass
