#!/bin/bash
# Private memory while a 1 GB text file prints through a private CUPS server (a raw
# queue whose socket device is a listener that drops what it gets): the program's USS
# (its private pages) and PSS from /proc/PID/smaps_rollup, sampled while "Printing." is
# on the screen, beside its peak resident memory, which counts the shared pages of libcups
# and the C libraries too.
#
#   bench/print_memory.sh [BUILD_DIR]      (or BUILD in the environment)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-${BUILD:-$root/build}}")
source "$root/tests/e2e/lib.sh" "$build/tavrel"
source "$root/tests/e2e/cups_server.sh"

cups_start
rm -f "$WORK/listen.port"
perl -e '
    use IO::Socket::INET;
    my $server = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5, ReuseAddr => 1)
        or die "listen: $!";
    open(my $pf, ">", "$ARGV[0].tmp") or die; print $pf $server->sockport(), "\n"; close $pf;
    rename "$ARGV[0].tmp", $ARGV[0];
    while (my $client = $server->accept()) { my $buf; while (sysread($client, $buf, 1 << 20)) {} close $client; }
' "$WORK/listen.port" &
LISTENER_PID=$!
until [ -s "$WORK/listen.port" ]; do sleep 0.02; done
LISTEN_PORT=$(cat "$WORK/listen.port")
cups_add_queue benchq

mkdir -p "$WORK/files" "$WORK/conf"
"$build/bench/bench_settings" "$WORK/conf/velk6.dat"
cp "$WORK/conf/velk6.dat" "$WORK/conf/velk6.mon"
filler="the quick brown fox jumps over the lazy dog, a line of filler text 0123456789"
yes "$filler" | head -c 1000000000 > "$WORK/files/big.txt"

start_program "$WORK/files" "VELKDATA=$WORK/conf" "TAVREL_LPT1=benchq" "CUPS_SERVER=$CUPS_SERVER"
wait_for "big.txt" 20
# Rows: 5 ".", 6 "..", 7 big.txt.
keys Down Down
sleep 0.2
keys p
wait_for "[P]rint"
keys p
# An untagged file is named for a confirmation first.
sleep 0.5
started=$(date +%s.%N)
keys Enter
wait_for "Printing." 20
pid=$(pgrep -n -f "^$build/tavrel\$")
uss=0 pss=0 samples=0
while screen_text | grep -qF "Printing."; do
    read -r u p < <(awk '/^Private_(Clean|Dirty):/ {u += $2} /^Pss:/ {p = $2} END {print u, p}' \
        "/proc/$pid/smaps_rollup" 2>/dev/null || echo "0 0")
    [ "$u" -gt "$uss" ] && uss=$u
    [ "$p" -gt "$pss" ] && pss=$p
    samples=$((samples + 1))
    sleep 0.1
done
ended=$(date +%s.%N)
peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
echo "Printing 1 GB through CUPS: $(awk -v a="$started" -v b="$ended" 'BEGIN {printf "%.1f", b - a}') s;" \
    "private (USS) at most $uss KiB, PSS at most $pss KiB ($samples samples); peak resident $peak KiB"
keys q y
