#!/bin/bash
# The print options of documents written to .pdf files: with thesis.pdf as the output,
# Alt-O in the print menu offers paper, pages per sheet and orientation; two pages a sheet,
# landscape, make a four-page file two landscape sheets, and the choice is kept.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

command -v pdfinfo >/dev/null || fail "pdfinfo is not installed (poppler-utils)"

dir="$WORK/files"
mkdir -p "$dir"
for ((i = 1; i <= 200; i++)); do echo "line $i"; done > "$dir/a.txt"
# Printing goes to the named file thesis.pdf.
make_settings "$WORK/conf" "311=2" "319=10" "320=116,104,101,115,105,115,46,112,100,102,0"

start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "a.txt"
cursor_to "$(file_row 0)"
keys p
wait_for "[P]rint"
keys M-o
wait_for "Print options for PDF files"
option_shows Paper "iso_a4_210x297mm|na_letter_8.5x11in" || fail "no paper offered"
keys Down
step_to "Pages per sheet" 2
keys Down
step_to Orientation landscape
keys Escape
wait_gone "Print options"
keys Escape
wait_gone "[P]rint"
grep -qx "option /pdf-files number-up 2" "$WORK/conf/tavrel-printers.conf" ||
    fail "pages per sheet is not kept: $(cat "$WORK/conf/tavrel-printers.conf")"

print_file_at "$(file_row 0)" "a.txt"
wait_until 10 "thesis.pdf to be written" test -s "$dir/thesis.pdf"
program_settled
info=$(pdfinfo "$dir/thesis.pdf")
echo "$info" | grep -qE '^Pages: +2$' || fail "four pages two a sheet are not two sheets: $info"
read -r width height < <(echo "$info" | sed -nE 's/^Page size: +([0-9.]+) x ([0-9.]+).*/\1 \2/p')
awk -v w="$width" -v h="$height" 'BEGIN { exit !(w > h) }' || fail "the sheet is not landscape: $info"
quit_program
pass
