#!/bin/bash
# Setup changes go into the settings and survive a quit and a restart: a colour picked
# with Alt-C, a printer model installed with F4, a code typed on the printer code screen
# of the defaults screen, and two defaults toggled there.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/home" "$WORK/cfg"
settings="$WORK/cfg/velk6.dat"

# bytes OFFSET COUNT: decimal byte values of the settings file, separated by blanks.
bytes() { od -An -tu1 -j"$1" -N"$2" "$settings" | xargs; }

quit() {
    quit_program
    rm -f "$WORK/exit"
    tm kill-server 2>/dev/null || true
}

open_code_screen() {
    keys s
    wait_for "[S]ettings"
    keys s
    wait_for "DEFAULT SETTINGS  ::: [Esc] to leave"
    keys s
    wait_for "PRESS HIGHLIGHTED LETTER OF PRINTER CODE TO ADJUST"
}

start_program "$WORK/home" VELKDATA="$WORK/cfg"
wait_for "TAVREL V6.4v"

# TODAY from the palette's second row, third column: attribute 12h.
keys M-c
wait_for "Pick one of these to change colors"
# The lower half of the palette blinks.
row_12_blinks() { tm capture-pane -p -e -t main | sed -n 12p | grep -qE $'\e\\[[0-9;]*5[;m]'; }
wait_until 10 "the palette's lower half to blink" row_12_blinks
keys t Down Right Right Enter
wait_for "in TODAY    text."
keys Escape
wait_gone "Pick one of these to change colors"

keys F4
wait_for "Choose number of printer to install.  [Esc] to Exit."
expect_row 4 " 1. Generic »»»»»»»»»»» Default setting"
keys 2
wait_gone "Choose number of printer to install."

open_code_screen
expect_row 10 "SET AS:   27  64  27   7"
expect_row 16 "SET AS:   27  64"
keys s
wait_for "Enter code #"
keys 2 7 Enter 6 9 Enter Enter
wait_gone "Enter code #"
expect_row 12 "SET AS:   27  69"
keys Escape
wait_gone "PRESS HIGHLIGHTED LETTER"
# Header on; New copy date on, answering its caution.
keys h n
wait_for "CAUTION: unconventional setup. Press a key."
keys z
wait_gone "CAUTION"
expect_row 11 "Header     ON"
expect_row 15 "New copy date ON"
keys Escape
wait_gone "DEFAULT SETTINGS"
keys Escape
wait_gone "[S]ettings"
quit

check_file() {
    [ "$(bytes 4 2)" = "18 0" ] || fail "TODAY and header not saved: $(bytes 4 2)"
    [ "$(bytes 96 5)" = "27 64 27 7 255" ] || fail "initialize code: $(bytes 96 5)"
    [ "$(bytes 118 3)" = "27 69 255" ] || fail "special code: $(bytes 118 3)"
    [ "$(bytes 140 5)" = "18 27 73 0 255" ] || fail "pica code: $(bytes 140 5)"
    [ "$(bytes 173 3)" = "27 64 255" ] || fail "end code: $(bytes 173 3)"
    [ "$(bytes 193 1)" = 1 ] || fail "new copy date: $(bytes 193 1)"
}
check_file

start_program "$WORK/home" VELKDATA="$WORK/cfg"
wait_for "TAVREL V6.4v"
expect_row 24 "Header: ON"
open_code_screen
expect_row 10 "SET AS:   27  64  27   7"
expect_row 12 "SET AS:   27  69"
expect_row 14 "SET AS:   27  15"
keys Escape
wait_gone "PRESS HIGHLIGHTED LETTER"
expect_row 15 "New copy date ON"
keys Escape
wait_gone "DEFAULT SETTINGS"
keys Escape
wait_gone "[S]ettings"
quit
check_file
pass
