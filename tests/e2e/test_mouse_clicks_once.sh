#!/bin/bash
# A click acts once, where it was made: a dialog ended by a press does not hand that press
# to the screen below, clicks outside a menu or beyond the screen do nothing, a press and
# its release sent in one write still count, and a lost release holds nothing up. The
# same under each usual TERM in tmux.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/m"
for f in one two three; do echo "$f" > "$WORK/m/$f.txt"; done
# Rows: 5 ROOT, 6 .., 7 one.txt, 8 three.txt, 9 two.txt
press_at() { raw $'\e'"[<${3:-0};$(($2 + 1));$(($1 + 1))M"; }
release_at() { raw $'\e'"[<${3:-0};$(($2 + 1));$(($1 + 1))m"; }
# A press and its release in one write; with a third argument, only printed, for a longer write.
one_write_click() {
    local report=$'\e'"[<0;$(($2 + 1));$(($1 + 1))M"$'\e'"[<0;$(($2 + 1));$(($1 + 1))m"
    if [ -n "${3:-}" ]; then printf '%s' "$report"; else raw "$report"; fi
}
no_file_tagged() {
    local row
    for row in 7 8 9; do
        screen_row "$row" | grep -q "◄" && fail "$1: row $row was tagged ($TERM_UNDER_TEST)"
    done
    return 0
}

for TERM_UNDER_TEST in xterm-256color tmux-256color screen; do
    rm -f "$WORK/exit"
    start_program "$WORK/m" TERM="$TERM_UNDER_TEST"
    wait_for "two.txt"
    # No pointer until the terminal reports the mouse: the program cannot place it.
    screen_text | grep -q "◘" && fail "a pointer before any mouse report ($TERM_UNDER_TEST)"

    # A press and its release in one write: View opens.
    one_write_click 3 18
    wait_for "[V]iew file"
    keys Escape
    wait_gone "[V]iew file"
    program_settled

    # A click on two.txt and one on View in one write: the cursor moves, then View opens
    # on that file.
    raw "$(one_write_click 9 3 print)$(one_write_click 3 18 print)"
    wait_for "[V]iew file"
    keys Enter
    wait_for "[~Page∙Dn~]"
    wait_until 10 "the viewer of two.txt" row_matches 0 "^two *$"
    keys Escape
    wait_gone "[~Page∙Dn~]"
    program_settled

    # A make-directory entry cancelled with the right button held over a file; the main
    # screen has the button held when the window is seen gone, and then its release.
    keys F5
    wait_for "Enter name of the new directory"
    press_at 8 4 2
    wait_gone "Enter name of the new directory"
    release_at 8 4 2
    program_settled
    no_file_tagged "the cancelling click"

    # The inspect box closed with a click on View of the menu bar: the View menu stays shut.
    keys Down Down
    keys F8
    wait_for "FORMFEEDS:"
    press_at 3 18
    wait_gone "FORMFEEDS:"
    release_at 3 18
    program_settled
    shows "[V]iew file" && fail "the click that closed the inspect box opened View ($TERM_UNDER_TEST)"

    # With the Quit menu open, clicks on Help and on the box title do not quit.
    keys q
    wait_for "Quit Tavrel?"
    click 3 63
    click 5 60
    click 20 10
    program_settled
    [ -s "$WORK/exit" ] && fail "a click outside the Quit menu quit ($TERM_UNDER_TEST)"
    shows "Quit Tavrel?" || fail "the Quit menu went away ($TERM_UNDER_TEST)"
    # Its Yes, clicked in one write, quits.
    one_write_click 7 60
    [ "$(wait_exit)" = 0 ] || fail "exit status ($TERM_UNDER_TEST)"
    tm kill-server 2>/dev/null || true
done

# The title screen ends on a click sent in one write; a click on the list with the View
# menu open does not open the Print menu; a release the terminal never sends does not
# hold the program: the next motion report, or a key, ends the wait for it.
rm -f "$WORK/exit"
tm kill-server 2>/dev/null || true
KEEP_TITLE=1
start_program "$WORK/m"
wait_for " Press a key"
one_write_click 12 40
wait_gone " Press a key"
KEEP_TITLE=0
wait_for "two.txt"
keys v
wait_for "[V]iew file"
click 12 40
program_settled
shows "[P]rint" && fail "a click outside the View menu opened the Print menu"
keys Escape
wait_gone "[V]iew file"
program_settled
before=$(screen_row 24)
press_at 24 20  # Header, pressed and never released
row_changed() { [ "$(screen_row 24)" != "$before" ]; }
wait_until 10 "the header click to change the status line" row_changed
raw $'\e[<35;31;12M'
keys q
wait_for "Quit Tavrel?"
keys Escape
wait_gone "Quit Tavrel?"
program_settled
press_at 24 20
expect_row 24 "$before"
quit_program

# A terminal larger than 80x25: clicks beyond the program's screen do nothing.
rm -f "$WORK/exit"
tm kill-server 2>/dev/null || true
SIZE_X=100 SIZE_Y=30 start_program "$WORK/m"
wait_for "two.txt"
before=$(screen_text)
click 27 5   # below the status line's print mode
click 24 90  # right of the filter mark
click 3 90   # right of Quit
click 28 95
program_settled
after=$(screen_text)
same_screen "$before" "$after" || fail "a click beyond the screen changed it"
quit_program
pass
