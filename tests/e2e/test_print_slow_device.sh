#!/bin/bash
# A print to a device that does not take its bytes (a FIFO whose reader takes nothing until
# the test lets it): Esc still opens the abort window while the device holds the output,
# and Esc there ends the job: the output stops after a form feed, long before the file's
# end.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
yes 'the quick brown fox jumps over the lazy dog' | head -n 120000 > "$dir/big.txt"
drained="$WORK/drained.bin"
# Output to the named device ../slow.fifo (12 characters).
make_settings "$WORK/conf" "311=2" "319=12" "320=46,46,47,115,108,111,119,46,102,105,102,111,0"
fifo_sink "$WORK/slow.fifo" "$drained"

start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "big.txt"
print_file_at "$(file_row 0)" "big.txt"
wait_for " Printing. Press [Esc] to abort"
# The device is full and holds the program's writes.
wait_until 10 "the output to fill the device" fifo_sink_full "$WORK/slow.fifo"
keys Escape
wait_for "[Esc] Abort ALL     [T]his file  or     [C]ontinue"
keys Escape
wait_gone "[Esc] Abort ALL"
# The device takes its bytes again: the job's last ones, up to its end.
fifo_release "$WORK/slow.fifo"
fifo_drained "$WORK/slow.fifo"
wait_gone " Printing. Press"
size=$(stat -c %s "$drained")
[ "$size" -lt $((120000 * 45 / 4)) ] || fail "the output went on after Esc: $size bytes"
[ "$(tail -c 1 "$drained" | od -An -c | tr -d ' ')" = '\f' ] ||
    fail "the job did not end with a form feed: $(tail -c 20 "$drained" | od -c)"
expect_row "$(file_row 0)" "big.txt"
quit_program
pass
