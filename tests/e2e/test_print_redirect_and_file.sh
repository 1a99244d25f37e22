#!/bin/bash
# R writes the formatted file into a new file (no printer codes, no final form feed);
# a redirect to an existing file answered N leaves it untouched, Y replaces it. Printing
# to a named output file that exists appends to it; one that does not exist is made.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
printf 'alpha\n\tbeta\n' > "$dir/a.txt"
printf 'keep me\n' > "$dir/old.txt"
# Printing goes to the named file out.prn; the job starts with ESC @ and ends with ESC E.
make_settings "$WORK/conf" "311=2" "319=7" "320=111,117,116,46,112,114,110,0" \
    "$OFF_INIT_CODE=27,64,255" "$OFF_END_CODE=27,69,255"

redirect() {
    cursor_to "$(file_row 0)"
    keys r
    wait_for "Enter Filename to Redirect"
    keys -l "$1"
    keys Enter
}

start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "old.txt"
redirect new.txt
wait_gone "Enter Filename to Redirect"
wait_for "new.txt"
[ "$(od -An -c "$dir/new.txt" | tr -s ' ')" = "$(printf 'alpha\r\n        beta\r\n' | od -An -c | tr -s ' ')" ] ||
    fail "the redirect file holds: $(od -c "$dir/new.txt")"

redirect old.txt
wait_for "File Exist!  Overwrite? (y/n)"
keys n
wait_gone "Enter Filename to Redirect"
[ "$(cat "$dir/old.txt")" = "keep me" ] || fail "N changed the existing file"

redirect old.txt
wait_for "File Exist!  Overwrite? (y/n)"
keys y
wait_gone "Enter Filename to Redirect"
sleep 0.3
cmp -s "$dir/old.txt" "$dir/new.txt" || fail "Y did not replace the file: $(od -c "$dir/old.txt")"

# Print to out.prn twice: made by the first job, appended to by the second.
for round in 1 2; do
    cursor_to "$(file_row 0)"
    keys p
    wait_for "out.prn"
    keys p
    wait_for "a.txt"
    keys Enter
    sleep 0.5
done
sleep 0.5
[ "$(od -An -c "$dir/out.prn" | tr -s ' ')" = "$(printf '\033@alpha\r\n        beta\r\n\r\f\033E\033@alpha\r\n        beta\r\n\r\f\033E' | od -An -c | tr -s ' ')" ] ||
    fail "out.prn holds: $(od -c "$dir/out.prn")"
quit_program
pass
