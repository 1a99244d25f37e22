#!/bin/bash
# PDF output, side by side in one run on the same generated 10 MB text (lines of words,
# some tabs and empty lines):
#   tavrel: R of the file into a new .pdf, header and line numbers on, driven in tmux
#   CUPS's texttopdf filter (cups-filters), when installed
#   enscript | ps2pdf, when both are installed
#   paps (on the first 1 MB, scaled), when installed
# with the size of each PDF, and tavrel's peak resident memory for a 100 MB file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
tavrel=$build/tavrel
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-pdf-bench-XXXXXX")
socket="tavrel-pdf-bench-$$"
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8

mbps() { awk -v b="$1" -v s="$2" 'BEGIN {printf "%.1f", b / 1048576 / s}'; }
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN {printf "%.1f", b / 1048576}'; }
row() { printf '| %-40s | %8s | %8s | %8s |\n' "$@"; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", b - a}'; }

mkdir -p "$work/files" "$work/cfg"
"$build/bench/formatter_bench" --write-text "$work/big100.txt"
head -c 10000000 "$work/big100.txt" > "$work/files/big.txt"
text="$work/files/big.txt"
bytes=$(stat -c %s "$text")

# Settings: header on, line numbers on.
"$build/bench/bench_settings" "$work/cfg/velk6.dat"
perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; seek($f, 5, 0); print $f chr(0);
         seek($f, 191, 0); print $f chr(1); close $f' "$work/cfg/velk6.dat"
cp "$work/cfg/velk6.dat" "$work/cfg/velk6.mon"

screen() { tm capture-pane -p -t main; }
wait_screen() {
    local i=0
    until screen | grep -qF -- "$1"; do
        i=$((i + 1))
        [ "$i" -gt 60000 ] && { echo "timed out waiting for: $1" >&2; exit 1; }
        sleep 0.005
    done
}
wait_screen_gone() {
    until ! screen | grep -qF -- "$1"; do sleep 0.01; done
}

# One redirect of big.txt into TARGET (a .pdf name); prints its seconds and peak KiB.
program_redirect() {
    local target=$1
    rm -f "$target"
    tm new-session -d -s main -x 80 -y 25 "cd $work/files && VELKDATA=$work/cfg $tavrel; sleep 600"
    wait_screen "big.txt"
    tm send-keys -t main Down Down
    sleep 0.2
    tm send-keys -t main r
    wait_screen "Enter Filename to Redirect"
    tm send-keys -t main -l "$target"
    local start end pid peak
    start=$(now)
    tm send-keys -t main Enter
    # The document appears under its name only when it is complete.
    until [ -e "$target" ]; do sleep 0.002; done
    end=$(now)
    wait_screen_gone "Enter Filename to Redirect"
    wait_screen_gone "Writing.."
    pid=$(pgrep -n -f "^$tavrel\$" || true)
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "?")
    tm send-keys -t main q y
    sleep 0.3
    tm kill-server 2>/dev/null || true
    echo "$(seconds "$start" "$end") $peak"
}

echo "PDF output: $(awk -v b="$bytes" 'BEGIN {printf "%.0f", b / 1000000}') MB of text"
row "run" "seconds" "MB/s" "PDF MB"
row "----------------------------------------" "--------" "--------" "--------"

result=$(program_redirect "$work/out.pdf")
t_s=$(echo "$result" | awk '{print $1}')
row "tavrel: R into a .pdf (header, numbers)" "$t_s" "$(mbps "$bytes" "$t_s")" "$(mb "$work/out.pdf")"
pages=$(pdfinfo "$work/out.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')

texttopdf=/usr/lib/cups/filter/texttopdf
if [ -x "$texttopdf" ]; then
    start=$(now)
    "$texttopdf" 1 bench bench 1 "" "$text" > "$work/texttopdf.pdf" 2>/dev/null
    s=$(seconds "$start" "$(now)")
    tt_s=$s
    row "texttopdf (cups-filters)" "$s" "$(mbps "$bytes" "$s")" "$(mb "$work/texttopdf.pdf")"
fi
if command -v enscript >/dev/null && command -v ps2pdf >/dev/null; then
    start=$(now)
    enscript -q -o - "$text" 2>/dev/null | ps2pdf - "$work/enscript.pdf"
    s=$(seconds "$start" "$(now)")
    row "enscript | ps2pdf" "$s" "$(mbps "$bytes" "$s")" "$(mb "$work/enscript.pdf")"
    en_size=$(stat -c %s "$work/enscript.pdf")
fi
if command -v paps >/dev/null; then
    head -c 1000000 "$text" > "$work/one.txt"
    start=$(now)
    paps "$work/one.txt" > "$work/paps.ps" 2>/dev/null
    s=$(seconds "$start" "$(now)")
    row "paps (1 MB of it)" "$s" "$(mbps 1000000 "$s")" ""
fi
echo
echo "tavrel: $pages pages"
[ -n "${tt_s:-}" ] && echo "tavrel throughput against texttopdf: $(awk -v a="$tt_s" -v b="$t_s" 'BEGIN {printf "%.2f", a / b}')x"
[ -n "${en_size:-}" ] && echo "tavrel PDF size against enscript's: $(awk -v a="$(stat -c %s "$work/out.pdf")" -v b="$en_size" 'BEGIN {printf "%.2f", a / b}')x"

# Peak memory: the whole 100 MB file redirected into a .pdf.
mv "$work/big100.txt" "$text"
result=$(program_redirect "$work/out.pdf")
echo "100 MB into a .pdf in $(echo "$result" | awk '{print $1}') s; peak resident memory $(echo "$result" | awk '{printf "%.1f MiB", $2 / 1024}')"
