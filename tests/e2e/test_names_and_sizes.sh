#!/bin/bash
# Names as the user sees them and as they land on disk: files with * and ? copied as
# names to C:DIR (taken from the root), a long real name read whole with F8, a size of
# nine digits on the information line, and a directory name with UTF-8 and a control
# byte on the title line.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$WORK/dst"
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
to_row() {
    local target=$(($1 - 1)) i
    keys Home
    for ((i = 5; i < target; i++)); do keys Down; done
    sleep 0.2
}
to_row "$(row_of "s.bin")"
keys Enter
wait_for "FILE SIZE:"
screen_row 1 | grep -qF "FILE SIZE: 120563K" || fail "size shown as: $(screen_row 1)"
keys Escape
sleep 0.3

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
    sleep 0.2
done
copy_tagged_to "C:${dst#/}"
wait_gone "Enter path to copy to:"
sleep 0.3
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
screen_row 0 | grep -qF "ünïcode?dir" || fail "title line: $(screen_row 0)"
quit_program
pass
