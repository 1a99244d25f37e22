#!/bin/bash
# Printing throughput, side by side in one run on one generated 100 MB text file (lines
# of words, some tabs and empty lines), with the page header and line numbers on:
#   cat FILE > /dev/null                       the floor: reading the file
#   pr -n -h x -l 66 FILE > /dev/null          GNU pr, numbered 66-line pages
#   the formatter alone (Google Benchmark, into the null device)
#   the real program: R (redirect) of the file, from the Enter to the main screen back,
#   into a new file and into /dev/null, driven in tmux
# and the program's peak resident memory while it redirects a 1 GB file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
tavrel=$build/tavrel
runs=${RUNS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-print-bench-XXXXXX")
socket="tavrel-print-bench-$$"
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
mbps() { awk -v b="$1" -v s="$2" 'BEGIN {printf "%.0f", b / 1048576 / s}'; }
row() { printf '| %-46s | %10s | %10s |\n' "$@"; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", b - a}'; }

text="$work/files/big.txt"
mkdir -p "$work/files" "$work/cfg"
"$build/bench/formatter_bench" --write-text "$text"
bytes=$(stat -c %s "$text")
cat "$text" > /dev/null

# Settings: header on, line numbers on (the rest as built in).
"$build/bench/bench_settings" "$work/cfg/velk6.dat"
perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; seek($f, 5, 0); print $f chr(0);
         seek($f, 191, 0); print $f chr(1); close $f' "$work/cfg/velk6.dat"
cp "$work/cfg/velk6.dat" "$work/cfg/velk6.mon"

echo "Printing: $(awk -v b="$bytes" 'BEGIN {printf "%.0f", b / 1048576}') MB of text, header and line numbers on"
row "run" "seconds" "MB/s"
row "----------------------------------------------" "----------" "----------"

timed() {
    local t=()
    for _ in $(seq "$runs"); do
        local start
        start=$(now)
        "$@" > /dev/null
        t+=("$(seconds "$start" "$(now)")")
    done
    printf '%s\n' "${t[@]}" | median
}
s=$(timed cat "$text")
row "cat" "$s" "$(mbps "$bytes" "$s")"
s=$(timed pr -n -h x -l 66 "$text")
pr_s=$s
row "pr -n -h x -l 66" "$s" "$(mbps "$bytes" "$s")"

if [ -x "$build/bench/formatter_bench" ]; then
    line=$("$build/bench/formatter_bench" --file "$text" --benchmark_filter=BM_format_file \
        --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null | grep median || true)
    ms=$(echo "$line" | awk '{print $2}')
    s=$(awk -v m="$ms" 'BEGIN {printf "%.3f", m / 1000}')
    row "formatter alone (begin_copy..end_copy to NUL)" "$s" "$(mbps "$bytes" "$s")"
fi

screen() { tm capture-pane -p -t main; }
wait_screen() {
    local i=0
    until screen | grep -qF -- "$1"; do
        i=$((i + 1))
        [ "$i" -gt 6000 ] && { echo "timed out waiting for: $1" >&2; exit 1; }
        sleep 0.005
    done
}
wait_screen_gone() {
    until ! screen | grep -qF -- "$1"; do sleep 0.005; done
}

# One redirect of FILE into TARGET; prints its seconds. The program runs in tmux.
program_redirect() {
    local target=$1
    tm new-session -d -s main -x 80 -y 25 "cd $work/files && VELKDATA=$work/cfg $tavrel; sleep 600"
    wait_screen "big.txt"
    # Rows: 5 ".", 6 "..", 7 big.txt.
    tm send-keys -t main Down Down
    sleep 0.2
    tm send-keys -t main r
    wait_screen "Enter Filename to Redirect"
    tm send-keys -t main -l "$target"
    local answer=""
    [ -e "$target" ] && answer=y
    local start
    start=$(now)
    tm send-keys -t main Enter
    if [ -n "$answer" ]; then
        wait_screen "Overwrite?"
        start=$(now)
        tm send-keys -t main y
    fi
    wait_screen_gone "Enter Filename to Redirect"
    wait_screen_gone "Writing.."
    local end
    end=$(now)
    pid=$(pgrep -n -f "^$tavrel\$" || true)
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "?")
    tm send-keys -t main q y
    sleep 0.3
    tm kill-server 2>/dev/null || true
    echo "$(seconds "$start" "$end") $peak"
}

for target in "$work/out.txt" /dev/null; do
    t=()
    for _ in $(seq "$runs"); do
        rm -f "$work/out.txt"
        t+=("$(program_redirect "$target" | awk '{print $1}')")
    done
    s=$(printf '%s\n' "${t[@]}" | median)
    [ "$target" = /dev/null ] && name="tavrel: R into /dev/null" || name="tavrel: R into a new file"
    row "$name" "$s" "$(mbps "$bytes" "$s")"
    [ "$target" = /dev/null ] && ratio=$(awk -v a="$pr_s" -v b="$s" 'BEGIN {printf "%.1f", a / b}')
done
rm -f "$work/out.txt"
echo
echo "tavrel (R into /dev/null) against pr: ${ratio}x"

# Peak memory: a 1 GB file (the text ten times) redirected into /dev/null.
for _ in $(seq 10); do cat "$text"; done > "$work/files/huge.txt"
mv "$work/files/huge.txt" "$text"
result=$(program_redirect /dev/null)
echo "1 GB redirected in $(echo "$result" | awk '{print $1}') s; peak resident memory $(echo "$result" | awk '{print $2}') KiB"
