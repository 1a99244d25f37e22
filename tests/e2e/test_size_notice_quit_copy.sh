#!/bin/bash
# Quitting from the size notice while a copy waits for its source (a disk that stalls
# from byte 20,000 of big.dat: a preloaded read(2) answers EAGAIN there) leaves no
# partial copy, whether by Esc then Y or by Ctrl-C; the settings saved then do not hold
# the copy's mode.
source "$(dirname "$0")/lib.sh"

shim="$(dirname "$BIN")/libread_failure_shim.so"
[ -f "$shim" ] || fail "the read failure shim is not built: $shim"
src="$WORK/src"
dst="$WORK/dst"
mkdir -p "$src" "$dst" "$WORK/cfg"
head -c 100000 /dev/zero | tr '\0' s > "$src/big.dat"

for quit in "Escape y" "C-c"; do
    rm -f "$WORK/exit" "$WORK/cfg/velk6.dat"
    start_program "$src" VELKDATA="$WORK/cfg" "LD_PRELOAD=$shim" "READ_FAILURE_PATH=$src/big.dat" \
        READ_FAILURE_OFFSET=20000 READ_FAILURE_ERROR=EAGAIN \
        "ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0"
    wait_for "big.dat"
    # Rows: 5 ROOT, 6 .., 7 big.dat
    keys Down Down Space
    copy_tagged_to "$(typed_path "$dst")"
    for i in $(seq 1 200); do
        [ "$(cat "$dst"/.* 2>/dev/null | wc -c)" -ge 20000 ] && break
        sleep 0.05
    done
    [ "$(cat "$dst"/.* 2>/dev/null | wc -c)" -ge 20000 ] || fail "the copy never reached the stall: $(ls -A "$dst")"
    tm resize-window -t main -x 80 -y 24
    wait_for "Esc to quit"
    if [ "$quit" = C-c ]; then
        keys C-c
    else
        keys Escape
        wait_for "Quit TAVREL? (y/n)"
        keys y
    fi
    [ "$(wait_exit)" = 0 ] || fail "exit status after $quit"
    [ -z "$(ls -A "$dst")" ] || fail "$quit left $(ls -A "$dst") in the destination"
    [ -s "$WORK/cfg/velk6.dat" ] || fail "the settings were not saved after $quit"
    [ "$(od -An -tu1 -j315 -N1 "$WORK/cfg/velk6.dat" | tr -d ' ')" = 0 ] ||
        fail "the settings were saved with the copy mode on after $quit"
    tm kill-server 2>/dev/null || true
done
pass
