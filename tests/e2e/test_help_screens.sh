#!/bin/bash
# The Help menu (F1) opens the main help and the three key pages and stays open between
# them; Alt-A, Ctrl-A and F10 open their pages from the main screen. Every window closes
# again and leaves the screen as it was.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/h"
echo text > "$WORK/h/one.txt"
start_program "$WORK/h"
wait_for "one.txt"
program_settled
main=$(screen_text)

# page_closes KEYS TITLE: KEYS open the page titled TITLE, a key closes it again.
page_closes() {
    local before
    program_settled
    before=$(screen_text)
    keys "$1"
    wait_for "$2"
    keys z
    wait_gone "$2"
    expect_screen "$before" "the screen under $2 to be restored"
}

keys F1
wait_for "[H]elp screen"
expect_row 8 "[A]lt-keys"
page_closes a "ALT-KEYS"
expect_row 6 "[H]elp screen"
page_closes c "CTRL-KEYS"
page_closes m "MOUSE-KEYS"
keys Up Up Up Up Up
page_closes h "Use the cursor keys to move to the file you want to print."
keys Escape
wait_gone "[H]elp screen"
expect_screen "$main" "the Help menu to restore the main screen"

keys M-a
wait_for "[Alt-B]    Toggle Ibm/User defined Box Graphics"
expect_row 10 "ALT-KEYS"
keys z
wait_gone "ALT-KEYS"
page_closes C-a "[Ctrl-X]   Toggle Sorting > Alpha - Extension - None"
keys F10
wait_for "MOUSE-KEYS F10=This screen"
expect_row 20 "mouse and clicking the left button. Inside a menu the LEFT button"
click 15 30
wait_gone "MOUSE-KEYS"
expect_screen "$main" "the key pages to restore the main screen"

quit_program
pass
