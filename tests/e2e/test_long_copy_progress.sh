#!/bin/bash
# A long copy shows its progress line while it runs, and Esc typed during a copy run of
# several files stops the run before the next file and opens nothing afterwards.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$WORK/dst"
mkdir -p "$src" "$dst"
truncate -s 800M "$src/big.bin"
start_program "$src"
wait_for "big.bin"
# Rows: 5 ROOT, 6 .., 7 big.bin
keys Down Down Space
sleep 0.2
copy_tagged_to "$dst"
seen=0
for _ in $(seq 1 400); do
    if shows "Copying to:"; then
        seen=1
        break
    fi
    size=$(stat -c %s "$dst/big.bin" 2>/dev/null || echo 0)
    [ "$size" = $((800 * 1024 * 1024)) ] && break
    sleep 0.05
done
[ "$seen" = 1 ] || fail "the progress line never showed during the copy"
wait_gone "Copying to:" 60
[ "$(stat -c %s "$dst/big.bin")" = $((800 * 1024 * 1024)) ] || fail "the copy is incomplete"
rm -f "$dst/big.bin" "$src/big.bin"

# Esc while the first of three tagged files is copied: the run stops before the third at
# the latest, and the Esc opens nothing once the run is over.
for name in a b c; do truncate -s 400M "$src/$name.bin"; done
keys C-r
wait_for "c.bin"
# Rows: 5 ROOT, 6 .., 7 a.bin, 8 b.bin, 9 c.bin
keys Home Down Down Space Space Space
sleep 0.2
copy_tagged_to "$dst"
wait_for "Copying to:" 20
keys Escape
wait_gone "Copying to:" 60
sleep 1
shows "Quit Tavrel?" && fail "the Esc of the copy run opened the quit menu"
[ -e "$dst/c.bin" ] && fail "the copy run went on to the third file after Esc"
quit_program
pass
