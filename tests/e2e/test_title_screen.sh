#!/bin/bash
# The title screen: with title_screen_mode 1 (the default) it waits for a key before the
# main screen; with 2 the main screen follows at once; with 0 there is none.
source "$(dirname "$0")/lib.sh"
KEEP_TITLE=1

mkdir -p "$WORK/t" "$WORK/cfg"
settings="$WORK/cfg/velk6.dat"

quit() {
    quit_program
    rm -f "$WORK/exit"
    tm kill-server 2>/dev/null || true
}

start_program "$WORK/t" VELKDATA="$WORK/cfg"
wait_for " Press a key "
expect_row 1 "║ V6.4v"
expect_row 3 "║██████┐ █████┐ ██┐  ██┐██████┐ ██████┐██┐"
expect_row 8 "║  └─┘  └─┘  └─┘  └──┘  └─┘  └─┘└─────┘└─────┘"
expect_row 0 "▒▒▒▒▒▒▒▒"
resize_round_trip
expect_row 22 " Press a key "
shows "TAVREL V6.4v" && fail "the title did not wait for a key"
keys z
wait_for "TAVREL V6.4v"
quit
[ "$(od -An -tu1 -j213 -N1 "$settings" | tr -d ' ')" = 1 ] || fail "title_screen_mode not saved as 1"

for mode in 2 0; do
    printf "\\x0$mode" | dd of="$settings" bs=1 seek=213 conv=notrunc status=none
    start_program "$WORK/t" VELKDATA="$WORK/cfg"
    wait_for "TAVREL V6.4v"
    shows " Press a key " && fail "the title stayed with mode $mode"
    quit
done
pass
