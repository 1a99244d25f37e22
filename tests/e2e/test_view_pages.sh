#!/bin/bash
# View pages from the print menu: a two-page file shown page by page as the print makes
# it, PgDn, PgUp, End, Home and a typed page, then P, which prints from the page shown to
# the end; Esc goes back to the menu.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
for i in $(seq 1 70); do echo "line $i"; done > "$dir/two.txt"
# Print mode 1, no header; printing goes to the named file out.prn.
make_settings "$WORK/conf" "311=2" "319=7" "320=111,117,116,46,112,114,110,0" \
    "$OFF_PRINT_MODE=1" "$OFF_HEADER_OFF=1"

start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "two.txt"
cursor_to "$(file_row 0)"
keys p
wait_for "[V]iew pages"
keys v
wait_for "Page 1 of 2"
# Row 0 may hold the mouse pointer, left on the title row.
wait_until 10 "line 1 on top" row_matches 0 "^(l|◘)ine 1 *$"
row_is 23 "line 24"
shows "Pica 10 cpi" || fail "no pitch named"
keys NPage
wait_for "Page 2 of 2"
row_is 1 "line 58"
row_is 13 "line 70"
keys PPage
wait_for "Page 1 of 2"
keys End
wait_for "Page 2 of 2"
keys Home
wait_for "Page 1 of 2"
keys 2 Enter
wait_for "Page 2 of 2"
row_is 1 "line 58"

# P prints page 2 alone: the last page.
keys p
wait_until 10 "the print of page 2" grep -q "line 70" "$dir/out.prn"
grep -q "line 58" "$dir/out.prn" || fail "page 2 was not printed whole"
grep -q "line 57" "$dir/out.prn" && fail "page 1 was printed too"
keys Escape
wait_gone "Page 2 of 2"
wait_for "[P]rint"
keys Escape
wait_gone "[P]rint"
quit_program
pass
