#!/bin/bash
# F (form feed now) on a print server that takes the connection and never answers: Esc
# ends the wait at once, and without Esc the wait is bounded; either way the print menu
# says the printer is not ready and why, instead of "Form Feed sent!".
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

rm -f "$WORK/silent.port"
perl -e '
    use IO::Socket::INET;
    my $server = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5, ReuseAddr => 1)
        or die "listen: $!";
    open(my $pf, ">", "$ARGV[0].tmp") or die; print $pf $server->sockport(), "\n"; close $pf;
    rename "$ARGV[0].tmp", $ARGV[0];
    my @held;
    my $deadline = time + 600;
    while (time < $deadline) { my $c = $server->accept() or next; push @held, $c; }' "$WORK/silent.port" &
HELPER_PIDS+=("$!")
wait_until 10 "the silent server" test -s "$WORK/silent.port"
server="127.0.0.1:$(cat "$WORK/silent.port")"

dir="$WORK/files"
mkdir -p "$dir" "$WORK/conf"
printf 'alpha\n' > "$dir/a.txt"
start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=q" "CUPS_SERVER=$server"
wait_for "a.txt"
cursor_to "$(file_row 0)"
keys p
wait_for "[P]rint"
keys f Escape
wait_for " Printer not ready. Press a key"
screen_row 3 | grep -qF "Stopped waiting for print server $server" ||
    fail "Esc did not end the wait: $(screen_row 3)"
keys Space
wait_gone "Printer not ready"
shows "[P]rint" || fail "the print menu closed"
keys f
wait_for " Printer not ready. Press a key" 30
screen_row 3 | grep -qF "No answer from print server $server" ||
    fail "the wait did not end by itself: $(screen_row 3)"
shows "Form Feed sent!" && fail "a form feed that did not go is said to be sent"
keys Space
wait_gone "Printer not ready"
keys Escape
wait_gone "[P]rint"
quit_program
pass
