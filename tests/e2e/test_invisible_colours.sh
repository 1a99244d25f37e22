#!/bin/bash
# A settings file whose colours hide every text (all 00h, all FFh) starts with the
# default colours and says so once; the repaired colours are what is saved at exit.
source "$(dirname "$0")/lib.sh"

# Watched for from the start: the notice would come before the title and main screens.
started_without_notice() {
    shows "Colours unreadable" && fail "the notice came again ($byte)"
    title_shown || shows "TAVREL V6.4v"
}

for byte in 00 ff; do
    mkdir -p "$WORK/cfg-$byte" "$WORK/home"
    head -c 362 /dev/zero | tr '\0' "\\$(printf '%03o' "0x$byte")" > "$WORK/cfg-$byte/velk6.dat"
    rm -f "$WORK/exit" "$WORK/stty"
    tm kill-server 2>/dev/null || true
    KEEP_TITLE=1
    start_program "$WORK/home" VELKDATA="$WORK/cfg-$byte"
    wait_for "Colours unreadable: default colours used."
    wait_gone "Colours unreadable: default colours used."
    KEEP_TITLE=0
    wait_for "TAVREL V6.4v"
    quit_program
    [ "$(od -An -tx1 -N5 "$WORK/cfg-$byte/velk6.dat" | tr -d ' ')" = 07311f6e09 ] ||
        fail "the default colours were not kept ($byte): $(od -An -tx1 -N5 "$WORK/cfg-$byte/velk6.dat")"

    rm -f "$WORK/exit" "$WORK/stty"
    tm kill-server 2>/dev/null || true
    KEEP_TITLE=1
    start_program "$WORK/home" VELKDATA="$WORK/cfg-$byte"
    wait_until 10 "the program to start" started_without_notice
    KEEP_TITLE=0
    wait_for "TAVREL V6.4v"
    quit_program
done
pass
