#!/bin/bash
# Printing UTF-8, side by side in one run: a generated 100 MB UTF-8 text in which about
# one letter in ten is a multi-byte character (accents, box lines, the euro, Greek and
# Cyrillic), header and line numbers on:
#   pr -n -h x -l 66 FILE > /dev/null          GNU pr (it counts bytes)
#   paps on the first 1 MB of it               renders UTF-8 correctly
#   the real program: R (redirect) of the file into /dev/null and into a new file
# and the program's peak resident memory while it redirects.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
tavrel=$build/tavrel
runs=${RUNS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-utf8-bench-XXXXXX")
socket="tavrel-utf8-bench-$$"
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
mbps() { awk -v b="$1" -v s="$2" 'BEGIN {printf "%.1f", b / 1048576 / s}'; }
row() { printf '| %-46s | %10s | %10s |\n' "$@"; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", b - a}'; }

text="$work/files/utf8.txt"
mkdir -p "$work/files" "$work/cfg"
# The shape of the ASCII benchmark's text (lines of 4 to 13 words of 1 to 9 letters, now
# and then a tab or an empty line), about one character in ten a multi-byte one.
perl -CO -e '
    srand(7);
    my @multi = split //, "éèüößçñ─│┌┐└┘┼€ζωήЖук";
    my @plain = ("a" .. "z");
    my $block = "";
    while (length($block) < 1 << 20) {
        my $line = "";
        for (1 .. 4 + int(rand(10))) {
            $line .= join "", map { rand() < 0.065 ? $multi[rand @multi] : $plain[rand @plain] } 1 .. 1 + int(rand(9));
            $line .= rand() < 1 / 23 ? "\t" : " ";
        }
        $block .= $line . "\n";
        $block .= "\n" if rand() < 1 / 17;
    }
    print $block x $ARGV[0];' "${SIZE_MB:-100}" > "$text"
bytes=$(stat -c %s "$text")
cat "$text" > /dev/null
head -c 1048576 "$text" | sed '$d' > "$work/one_mb.txt"
one_mb=$(stat -c %s "$work/one_mb.txt")

"$build/bench/bench_settings" "$work/cfg/velk6.dat"
perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; seek($f, 5, 0); print $f chr(0);
         seek($f, 191, 0); print $f chr(1); close $f' "$work/cfg/velk6.dat"
cp "$work/cfg/velk6.dat" "$work/cfg/velk6.mon"

echo "Printing UTF-8: $(awk -v b="$bytes" 'BEGIN {printf "%.0f", b / 1048576}') MB of text," \
    "$(perl -CI -ne '$c += length; $m += () = /[^\x00-\x7f]/g; END {printf "%.1f", 100 * $m / $c}' "$work/one_mb.txt") % multi-byte characters, header and line numbers on"
row "run" "seconds" "MB/s"
row "----------------------------------------------" "----------" "----------"

timed() {
    local t=()
    for _ in $(seq "$runs"); do
        local start
        start=$(now)
        "$@" > /dev/null 2>&1
        t+=("$(seconds "$start" "$(now)")")
    done
    printf '%s\n' "${t[@]}" | median
}
s=$(timed pr -n -h x -l 66 "$text")
pr_s=$s
row "pr -n -h x -l 66" "$s" "$(mbps "$bytes" "$s")"
paps_rate=""
if command -v paps > /dev/null; then
    s=$(timed paps "$work/one_mb.txt")
    paps_rate=$(mbps "$one_mb" "$s")
    row "paps (1 MB)" "$s" "$paps_rate"
fi

screen() { tm capture-pane -p -t main; }
wait_screen() {
    local i=0
    until screen | grep -qF -- "$1"; do
        i=$((i + 1))
        [ "$i" -gt 12000 ] && { echo "timed out waiting for: $1" >&2; screen >&2; exit 1; }
        sleep 0.005
    done
}
wait_screen_gone() { until ! screen | grep -qF -- "$1"; do sleep 0.005; done; }

# One redirect of the file into TARGET; prints its seconds and the peak resident KiB.
program_redirect() {
    local target=$1
    tm new-session -d -s main -x 80 -y 25 "cd $work/files && VELKDATA=$work/cfg $tavrel; sleep 600"
    wait_screen "utf8.txt"
    # Rows: 5 ".", 6 "..", 7 utf8.txt.
    tm send-keys -t main Down Down
    sleep 0.2
    tm send-keys -t main r
    wait_screen "Enter Filename to Redirect"
    tm send-keys -t main -l "$target"
    local start end pid peak exists=""
    [ -e "$target" ] && exists=y
    start=$(now)
    tm send-keys -t main Enter
    if [ -n "$exists" ]; then
        wait_screen "Overwrite?"
        start=$(now)
        tm send-keys -t main y
    fi
    wait_screen_gone "Enter Filename to Redirect"
    wait_screen_gone "Writing.."
    end=$(now)
    pid=$(pgrep -n -f "^$tavrel\$" || true)
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "?")
    tm send-keys -t main q y
    sleep 0.3
    tm kill-server 2>/dev/null || true
    echo "$(seconds "$start" "$end") $peak"
}

peak=""
for target in "$work/out.txt" /dev/null; do
    t=()
    for _ in $(seq "$runs"); do
        rm -f "$work/out.txt"
        result=$(program_redirect "$target")
        t+=("$(echo "$result" | awk '{print $1}')")
        peak=$(echo "$result" | awk '{print $2}')
    done
    s=$(printf '%s\n' "${t[@]}" | median)
    [ "$target" = /dev/null ] && name="tavrel: R into /dev/null" || name="tavrel: R into a new file"
    row "$name" "$s" "$(mbps "$bytes" "$s")"
    [ "$target" = /dev/null ] && null_s=$s
done
rm -f "$work/out.txt"
echo
echo "tavrel (R into /dev/null) against pr: $(awk -v a="$pr_s" -v b="$null_s" 'BEGIN {printf "%.1f", a / b}')x"
[ -n "$paps_rate" ] && echo "tavrel against paps: $(awk -v r="$paps_rate" -v b="$bytes" -v s="$null_s" 'BEGIN {printf "%.0f", b / 1048576 / s / r}')x"
echo "peak resident memory while redirecting: $peak KiB"
