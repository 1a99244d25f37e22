#!/bin/bash
# The file list: the information line with size, date and time; Alt-I; tagging with
# Space and Tab; paging with PgDn; sort modes with Ctrl-X.
source "$(dirname "$0")/lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
head -c 123 /dev/zero > "$dir/aaa.txt"
touch -d "1992-01-05 09:05" "$dir/aaa.txt"
for i in $(seq 1 130); do echo "$i" > "$dir/f$(printf %03d "$i").c"; done
echo z > "$dir/zzz.doc"
start_program "$dir"
wait_for "TAVREL V6.4v"
wait_for "aaa.txt"
# Rows: 5 ROOT, 6 .., 7 aaa.txt, 8 f001.c, ...
keys Down Down
wait_for "FILE SIZE:"
expect_row 1 "aaa.txt"
expect_row 1 "FILE SIZE:    0123"
expect_row 1 "Jan.  5 1992  9:05 AM"
# Alt-I switches the information line off, and on again.
keys M-i
wait_gone "FILE SIZE:"
keys M-i Down
wait_for "f001.c"
expect_row 1 "FILE SIZE:    0002"
# Space tags the file under the cursor; Tab toggles every file of the page.
keys Space
expect_row 8 "f001.c      ←"
keys Tab
expect_row 8 "f001.c      ²"
expect_row 7 "aaa.txt     ◄"
expect_row 6 "..          ┤"
# More files than one page: the marker shows and PgDn shows the rest.
expect_row 4 "[~Page Dn~]"
keys PageDown
wait_for "zzz.doc"
screen_text | grep -qF "aaa.txt" && fail "PgDn still shows the first page"
keys PageDown
wait_for "aaa.txt"
# Ctrl-X: extension sort puts the .c files before aaa.txt; the mode's notice shows first.
keys C-x
wait_for "Extension sort on"
wait_gone "Extension sort on"
wait_until 10 "the extension sort to put the .c files first" row_matches 7 '^ f[0-9]{3}\.c '
keys C-x
wait_for "Sorting off"
wait_gone "Sorting off"
keys C-x
wait_for "Alpha sort on"
wait_gone "Alpha sort on"
wait_for "aaa.txt"
expect_row 7 "aaa.txt"
quit_program
pass
