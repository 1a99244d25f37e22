#!/bin/bash
# End in View pages on a 1 GiB file, side by side: from the End key to the last page on
# the screen, against `pr` paginating the same file to its last page (from its launch to
# the same line), both in an 80x25 pseudo-terminal, run alternately; also the program's
# peak resident memory. BUILD and RUNS in the environment (3 runs unless told).
set -euo pipefail

. "$(dirname "$0")/lib.sh"
bench_start page-view-end
timer="$build/bench/viewer_end_timer"
[ -x "$timer" ] && [ -x "$tavrel" ] && [ -x "$build/bench/bench_settings" ] ||
    { echo "build $build first (tavrel, viewer_end_timer, bench_settings)" >&2; exit 2; }
command -v pr > /dev/null || { echo "pr is not installed" >&2; exit 2; }
"$build/bench/bench_settings" "$work/cfg/velk6.dat"
file="$work/files/big.txt"

# Filler lines up to 1 GiB, then a form feed and a marker line: the last page starts with
# the marker, so it shows on the screen whatever the count of pages.
filler="the quick brown fox jumps over the lazy dog, a line of filler text 0123456789"
line_bytes=$(($(printf '%s' "$filler" | wc -c) + 1))
{ yes "$filler" || true; } | head -c $(((1 << 30) / line_bytes * line_bytes)) > "$file"
marker="LAST-LINE-OF-THE-BIG-FILE"
printf '\f%s\n' "$marker" >> "$file"
echo "file: $(stat -c %s "$file") bytes"

run_page_view() {
    (cd "$work/files" && env VELKDATA="$work/cfg" CUPS_SERVER="$work/none.sock" "$timer" \
        --step "big.txt" '\e[B\e[B' --step "FILE SIZE:" p --step "[V]iew pages" v \
        --step "Page 1 of" '\e[F' --until "$marker" -- "$tavrel")
}
run_pr() {
    (cd "$work/files" && "$timer" --until "$marker" -- sh -c 'pr -l 66 big.txt | tail -n 66')
}
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

: > "$work/page_view" && : > "$work/pr"
for r in $(seq 1 "$runs"); do
    v=$(run_page_view) || { echo "page view run failed" >&2; exit 1; }
    p=$(run_pr) || { echo "pr run failed" >&2; exit 1; }
    echo "run $r: View pages End $(echo "$v" | field shown_ms) ms" \
        "(peak $(echo "$v" | field peak_rss_kib) KiB), pr to the last page $(echo "$p" | field shown_ms) ms"
    echo "$v" >> "$work/page_view"
    echo "$p" >> "$work/pr"
done
echo "median: View pages End $(field shown_ms < "$work/page_view" | median) ms," \
    "pr $(field shown_ms < "$work/pr" | median) ms;" \
    "peak resident $(field peak_rss_kib < "$work/page_view" | sort -n | tail -1) KiB at most"
