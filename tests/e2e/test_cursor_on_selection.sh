#!/bin/bash
# The terminal's cursor sits on what is selected, for screen readers and braille displays
# that follow it: the list cursor's cell after every move, the highlighted item of a menu
# and of the drive menu, and the line editor's position while a name is typed.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/d" "$WORK/cfg"
for i in $(seq -w 1 25); do echo "$i" > "$WORK/d/f$i.txt"; done
# The first column: 5 ROOT, 6 .., 7 f01.txt ... 23 f17.txt; the second from f18.txt on.

cursor_at() { [ "$(tm display-message -p -t main '#{cursor_x} #{cursor_y}')" = "$1 $2" ]; }
# expect_cursor COL ROW WHAT
expect_cursor() {
    poll_until cursor_at "$1" "$2" ||
        fail "the cursor is not on $3 (column $1, row $2) but at $(tm display-message -p -t main '#{cursor_x}, #{cursor_y}')"
}

start_program "$WORK/d" VELKDATA="$WORK/cfg"
wait_for "f25.txt"
expect_cursor 1 5 "the first cell"
while read -r key col row what; do
    keys "$key"
    expect_cursor "$col" "$row" "$what after $key"
done <<'MOVES'
Down 1 6 ..
Down 1 7 f01.txt
Up 1 6 ..
Home 1 5 ROOT
Right 14 5 f18.txt
Down 14 6 f19.txt
Left 1 6 ..
End 14 12 f25.txt
Left 1 12 f06.txt
Home 1 5 ROOT
MOVES

keys q
wait_for "Quit Tavrel?"
expect_cursor 57 7 "[Y]es of the Quit menu"
keys Down
expect_cursor 57 9 "[N]o of the Quit menu"
keys Up
expect_cursor 57 7 "[Y]es of the Quit menu"
keys Escape
wait_gone "Quit Tavrel?"
expect_cursor 1 5 "the list cursor after the menu"

keys x
wait_for "Enter letter of Drive"
expect_cursor 43 7 "A: in the drive menu"
keys Down
expect_cursor 43 8 "B: in the drive menu"
keys Escape
wait_gone "Enter letter of Drive"
expect_cursor 1 5 "the list cursor after the drive menu"

keys F5
wait_for "Enter name of the new directory"
expect_cursor 9 11 "the start of the name"
keys -l ab
expect_cursor 11 11 "the line editor after two characters"
keys Left
expect_cursor 10 11 "the line editor after Left"
keys Escape
wait_gone "Enter name of the new directory"
expect_cursor 1 5 "the list cursor after the line editor"
quit_program
pass
