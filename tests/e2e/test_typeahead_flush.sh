#!/bin/bash
# Keys typed ahead are thrown away when a dialog opens, a lone Esc among them too, even
# when its delay (the wait for the rest of a key sequence) has not run out yet.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/dir"
echo x > "$WORK/dir/a.txt"
start_program "$WORK/dir"
wait_for "a.txt"
# F5 and Esc reach the program in one piece: the new-directory dialog empties the
# keyboard buffer as it opens, and the Esc must not close it.
keys F5 Escape
wait_for "Enter name of the new directory"
program_settled
shows "Enter name of the new directory" || fail "the Esc typed ahead closed the dialog"
keys -l made
keys Enter
wait_gone "Enter name of the new directory"
wait_until 10 "the directory made" test -d "$WORK/dir/made"
quit_program
pass
