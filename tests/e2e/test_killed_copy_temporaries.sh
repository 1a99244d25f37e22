#!/bin/bash
# A copy ended by SIGKILL leaves its hidden temporary file (nothing can remove it then);
# it bears the program's process id, and the next copy into that directory removes it.
# The first copy is held by a disk that stalls from byte 20,000 of big.dat (a preloaded
# read(2) answers EAGAIN there).
source "$(dirname "$0")/lib.sh"

shim="$(dirname "$BIN")/libread_failure_shim.so"
[ -f "$shim" ] || fail "the read failure shim is not built: $shim"
src="$WORK/src"
dst="$WORK/dst"
mkdir -p "$src" "$dst"
head -c 100000 /dev/zero | tr '\0' s > "$src/big.dat"
echo small > "$src/small.txt"

start_program "$src" "LD_PRELOAD=$shim" "READ_FAILURE_PATH=$src/big.dat" \
    READ_FAILURE_OFFSET=20000 READ_FAILURE_ERROR=EAGAIN \
    "ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0"
wait_for "small.txt"
# Rows: 5 ROOT, 6 .., 7 big.dat, 8 small.txt
keys Down Down Space
copy_tagged_to "$(typed_path "$dst")"
for i in $(seq 1 200); do
    [ "$(cat "$dst"/.* 2>/dev/null | wc -c)" -ge 20000 ] && break
    sleep 0.05
done
[ "$(cat "$dst"/.* 2>/dev/null | wc -c)" -ge 20000 ] || fail "the copy never reached the stall"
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
for i in $(seq 1 200); do
    [ -f "$dst/small.txt" ] && break
    sleep 0.05
done
[ "$(cat "$dst/small.txt" 2>/dev/null)" = small ] || fail "small.txt was not copied"
[ "$(ls -A "$dst")" = small.txt ] || fail "the stale temporary stayed: $(ls -A "$dst")"
quit_program
pass
