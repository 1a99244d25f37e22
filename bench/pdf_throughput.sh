#!/bin/bash
# PDF output, side by side in one run on the same generated 10 MB text (lines of words,
# some tabs and empty lines):
#   tavrel: R of the file into a new .pdf, header and line numbers on, driven in tmux
#   CUPS's texttopdf filter (cups-filters), when installed
#   enscript | ps2pdf, when both are installed
#   paps (on the first 1 MB, scaled), when installed
# with the size of each PDF, and tavrel's peak resident memory for a 100 MB file.
set -euo pipefail

. "$(dirname "$0")/lib.sh"
bench_start pdf
mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN {printf "%.1f", b / 1048576}'; }

"$build/bench/formatter_bench" --write-text "$work/big100.txt"
head -c 10000000 "$work/big100.txt" > "$work/files/big.txt"
text="$work/files/big.txt"
bytes=$(stat -c %s "$text")

bench_settings_header_and_numbers

echo "PDF output: $(awk -v b="$bytes" 'BEGIN {printf "%.0f", b / 1000000}') MB of text"
row "run" "seconds" "MB/s" "PDF MB"
row "----------------------------------------------" "----------" "----------" "----------"

result=$(program_redirect big.txt "$work/out.pdf")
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
rm -f "$work/out.pdf"
result=$(program_redirect big.txt "$work/out.pdf")
echo "100 MB into a .pdf in $(echo "$result" | awk '{print $1}') s; peak resident memory $(echo "$result" | awk '{printf "%.1f MiB", $2 / 1024}')"
