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

. "$(dirname "$0")/lib.sh"
bench_start print

text="$work/files/big.txt"
"$build/bench/formatter_bench" --write-text "$text"
bytes=$(stat -c %s "$text")
cat "$text" > /dev/null

bench_settings_header_and_numbers

echo "Printing: $(awk -v b="$bytes" 'BEGIN {printf "%.0f", b / 1048576}') MB of text, header and line numbers on"
row "run" "seconds" "MB/s"
row "----------------------------------------------" "----------" "----------"

s=$(timed cat "$text")
row "cat" "$s" "$(mbps "$bytes" "$s" 0)"
s=$(timed pr -n -h x -l 66 "$text")
pr_s=$s
row "pr -n -h x -l 66" "$s" "$(mbps "$bytes" "$s" 0)"

if [ -x "$build/bench/formatter_bench" ]; then
    line=$("$build/bench/formatter_bench" --file "$text" --benchmark_filter=BM_format_file \
        --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null | grep median || true)
    ms=$(echo "$line" | awk '{print $2}')
    s=$(awk -v m="$ms" 'BEGIN {printf "%.3f", m / 1000}')
    row "formatter alone (begin_copy..end_copy to NUL)" "$s" "$(mbps "$bytes" "$s" 0)"
fi

for target in "$work/out.txt" /dev/null; do
    t=()
    for _ in $(seq "$runs"); do
        rm -f "$work/out.txt"
        t+=("$(program_redirect big.txt "$target" | awk '{print $1}')")
    done
    s=$(printf '%s\n' "${t[@]}" | median)
    [ "$target" = /dev/null ] && name="tavrel: R into /dev/null" || name="tavrel: R into a new file"
    row "$name" "$s" "$(mbps "$bytes" "$s" 0)"
    [ "$target" = /dev/null ] && ratio=$(awk -v a="$pr_s" -v b="$s" 'BEGIN {printf "%.1f", a / b}')
done
rm -f "$work/out.txt"
echo
echo "tavrel (R into /dev/null) against pr: ${ratio}x"

# Peak memory: a 1 GB file (the text ten times) redirected into /dev/null.
for _ in $(seq 10); do cat "$text"; done > "$work/files/huge.txt"
mv "$work/files/huge.txt" "$text"
result=$(program_redirect big.txt /dev/null)
echo "1 GB redirected in $(echo "$result" | awk '{print $1}') s; peak resident memory $(echo "$result" | awk '{print $2}') KiB"
