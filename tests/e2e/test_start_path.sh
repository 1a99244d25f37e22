#!/bin/bash
# tavrel DIR starts in DIR; tavrel FILE starts in FILE's directory with FILE under the list
# cursor, on the page that shows it; a path that is not there is a one-line error.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

mkdir -p "$WORK/top/sub/inner"
# 130 files: f120.txt is on the second page of the list.
for i in $(seq -w 0 129); do : > "$WORK/top/sub/f$i.txt"; done

# The information line (row 1) names the file under the cursor.
cursor_file_is() { screen_row 1 | grep -q "^║$1 "; }
cursor_row_is() { [ "$(tm display-message -p -t main '#{cursor_y}')" = "$1" ]; }

PROGRAM_ARGS=(sub)
start_program "$WORK/top" "VELKDATA=$WORK/conf"
wait_for "inner"
wait_for '\top\sub'
shows "f000.txt" || fail "tavrel DIR does not list DIR"
quit_program
end_session

PROGRAM_ARGS=(sub/f120.txt)
start_program "$WORK/top" "VELKDATA=$WORK/conf"
wait_for "f120.txt"
wait_until 10 "f120.txt under the cursor" cursor_file_is f120.txt
shows "f111.txt" || fail "the page of f120.txt is not shown"
# The second page begins with entry 114 (after ., .. and inner): f111.txt on row 5,
# f120.txt on row 14.
poll_until cursor_row_is 14 || fail "the cursor is at row $(tm display-message -p -t main "#{cursor_y}"), not 14"
keys Down
wait_until 10 "Down to move on from f120.txt" cursor_file_is f121.txt
quit_program
end_session

PROGRAM_ARGS=(missing)
start_program "$WORK/top" "VELKDATA=$WORK/conf"
[ "$(wait_exit)" = 1 ] || fail "exit status for a missing start path"
wait_for "tavrel: missing: No such file or directory"
pass
