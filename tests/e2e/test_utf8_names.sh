#!/bin/bash
# Where the locale is UTF-8, names typed in the line editor reach the disk in UTF-8: a
# copy into an existing directory "Données", Alt-R to "é.txt", F5 "Café" and "日本".
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$WORK/dst"
mkdir -p "$src" "$dst/Données"
echo a > "$src/a.txt"
echo b > "$src/b.txt"
start_program "$src"
wait_for "b.txt"
# Rows: 5 ROOT, 6 .., 7 a.txt, 8 b.txt
keys Down Down Down Space
copy_tagged_to "$(typed_path "$dst")/Données"
for i in $(seq 1 100); do
    [ -f "$dst/Données/b.txt" ] && break
    sleep 0.05
done
[ "$(cat "$dst/Données/b.txt" 2>/dev/null)" = b ] || fail "b.txt was not copied into Données: $(ls -A "$dst")"
[ "$(ls -A "$dst")" = Données ] || fail "the copy made $(ls -A "$dst" | od -c)"

keys Home Down Down M-r
wait_for " RENAME "
keys -l "é.txt"
wait_for "é.txt"
keys Enter
wait_gone " RENAME "
for i in $(seq 1 100); do
    [ -f "$src/é.txt" ] && break
    sleep 0.05
done
[ "$(cat "$src/é.txt" 2>/dev/null)" = a ] || fail "a.txt was not renamed to é.txt: $(ls "$src" | od -c)"

for name in Café 日本; do
    keys F5
    wait_for "Enter name of the new directory"
    keys -l "$name"
    wait_for "$name"
    keys Enter
    wait_gone "Enter name of the new directory"
    for i in $(seq 1 100); do
        [ -d "$src/$name" ] && break
        sleep 0.05
    done
    [ -d "$src/$name" ] || fail "no directory $name: $(ls "$src" | od -c)"
done
[ "$(ls "$src" | sort | tr '\n' ' ')" = "$(printf '%s\n' b.txt Café é.txt 日本 | sort | tr '\n' ' ')" ] ||
    fail "the directory holds: $(ls "$src" | od -c)"
quit_program
pass
