#!/bin/bash
# Where the locale is UTF-8, names typed in the line editor reach the disk in UTF-8: a
# copy into an existing directory "Données", Alt-R to "é.txt", F5 "Café" and "日本".
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/src" "$WORK/dst/Données"
echo a > "$WORK/src/a.txt"
echo b > "$WORK/src/b.txt"
start_program "$WORK/src"
wait_for "b.txt"
# Rows: 5 ROOT, 6 .., 7 a.txt, 8 b.txt
keys Down Down Down Space
copy_tagged_to "$(typed_path "$WORK/dst")/Données"
poll_until test -f "$WORK/dst/Données/b.txt" || fail "b.txt was not copied: $(ls -A "$WORK/dst")"
[ "$(ls -A "$WORK/dst")" = Données ] || fail "the copy made $(ls -A "$WORK/dst" | od -c)"

keys Home Down Down M-r
wait_for " RENAME "
keys -l "é.txt"
wait_for "é.txt"
keys Enter
wait_gone " RENAME "
poll_until test -f "$WORK/src/é.txt" || fail "a.txt was not renamed to é.txt: $(ls "$WORK/src" | od -c)"

for name in Café 日本; do
    keys F5
    wait_for "Enter name of the new directory"
    keys -l "$name"
    wait_for "$name"
    keys Enter
    wait_gone "Enter name of the new directory"
    poll_until test -d "$WORK/src/$name" || fail "no directory $name: $(ls "$WORK/src" | od -c)"
done
[ "$(ls "$WORK/src" | sort | tr '\n' ' ')" = "$(printf '%s\n' b.txt Café é.txt 日本 | sort | tr '\n' ' ')" ] ||
    fail "the directory holds: $(ls "$WORK/src" | od -c)"
[ "$(cat "$WORK/src/é.txt")" = a ] || fail "é.txt does not hold a.txt's data"
quit_program
pass
