#!/bin/bash
# When the settings file cannot be written at exit, the settings error window names the
# path (with this system's separator) and waits for a key; the program still ends with
# status 0 and a usable terminal, and the shell shows the same message with the path.
source "$(dirname "$0")/lib.sh"

# expect_error_window DIR: runs the program with VELKDATA=DIR, quits, and checks the window.
expect_error_window() {
    local dir=$1
    rm -f "$WORK/exit" "$WORK/stty"
    tm kill-server 2>/dev/null || true
    start_program "$WORK/home" VELKDATA="$dir"
    wait_for "TAVREL V6.4v"
    keys q
    wait_for "Quit Tavrel?"
    keys y
    wait_for "Your SET VELKDATA=  statement is not set up correctly!"
    expect_row 13 "Tavrel could not find the following path."
    # The path may go on over the next row, inside the frame (columns 9 to 72).
    local first second
    first=$(screen_row 14)
    second=$(screen_row 15)
    local shown="${first:9:64}${second:9:64}"
    # VELKDATA counts with its first 65 characters.
    [[ "$shown" == "${dir:0:65}/velk6.dat"* ]] || fail "the path is not shown: $shown"
    expect_row 17 "Press a key."
    sleep 0.5
    [ -s "$WORK/exit" ] && fail "the window did not wait"
    keys z
    [ "$(wait_exit)" = 0 ] || fail "exit status"
    expect_terminal_restored
    screen_text | grep -qF "Tavrel could not find the following path." || fail "the shell does not show the message"
    screen_text | tr -d '\n' | grep -qF "${dir:0:65}/velk6.dat" || fail "the shell does not show the path"
}

mkdir -p "$WORK/home"
expect_error_window "/tavrel-no-such-directory-$$/settings"
expect_error_window "$WORK/no/such/directory/with/a/long/name"

if [ "$(id -u)" = 0 ]; then
    echo "SKIP (read-only directory case): running as root, which can write into a read-only directory"
else
    mkdir -p "$WORK/readonly"
    chmod 555 "$WORK/readonly"
    expect_error_window "$WORK/readonly"
    chmod 755 "$WORK/readonly"
fi
pass
