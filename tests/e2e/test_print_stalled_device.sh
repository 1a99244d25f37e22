#!/bin/bash
# A print to a FIFO whose reader has stopped taking data (the test holds it open and
# full): the page header waits for it with the progress window shown and the program
# idle; Esc asks the abort question, and Esc there and once more, for the form feed that
# waits too, ends the job.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
printf 'the first line\nthe second line\n' > "$dir/a.txt"
fifo="$WORK/out.fifo"
mkfifo "$fifo"
# The page header on; output to the named device ../out.fifo (11 characters).
make_settings "$WORK/conf" "$OFF_HEADER_OFF=0" "311=2" "319=11" \
    "320=46,46,47,111,117,116,46,102,105,102,111,0"

# The reader that stops: this shell holds the FIFO open and never reads until the end;
# the pipe is filled up to the last byte it takes.
exec 3<>"$fifo"
perl -e '
    use Fcntl;
    sysopen(my $f, $ARGV[0], O_WRONLY | O_NONBLOCK) or die "open: $!";
    1 while defined syswrite($f, "x" x 512);
    $!{EAGAIN} or die "write: $!";' "$fifo"

# cpu_ticks: the program's user and system time so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# expect_idle WHAT: across ten polls a tenth of a second apart the program's CPU time
# grows by at most a few ticks (a process that spins takes about ten a poll).
expect_idle() {
    local before after i
    before=$(cpu_ticks)
    for i in $(seq 1 10); do sleep 0.1; done
    after=$(cpu_ticks)
    [ $((after - before)) -le 3 ] || fail "the program is busy while $1: $((after - before)) ticks"
}

start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "a.txt"
pid=$(program_pid) || fail "no program"
print_file_at "$(file_row 0)" "a.txt"
wait_for " Printing. Press [Esc] to abort" 5
expect_idle "the header waits for the device"
keys Escape
wait_for "[Esc] Abort ALL     [T]his file  or     [C]ontinue" 5
keys Escape
wait_gone "[Esc] Abort ALL" 5
# The form feed of the abort waits for the device too, and Esc ends that wait as well.
expect_row 2 " Printing. Press [Esc] to abort"
expect_idle "the form feed waits for the device"
keys Escape
wait_gone " Printing. Press [Esc] to abort" 5
expect_row "$(file_row 0)" "a.txt"
shows " Printer not ready. Press a key" && fail "a stopped wait is not a failed printer"
exec 3<&-
quit_program
pass
