#!/bin/bash
# Outside a UTF-8 locale the screen falls back to the terminal's line drawing and ASCII,
# and with NO_COLOR it is a monochrome display with its own settings file.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/d" "$WORK/cfg"
echo x > "$WORK/d/file.txt"
start_program "$WORK/d" LANG=C LC_ALL=C NO_COLOR=1 VELKDATA="$WORK/cfg"
wait_for "TAVREL V6.4v"
wait_for "file.txt"
screen_text | grep -q "�" && fail "bytes shown as broken characters"
quit_program
[ -s "$WORK/cfg/velk6.mon" ] || fail "the monochrome display did not write velk6.mon"
[ -e "$WORK/cfg/velk6.dat" ] && fail "the monochrome display wrote the colour file"
pass
