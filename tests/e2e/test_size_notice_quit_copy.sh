#!/bin/bash
# Quitting from the size notice while a copy waits for its source (a disk that stalls
# from byte 20,000 of big.dat: a preloaded read(2) answers EAGAIN there) leaves no
# partial copy, whether by Esc then Y or by Ctrl-C; the settings saved then do not hold
# the copy's mode.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$WORK/dst"
mkdir -p "$src" "$dst" "$WORK/cfg"
head -c 100000 /dev/zero | tr '\0' s > "$src/big.dat"

for quit in "Escape y" "C-c"; do
    rm -f "$WORK/exit" "$WORK/cfg/velk6.dat"
    start_with_disk_fault "$src" "$src/big.dat" 20000 EAGAIN VELKDATA="$WORK/cfg"
    wait_for "big.dat"
    # Rows: 5 ROOT, 6 .., 7 big.dat
    keys Down Down Space
    copy_tagged_to "$(typed_path "$dst")"
    poll_until staged_at_least "$dst" 20000 || fail "the copy never reached the stall: $(ls -A "$dst")"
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
