#!/bin/bash
# A print to a device that takes its bytes slowly (a FIFO drained at about 100 KB/s by a
# helper): Esc still opens the abort window while the device holds the output, and Esc
# there ends the job: the output stops after a form feed, long before the file's end.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
yes 'the quick brown fox jumps over the lazy dog' | head -n 120000 > "$dir/big.txt"
fifo="$WORK/slow.fifo"
drained="$WORK/drained.bin"
mkfifo "$fifo"
# Output to the named device ../slow.fifo (12 characters).
make_settings "$WORK/conf" "311=2" "319=12" "320=46,46,47,115,108,111,119,46,102,105,102,111,0"

# The helper: reads what the FIFO holds, at most 10 KB every tenth of a second.
perl -e '
    use Fcntl;
    my ($fifo, $out) = @ARGV;
    sysopen(my $in, $fifo, O_RDONLY | O_NONBLOCK) or die "open $fifo: $!";
    open(my $keep, ">", $out) or die; binmode $keep; select((select($keep), $| = 1)[0]);
    while (1) {
        my $n = sysread($in, my $buf, 10240);
        print $keep $buf if $n;
        select(undef, undef, undef, 0.1);
    }' "$fifo" "$drained" &
helper=$!
trap 'kill $helper 2>/dev/null || true; cleanup' EXIT
sleep 0.3

drained_bytes() { stat -c %s "$drained"; }

start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "big.txt"
print_file_at "$(file_row 0)" "big.txt"
wait_for " Printing. Press [Esc] to abort"
# Let the device fill and hold the program's writes.
until [ "$(drained_bytes)" -gt 100000 ]; do sleep 0.1; done
keys Escape
wait_for "[Esc] Abort ALL     [T]his file  or     [C]ontinue" 3
keys Escape
wait_gone " Printing. Press" 5
wait_gone "[Esc] Abort ALL"
# The output stops: once the FIFO is drained, nothing more arrives.
before=-1
until [ "$(drained_bytes)" = "$before" ]; do
    before=$(drained_bytes)
    sleep 1
done
size=$(drained_bytes)
[ "$size" -lt $((120000 * 45 / 4)) ] || fail "the output went on after Esc: $size bytes"
[ "$(tail -c 1 "$drained" | od -An -c | tr -d ' ')" = '\f' ] ||
    fail "the job did not end with a form feed: $(tail -c 20 "$drained" | od -c)"
expect_row "$(file_row 0)" "big.txt"
keys q y
[ "$(wait_exit)" = 0 ] || fail "exit status"
pass
