#!/bin/bash
# On a terminal without an alternate screen (TERM=linux, vt100) the quit leaves the screen
# as the shutdown makes it: cleared, with the cursor at row 3, column 7 (row 0, column 0
# when the settings ask for a cleared screen at exit), not the last screen with the prompt
# on its status line.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/d" "$WORK/cfg"
for i in 1 2 3; do echo "$i" > "$WORK/d/file$i.txt"; done

cursor_at() { [ "$(tm display-message -p -t main '#{cursor_x} #{cursor_y}')" = "$1 $2" ]; }
blank_screen() { [ -z "$(screen_text | tr -d ' \n')" ]; }

# quit_and_expect TERM COL ROW
quit_and_expect() {
    rm -f "$WORK/exit"
    tm kill-server 2>/dev/null || true
    start_program "$WORK/d" TERM="$1" VELKDATA="$WORK/cfg"
    wait_for "file3.txt"
    quit_program
    blank_screen || fail "TERM=$1: the last screen stays after the quit"
    cursor_at "$2" "$3" ||
        fail "TERM=$1: the cursor is at $(tm display-message -p -t main '#{cursor_x}, #{cursor_y}'), not $2, $3"
}

for term in linux vt100; do quit_and_expect "$term" 7 3; done
# clear_screen_at_exit (byte 215) on.
printf '\001' | dd of="$WORK/cfg/velk6.dat" bs=1 seek=215 conv=notrunc status=none
quit_and_expect linux 0 0
pass
