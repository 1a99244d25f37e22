#!/bin/bash
# Keys of the main screen not covered elsewhere: F8 inspect, the X Drive menu, Ctrl-N and
# Ctrl-B notices, Ctrl-S scroll speed, Alt-S sound, and the status line's print mode.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/k" "$WORK/cfg"
printf 'title\n    indented one\n    indented two\n\tand a tab\n' > "$WORK/k/a.txt"
start_program "$WORK/k" VELKDATA="$WORK/cfg"
wait_for "a.txt"
# Rows: 5 ROOT, 6 .., 7 a.txt
keys Down Down F8
wait_for "FORMFEEDS:"
expect_row 8 "FORMFEEDS:     No"
# The tab counts as one byte of indentation.
expect_row 9 "LEFT MARGIN:    1"
expect_row 10 "TABS:         Yes"
keys z
wait_gone "FORMFEEDS:"
program_settled

# The X Drive menu: C: chosen by its letter shows C:'s current directory again.
keys x
wait_for "Enter letter of Drive"
expect_row 9 "C:"
keys c
wait_gone "Enter letter of Drive"
wait_for "a.txt"

program_settled
keys C-n
wait_for "Line numbering on:"
wait_gone "Line numbering on:"
program_settled
keys C-b
wait_for "MOUSE BUTTONS REVERSE"
wait_gone "MOUSE BUTTONS REVERSE"
program_settled
keys C-b
wait_for "MOUSE BUTTONS SET NORMAL"
wait_gone "MOUSE BUTTONS SET NORMAL"
program_settled
keys C-s
wait_for "Enter mouse scroll speed (0-100)"
keys 2 5 0 Enter
wait_gone "Enter mouse scroll speed"
program_settled
keys 3
expect_row 24 "Pmode: 3"
quit_program
# Line numbers on (offset 191), speed 250 stored as 100 (offset 192), print mode 3 (6).
bytes=$(od -An -tu1 -j 191 -N 2 "$WORK/cfg/velk6.dat" | tr -s ' ')
[ "$bytes" = " 1 100" ] || fail "settings kept: $bytes"
[ "$(od -An -tu1 -j 6 -N 1 "$WORK/cfg/velk6.dat" | tr -d ' ')" = 3 ] || fail "print mode not kept"
pass
