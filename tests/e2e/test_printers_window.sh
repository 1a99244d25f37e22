#!/bin/bash
# "Printers" lists the server's queues with their states (the default marked, a stopped
# queue with its reason, one that refuses jobs); the queue chosen there for LPT2 is shown
# in the print menu, takes the print, and is still chosen when the program starts again;
# the settings screen opens the same list, which takes the mouse too.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

cups_start
cups_listen
cups_add_driver_queue psq drv:///sample.drv/generic.ppd
for q in offq rawq rejq; do cups_add_queue "$q"; done
cupsdisable offq
cupsreject rejq
lpadmin -d psq
dir="$WORK/files"
mkdir -p "$dir"
printf 'alpha\n' > "$dir/a.txt"
make_settings "$WORK/conf" "311=1" # the output is Lpt2

# row_of TEXT: the screen row (0-based) that shows TEXT.
row_of() { screen_text | grep -nF -- "$1" | head -1 | cut -d: -f1 | awk '{print $1 - 1}'; }
menu_shows_queue() { screen_row 4 | grep -qF "╚═($1)═"; }
open_print_menu() {
    cursor_to "$(file_row 0)"
    keys p
    wait_for "[P]rint"
}

start_program "$dir" "VELKDATA=$WORK/conf" "CUPS_SERVER=$CUPS_SERVER"
wait_for "a.txt"
open_print_menu
screen_row 4 | grep -qF "(" && fail "Lpt2 shows a queue before one is chosen: $(screen_row 4)"
keys M-q
wait_for "Printers for LPT2"
wait_for "rejq"
screen_text | grep -qE '\*psq +idle' || fail "psq is not shown idle and default"
screen_text | grep -qE ' offq +stopped +paused' || fail "offq is not shown stopped, paused"
screen_text | grep -qE ' rejq +not accepting' || fail "rejq is not shown refusing jobs"
screen_text | grep -qE ' rawq +idle' || fail "rawq is not shown idle"
first=$(row_of "offq")
[ "$(row_of "rawq")" -gt "$first" ] || fail "the list is not in the server's order"
for ((i = first; i < $(row_of "rawq"); i++)); do keys Down; done
keys Enter
wait_for "LPT2 prints to rawq"
keys Escape
wait_gone "Printers for LPT2"
wait_until 10 "rawq in the print menu" menu_shows_queue rawq
keys Escape
wait_gone "[P]rint"
print_file_at "$(file_row 0)" "a.txt"
wait_for "request id is rawq-"
grep -aq alpha "$(wait_captures 1)" || fail "rawq did not print a.txt"
quit_program
end_session
grep -qx "printer LPT2 rawq" "$WORK/conf/tavrel-printers.conf" ||
    fail "the choice is not beside the settings: $(cat "$WORK/conf/tavrel-printers.conf" 2>&1)"
start_program "$dir" "VELKDATA=$WORK/conf" "CUPS_SERVER=$CUPS_SERVER"
wait_for "a.txt"
open_print_menu
wait_until 10 "rawq in the print menu" menu_shows_queue rawq
# Del forgets it: LPT2 stands for no queue again.
keys M-q
wait_for "LPT2 prints to rawq"
keys DC
wait_for "LPT2 stands for no queue"
keys Escape
wait_gone "Printers for LPT2"
screen_row 4 | grep -qF "╚════════════════════════════════╗" || fail "the label stayed: $(screen_row 4)"
keys Escape
wait_gone "[P]rint"
# The settings screen opens the same list, for the same printer name.
keys s
wait_for "[S]ettings"
keys s
wait_for "DEFAULT SETTINGS  ::: [Esc] to leave"
keys M-q
wait_for "Printers for LPT2"
wait_for "rawq"
# A click puts the bar on a line, a click on the bar's line chooses it; a right click
# closes the list.
row=$(row_of "*psq")
click "$row" 20
program_settled
click "$row" 20
wait_for "LPT2 prints to psq"
click 10 40 2
wait_gone "Printers for LPT2"
shows "DEFAULT SETTINGS" || fail "closing the list left the settings screen"
keys Escape
wait_gone "DEFAULT SETTINGS"
wait_for "[S]ettings"
keys Escape
wait_gone "[S]ettings"
quit_program
pass
