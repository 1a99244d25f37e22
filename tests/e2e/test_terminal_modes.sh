#!/bin/bash
# The program's terminal modes: after a stop it did not ask for (SIGSTOP, then SIGCONT
# with the terminal put back into line mode meanwhile) its own modes come back; the
# keypad sends cursor keys whatever Num Lock says; an empty NO_COLOR leaves the colours.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/d" "$WORK/cfg"
echo x > "$WORK/d/file.txt"
# Rows: 5 ROOT, 6 .., 7 file.txt
start_program "$WORK/d" NO_COLOR= VELKDATA="$WORK/cfg"
wait_for "file.txt"
tty=$(tm display-message -p -t main '#{pane_tty}')

# Keypad 2 twice is Down twice: Enter then opens the file's View menu, and the print
# mode stays 0.
keys KP2 KP2
expect_row 1 "file.txt"
expect_row 24 "Pmode: 0"
keys Enter
wait_for "[V]iew file"
keys Escape
wait_gone "[V]iew file"
program_settled
keys KP1 KP3 KP8
program_settled
expect_row 24 "Pmode: 0"

# Stopped from outside; the shell's line mode is put on the terminal meanwhile.
pid=$(program_pid) || fail "no process"
kill -STOP "$pid"
stopped() { grep -q '^State:.*stopped' "/proc/$pid/status"; }
wait_until 10 "the program to stop" stopped
stty -F "$tty" sane
kill -CONT "$pid"
modes_back() {
    local modes
    modes=$(stty -F "$tty" -a)
    grep -qE '(^| )-icanon( |$)' <<<"$modes" && grep -qE '(^| )-echo( |$)' <<<"$modes"
}
wait_until 10 "the program's own modes (no line mode, no echo) after SIGCONT" modes_back
quit_program
expect_terminal_restored
[ -s "$WORK/cfg/velk6.dat" ] || fail "an empty NO_COLOR made a monochrome display"
[ -e "$WORK/cfg/velk6.mon" ] && fail "an empty NO_COLOR wrote the monochrome file"
pass
