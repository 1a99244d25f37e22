#!/bin/bash
# An 80x24 terminal shows the size notice; once it is 80x25 the screen appears. From the
# notice, Esc then Y or Ctrl-C quit as the quit menu does, settings saved.
source "$(dirname "$0")/lib.sh"

notice="TAVREL needs 80x25 (now 80x24). Enlarge the window, or Esc to quit"
SIZE_Y=24 start_program "$WORK"
wait_for "$notice"
[ "${#notice}" -le 80 ] || fail "the notice does not fit 80 columns"
# Q, then a sign that it was taken while the screen could not be seen: Esc asks there,
# and N takes the question back.
keys q
keys Escape
wait_for "Quit TAVREL? (y/n)"
keys n
wait_gone "Quit TAVREL? (y/n)"
wait_for "$notice"
tm resize-window -t main -x 80 -y 25
wait_for "TAVREL V6.4v"
screen_text | grep -qF "Quit Tavrel?" && fail "keys typed while the screen could not be seen were taken"
tm resize-window -t main -x 100 -y 30
wait_for "TAVREL V6.4v"
quit_program

# quit_from_notice KEYS...: the program started at 80x24 ends on these keys.
quit_from_notice() {
    rm -rf "$WORK/exit" "$WORK/stty" "$WORK/cfg"
    mkdir -p "$WORK/cfg"
    tm kill-server 2>/dev/null || true
    SIZE_Y=24 start_program "$WORK" VELKDATA="$WORK/cfg"
    wait_for "Esc to quit"
    keys "$@"
    [ "$(wait_exit)" = 0 ] || fail "exit status after $*"
    expect_terminal_restored
    [ -s "$WORK/cfg/velk6.dat" ] || fail "the settings were not saved after $*"
}
# Esc asks; N takes the question back, and Y alone does nothing.
rm -rf "$WORK/exit" "$WORK/cfg"
mkdir -p "$WORK/cfg"
tm kill-server 2>/dev/null || true
SIZE_Y=24 start_program "$WORK" VELKDATA="$WORK/cfg"
wait_for "Esc to quit"
keys Escape
wait_for "Quit TAVREL? (y/n)"
keys n
wait_gone "Quit TAVREL? (y/n)"
keys y
keys Escape
wait_for "Quit TAVREL? (y/n)"
[ -s "$WORK/exit" ] && fail "Y without Esc before it quit"
keys y
[ "$(wait_exit)" = 0 ] || fail "exit status after Esc, Y"
[ -s "$WORK/cfg/velk6.dat" ] || fail "the settings were not saved after Esc, Y"
quit_from_notice C-c

# Settings that cannot be saved: no window on a screen that cannot be seen; the shell
# gets the message.
rm -f "$WORK/exit" "$WORK/stty"
tm kill-server 2>/dev/null || true
touch "$WORK/file"
SIZE_Y=24 start_program "$WORK" VELKDATA="$WORK/file/dir"
wait_for "Esc to quit"
keys C-c
[ "$(wait_exit)" = 0 ] || fail "exit status with settings that cannot be saved"
expect_terminal_restored
screen_text | grep -qF "Tavrel could not find the following path." || fail "the shell does not show the settings error"
pass
