#!/bin/bash
# A copy ended by SIGKILL leaves its hidden temporary file (nothing can remove it then);
# it bears the program's process id, and the next copy into that directory removes it.
# The first copy is held by a disk that stalls from byte 20,000 of big.dat (a preloaded
# read(2) answers EAGAIN there).
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$WORK/dst"
mkdir -p "$src" "$dst"
head -c 100000 /dev/zero | tr '\0' s > "$src/big.dat"
echo small > "$src/small.txt"

start_with_disk_fault "$src" "$src/big.dat" 20000 EAGAIN
wait_for "small.txt"
# Rows: 5 ROOT, 6 .., 7 big.dat, 8 small.txt
keys Down Down Space
copy_tagged_to "$(typed_path "$dst")"
poll_until staged_at_least "$dst" 20000 || fail "the copy never reached the stall"
pid=$(program_pid)
kill -KILL "$pid"
wait_exit > /dev/null
stale=$(ls -A "$dst")
[ "$stale" = ".big.dat.tavrel-$pid-0.tmp" ] || fail "the killed copy left: $stale"
tm kill-server

rm -f "$WORK/exit"
start_program "$src"
wait_for "small.txt"
keys Down Down Down Space
copy_tagged_to "$(typed_path "$dst")"
poll_until test -f "$dst/small.txt" || fail "small.txt was not copied"
[ "$(ls -A "$dst")" = small.txt ] || fail "the stale temporary stayed: $(ls -A "$dst")"
quit_program
pass
