#!/bin/bash
# Alt-P counts the pages of the file under the cursor in each print mode: a file of
# text lines each followed by two empty lines gives 5, 6, 4 and 2 pages (66-line pages,
# 58 printed lines), and nothing is printed; a file of 100,000 form feeds counts all its
# pages, in a field as wide as the number needs.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir" "$WORK/conf"
for i in $(seq 1 100); do printf 'x\n\n\n'; done > "$dir/a.txt"
head -c 100000 /dev/zero | tr '\0' '\f' > "$dir/ff.txt"

start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=nosuchq" "CUPS_SERVER=$WORK/none.sock"
wait_for "a.txt"
cursor_to "$(file_row 0)"
keys M-p
wait_for "In print mode"
for mode_count in 0:5 1:6 2:4 3:2; do
    mode=${mode_count%:*}
    count=${mode_count#*:}
    row=$((18 + mode))
    wait_until 10 "mode $mode to count $count pages on row $row" row_matches "$row" "^║ +$mode +║ +$count page\(s\)\. "
done
expect_row 16 "a.txt"
keys Space
wait_gone "In print mode"
# The same from the print menu, which then goes on.
program_settled
keys p
wait_for "[P]rint"
keys M-p
wait_until 10 "mode 3 to count 2 pages from the menu" row_matches 21 "^║ +3 +║ +2 page\(s\)\. "
keys Escape
wait_gone "In print mode"
expect_row 8 "[P]rint"
keys Escape
wait_gone "[P]rint"
cursor_to "$(file_row 1)"
keys M-p
wait_for "In print mode"
wait_until 60 "mode 0 of ff.txt to count 100000 pages" row_matches 18 "^║ +0 +║ +100000 page\(s\)\. "
keys Space
wait_gone "In print mode"
quit_program
pass
