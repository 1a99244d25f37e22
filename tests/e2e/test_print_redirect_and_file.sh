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
wait_until 10 "Y to replace old.txt" cmp -s "$dir/old.txt" "$dir/new.txt"

# Print to out.prn twice: made by the first job, appended to by the second.
job='\033@alpha\r\n        beta\r\n\r\f\033E'
# holds_jobs N: out.prn holds N of the jobs, one after the other.
holds_jobs() {
    local expected="" i
    for ((i = 0; i < $1; i++)); do expected+=$job; done
    [ -e "$dir/out.prn" ] &&
        [ "$(od -An -c "$dir/out.prn" | tr -s ' ')" = "$(printf "$expected" | od -An -c | tr -s ' ')" ]
}
for round in 1 2; do
    print_file_at "$(file_row 0)" "a.txt"
    wait_until 10 "out.prn to hold $round jobs" holds_jobs "$round"
done
quit_program
pass
