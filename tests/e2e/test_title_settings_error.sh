#!/bin/bash
# When the settings file cannot be written at exit, the settings error window names the
# path (with this system's separator) and the system's cause, and waits for a key; the
# program still ends with status 0 and a usable terminal, and the shell shows the same
# message with the path.
source "$(dirname "$0")/lib.sh"

# expect_error_window DIR [CAUSE [ERROR]]: runs the program with VELKDATA=DIR, quits, and
# checks the window, the line that names the cause and the system's text for the error.
expect_error_window() {
    local dir=$1 cause=${2:-"Tavrel could not find the following path."} error=${3:-"Not a directory"}
    rm -f "$WORK/exit" "$WORK/stty"
    tm kill-server 2>/dev/null || true
    start_program "$WORK/home" VELKDATA="$dir"
    wait_for "TAVREL V6.4v"
    keys q
    wait_for "Quit Tavrel?"
    keys y
    wait_for "Your SET VELKDATA=  statement is not set up correctly!"
    expect_row 12 "$cause"
    # The path may go on over the next row, inside the frame (columns 9 to 72).
    local first second
    first=$(screen_row 13)
    second=$(screen_row 14)
    local shown="${first:9:64}${second:9:64}"
    # VELKDATA counts whole, however long.
    [[ "$shown" == "${dir}/velk6.dat"* ]] || fail "the path is not shown: $shown"
    [ -z "$error" ] || expect_row 16 "$error"
    expect_row 17 "Press a key."
    resize_round_trip
    expect_row 17 "Press a key."
    [ -s "$WORK/exit" ] && fail "the window did not wait"
    keys z
    [ "$(wait_exit)" = 0 ] || fail "exit status"
    expect_terminal_restored
    screen_text | grep -qF "$cause" || fail "the shell does not show the message"
    [ -z "$error" ] || screen_text | grep -qF "$error" || fail "the shell does not show the cause"
    screen_text | tr -d '\n' | grep -qF "${dir}/velk6.dat" || fail "the shell does not show the path"
}

mkdir -p "$WORK/home"
# A missing directory is made; one below a file cannot be.
touch "$WORK/file" "$SHORT_WORK/file"
expect_error_window "$WORK/file/settings"
# Over two rows, whatever TMPDIR is.
expect_error_window "$SHORT_WORK/file/such/directory/with/a/rather/long/name/over/two/rows"

if [ "$(id -u)" = 0 ]; then
    echo "SKIP (read-only directory case): running as root, which can write into a read-only directory"
else
    mkdir -p "$WORK/readonly"
    chmod 555 "$WORK/readonly"
    expect_error_window "$WORK/readonly" "Tavrel may not write to the following path." "Permission denied"
    chmod 755 "$WORK/readonly"
fi
# A directory that takes no new file but holds a writable settings file: the file is
# written over in place and no window shows. (Root passes permission bits, not the
# immutable flag.)
mkdir -p "$WORK/locked"
rm -f "$WORK/exit" "$WORK/stty"
tm kill-server 2>/dev/null || true
start_program "$WORK/home" VELKDATA="$WORK/locked"
wait_for "TAVREL V6.4v"
head -c 362 /dev/zero > "$WORK/locked/velk6.dat"
if [ "$(id -u)" = 0 ]; then chattr +i "$WORK/locked"; else chmod 555 "$WORK/locked"; fi
trap 'chattr -i "$WORK/locked" 2>/dev/null || true; chmod 755 "$WORK/locked" 2>/dev/null || true; cleanup' EXIT
quit_program
if [ "$(id -u)" = 0 ]; then chattr -i "$WORK/locked"; else chmod 755 "$WORK/locked"; fi
[ "$(od -An -tx1 -N1 "$WORK/locked/velk6.dat" | tr -d ' ')" = 07 ] || fail "the settings were not written in place"
[ "$(ls -A "$WORK/locked")" = velk6.dat ] || fail "files left: $(ls -A "$WORK/locked")"
pass
