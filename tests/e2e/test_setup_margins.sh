#!/bin/bash
# M on the default settings screen opens the margins screen; margins set there are kept
# over a quit and a restart.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/home" "$WORK/cfg"
settings="$WORK/cfg/velk6.dat"
bytes() { od -An -tu1 -j"$1" -N"$2" "$settings" | xargs; }

open_margins() {
    keys s
    wait_for "[S]ettings"
    keys s
    wait_for "DEFAULT SETTINGS  ::: [Esc] to leave"
    keys m
    wait_for "[M]argins       L:"
}

close_all() {
    keys Escape
    wait_gone "[M]argins       L:"
    expect_row 7 "DEFAULT SETTINGS"
    keys Escape
    wait_gone "DEFAULT SETTINGS"
    keys Escape
    wait_gone "[S]ettings"
    quit_program
    rm -f "$WORK/exit"
    tm kill-server 2>/dev/null || true
}

start_program "$WORK/home" VELKDATA="$WORK/cfg"
wait_for "TAVREL V6.4v"
open_margins
keys m
wait_for "Enter Left  Margin ( 0 for none )"
keys 1 0 Enter
wait_for "Enter Right Margin ( 0 for none )"
keys 7 0 Enter
wait_gone "Enter Right Margin"
wait_until 10 "the margins shown as L: 10 R: 70" row_matches 12 "L: +10 +R: +70"
close_all
[ "$(bytes 298 4)" = "10 0 70 0" ] || fail "margins not saved: $(bytes 298 4)"

start_program "$WORK/home" VELKDATA="$WORK/cfg"
wait_for "TAVREL V6.4v"
open_margins
wait_until 10 "the kept margins shown as L: 10 R: 70" row_matches 12 "L: +10 +R: +70"
close_all
[ "$(bytes 298 4)" = "10 0 70 0" ] || fail "margins not kept in the file: $(bytes 298 4)"
pass
