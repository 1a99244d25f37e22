#!/bin/bash
# Esc during a long print opens the abort window; C goes on without loss, T ends this
# file (with its final form feed) and prints the next tagged file, Esc ends the whole
# job after a form feed (and the end code). The output file is a FIFO whose reader takes
# nothing until the answer is given, so the print is under way at Esc on any machine.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
# Far more than the pipe and the program hold: the job is still at big.txt at Esc.
lines=100000
yes 'the quick brown fox jumps over the lazy dog' | head -n "$lines" > "$dir/big.txt"
printf 'small\n' > "$dir/small.txt"
out="$WORK/out.prn"
# Output to the named file out.prn; end code ESC E.
make_settings "$WORK/conf" "311=2" "319=7" "320=111,117,116,46,112,114,110,0" "$OFF_END_CODE=27,69,255"

# start_and_abort [confirm] ANSWER: prints (the tagged files, or big.txt after its
# confirmation) into the held out.prn, presses Esc while the output waits and gives ANSWER
# in the abort window; then the output is taken, to the job's end.
start_and_abort() {
    fifo_sink "$dir/out.prn" "$out"
    keys p
    wait_for "[P]rint"
    keys p
    if [ "${1:-}" = confirm ]; then
        wait_until 10 "the print confirmation" confirmation_shows "big.txt"
        keys Enter
        shift
    fi
    wait_for " Printing. Press [Esc] to abort"
    wait_until 10 "the output to fill the pipe" fifo_sink_full "$dir/out.prn"
    keys Escape
    wait_for "[Esc] Abort ALL     [T]his file  or     [C]ontinue"
    keys "$1"
    wait_gone "[Esc] Abort ALL"
    fifo_release "$dir/out.prn"
    fifo_drained "$dir/out.prn" 60
    wait_gone " Printing. Press"
}

tail_is() { [ "$(tail -c "${#1}" "$out" | od -An -c)" = "$(printf '%s' "$1" | od -An -c)" ]; }

start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "small.txt"

# C: big.txt alone, all of it.
cursor_to "$(file_row 0)"
start_and_abort confirm c
[ "$(stat -c %s "$out")" = $((lines * 45 + 2 + 2)) ] || fail "C lost text: $(stat -c %s "$out") bytes"
tail_is $'dog\r\n\r\f\033E' || fail "C: the job does not end as it should"

# T: both tagged; big.txt ends early with its form feed, small.txt follows.
cursor_to "$(file_row 0)"
keys Space Down Space
start_and_abort t
size=$(stat -c %s "$out")
[ "$size" -lt $((lines * 45)) ] || fail "T did not end the file early"
tail_is $'\r\fsmall\r\n\r\f\033E' || fail "T: $(tail -c 40 "$out" | od -c)"

# Esc: both tagged again; the job ends after a form feed, small.txt is not printed.
cursor_to "$(file_row 0)"
keys Space Down Space
start_and_abort Escape
grep -q small "$out" && fail "Esc still printed the next file"
tail_is $'\f\033E' || fail "Esc: $(tail -c 40 "$out" | od -c)"
# The tag of the file not printed stays.
expect_row "$(file_row 1)" "small.txt   ←"
quit_program
pass
