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
sleep 0.2
expect_row 24 "Pmode: 0"
keys Enter
wait_for "[V]iew file"
keys Escape
wait_gone "[V]iew file"
keys KP1 KP3 KP8
sleep 0.2
expect_row 24 "Pmode: 0"

# Stopped from outside; the shell's line mode is put on the terminal meanwhile.
pid=$(program_pid) || fail "no process"
kill -STOP "$pid"
sleep 0.2
stty -F "$tty" sane
kill -CONT "$pid"
sleep 0.5
modes=$(stty -F "$tty" -a)
grep -qE '(^| )-icanon( |$)' <<<"$modes" || fail "line mode after SIGCONT: $modes"
grep -qE '(^| )-echo( |$)' <<<"$modes" || fail "echo after SIGCONT"
quit_program
expect_terminal_restored
[ -s "$WORK/cfg/velk6.dat" ] || fail "an empty NO_COLOR made a monochrome display"
[ -e "$WORK/cfg/velk6.mon" ] && fail "an empty NO_COLOR wrote the monochrome file"
pass
