#!/bin/bash
# The viewer: opened from the View menu, paged through with keys and with the status
# line's buttons, End and Home; an empty file shows its notice; Esc returns to the list.
source "$(dirname "$0")/lib.sh"

dir="$WORK/v"
mkdir -p "$dir"
: > "$dir/empty.txt"
for i in $(seq 1 100); do echo "line $i"; done > "$dir/lines.txt"
# The pointer stays on row 24, off the text rows row_is reads.

start_program "$dir"
wait_for "lines.txt"
# Rows: 5 ROOT, 6 .., 7 empty.txt, 8 lines.txt
keys Down Down Down
wait_for "FILE SIZE:    0792"
keys v
wait_for "[V]iew file"
keys v
wait_for "[~Page∙Dn~]"
row_is 0 "line 1"
row_is 23 "line 24"
expect_row 24 " lines.txt    CP437[~Esc~~]  [~Page∙Up~] [↑] [↓] [~Page∙Dn~]    [~Home~] [~End~]"

keys PageDown
wait_for "line 48"
row_is 0 "line 25"
keys Down
wait_for "line 49"
row_is 0 "line 26"
keys Up
wait_gone "line 49"
row_is 0 "line 25"
keys End
wait_for "line 100"
row_is 0 "line 78"
row_is 22 "line 100"
keys Home
wait_for "line 24"
row_is 0 "line 1"

# The buttons of row 24: Page Dn, line down, line up, Page Up, End, Home.
click 24 50
wait_for "line 48"
row_is 0 "line 25"
click 24 46
wait_for "line 49"
row_is 0 "line 26"
click 24 42
wait_gone "line 49"
row_is 0 "line 25"
click 24 30
wait_for "line 24"
row_is 0 "line 1"
click 24 75
wait_for "line 100"
row_is 0 "line 78"
click 24 65
wait_for "line 24"
row_is 0 "line 1"

# V marks the line ends; the Esc button leaves.
keys v
wait_for "line 1◄"
click 24 20
wait_for "TAVREL V6.4v"
wait_for "lines.txt"
program_settled

# Enter on a file opens the View menu too; an empty file shows its notice and returns.
# The list is read again after the viewer, with the cursor on its first cell.
keys Down Down
wait_for "FILE SIZE:    0000"
keys Enter
wait_for "[V]iew file"
keys Enter
wait_for "EMPTY FILE!"
wait_gone "EMPTY FILE!" 5
wait_for "lines.txt"
quit_program
pass
