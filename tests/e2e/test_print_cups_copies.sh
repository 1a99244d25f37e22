#!/bin/bash
# Two tagged files, one of them with two copies, printed through LPT1 mapped to a raw
# queue of a private CUPS server: the printer gets the job codes, each copy's header
# box, text and form feed, and the end code, in one job.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

cups_start_with_queue testq

dir="$WORK/files"
mkdir -p "$dir"
printf 'alpha\n' > "$dir/a.txt"
printf 'beta\n' > "$dir/b.txt"
printf 'gamma\tg\n' > "$dir/c.txt"
touch -d "2001-03-14 13:07" "$dir/a.txt" "$dir/c.txt"
# Header on, init code ESC @, end code ESC E.
make_settings "$WORK/conf" "$OFF_HEADER_OFF=0" "$OFF_INIT_CODE=27,64,255" "$OFF_END_CODE=27,69,255"

start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=testq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "c.txt"
cursor_to "$(file_row 0)"
keys Space
cursor_to "$(file_row 2)"
keys Space
keys '#'
wait_for "How many copies?"
keys 2 Enter
wait_gone "How many copies?"
wait_for "Copies:     2"
keys p
wait_for "[P]rint"
keys p
wait_for "TAVREL V6.4v"
wait_gone "Printing."

captures=$(wait_captures 1)
expected="$WORK/expected.bin"
{
    printf '\033@'
    header_text a.txt "Mar. 14 2001   1:07 PM"
    printf 'alpha\r\n\r\f'
    for copy in 1 2; do
        header_text c.txt "Mar. 14 2001   1:07 PM"
        printf 'gamma   g\r\n\r\f'
    done
    printf '\033E'
} > "$expected"
expect_bytes "$captures" "$expected"
# The tags are gone; b.txt was never printed.
expect_row "$(file_row 0)" "a.txt       │"
expect_row "$(file_row 2)" "c.txt       │"
quit_program
pass
