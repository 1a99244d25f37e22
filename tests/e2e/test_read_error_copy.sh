#!/bin/bash
# A disk that fails to read a file partway (a preloaded read(2) that fails with EIO from
# byte 25,000 of big.dat): the copy onto an existing good copy, and a move to another file
# system (which copies), show the write error window, commit nothing, and leave the file
# tagged and in place.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$WORK/dst"
mkdir -p "$src" "$dst"
# The move needs a second file system: /dev/shm where it is one.
moved=""
if [ "$(stat -c %d /dev/shm 2>/dev/null)" != "$(stat -c %d "$WORK")" ]; then
    moved=$(mktemp -d /dev/shm/tavrel-e2e-moved-XXXXXX) || moved=""
fi
trap '[ -n "$moved" ] && rm -rf "$moved"; cleanup' EXIT
head -c 100000 /dev/zero | tr '\0' s > "$src/big.dat"
head -c 100000 /dev/zero | tr '\0' g > "$dst/big.dat"
cp "$dst/big.dat" "$WORK/good"
cp "$src/big.dat" "$WORK/source"
start_with_disk_fault "$src" "$src/big.dat" 25000 EIO
wait_for "big.dat"
# Rows: 5 ROOT, 6 .., 7 big.dat
keys Down Down Space
wait_for "big.dat     ←"

copy_tagged_to "$(typed_path "$dst")"
wait_for "File Exist!  Overwrite? (y/n)"
keys y
wait_for "WRITE ERROR!  Disk in drive?"
cmp -s "$dst/big.dat" "$WORK/good" || fail "the good copy was replaced: $(stat -c %s "$dst/big.dat") bytes"
[ "$(ls -A "$dst")" = big.dat ] || fail "the copy left $(ls -A "$dst")"
keys x
wait_gone "WRITE ERROR!  Disk in drive?"
expect_row 7 "big.dat     ←"

if [ -n "$moved" ]; then
    move_tagged_to "$moved"
    wait_for "WRITE ERROR!  Disk in drive?"
    keys x
    wait_gone "WRITE ERROR!  Disk in drive?"
    [ -z "$(ls -A "$moved")" ] || fail "the move left $(ls -A "$moved")"
    cmp -s "$src/big.dat" "$WORK/source" || fail "the source of the move changed"
    expect_row 7 "big.dat     ←"
else
    echo "no second file system: the move is not tried"
fi

quit_program
pass
