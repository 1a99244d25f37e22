#!/bin/bash
# A click selects a file, a second click on it opens the entry's menu; the menu bar is a
# ring walked with the arrow keys and opened by clicks.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/m/sub"
echo x > "$WORK/m/one.txt"
echo y > "$WORK/m/two.txt"
start_program "$WORK/m"
wait_for "two.txt"
# Rows: 5 ROOT, 6 .., 7 sub, 8 one.txt, 9 two.txt
click 7 3
program_settled
click 7 3
wait_for "[D] change Dir"
keys Escape
wait_gone "[D] change Dir"
program_settled
# Dir menu, Left to X Drive, Right back to Dir, Right on to Set... and Quit to View.
keys d
wait_for "[D] change Dir"
keys Left
wait_for "Enter letter of Drive"
keys Right
wait_for "[D] change Dir"
keys Escape
wait_gone "[D] change Dir"
program_settled
# The Quit item of the menu bar, clicked.
click 3 72
wait_for "Quit Tavrel?"
keys Left
wait_gone "Quit Tavrel?"
# Left of Quit is the Help menu.
wait_for "[H]elp screen"
keys Escape
wait_gone "[H]elp screen"
program_settled
click 3 51
wait_for "[D] change Dir"
keys Escape
# Esc and a key typed at once would be Alt and that key, as in any terminal program.
wait_gone "[D] change Dir"
quit_program
pass
