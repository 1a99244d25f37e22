#!/bin/bash
# End in View pages on a 1 GiB file, side by side: from the End key to the last page on
# the screen, against `pr` paginating the same file to its last page (from its launch to
# the same line), both in an 80x25 pseudo-terminal, run alternately; also the program's
# peak resident memory.
#
#   bench/page_view_end.sh [BUILD_DIR] [RUNS]     (or BUILD and RUNS in the environment)
#
# The file is made in /tmp for the run and removed afterwards.
set -eu

BUILD=$(readlink -f "${1:-${BUILD:-build}}")
RUNS=${2:-${RUNS:-5}}
TIMER="$BUILD/bench/viewer_end_timer"
BIN="$BUILD/tavrel"
[ -x "$TIMER" ] && [ -x "$BIN" ] && [ -x "$BUILD/bench/bench_settings" ] ||
    { echo "build $BUILD first (tavrel, viewer_end_timer, bench_settings)" >&2; exit 2; }
command -v pr > /dev/null || { echo "pr is not installed" >&2; exit 2; }

work=$(mktemp -d /tmp/tavrel-page-view-end-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files" "$work/settings"
"$BUILD/bench/bench_settings" "$work/settings/velk6.dat"
file="$work/files/big.txt"

# Filler lines up to 1 GiB, then a form feed and a marker line: the last page starts with
# the marker, so it shows on the screen whatever the count of pages.
filler="the quick brown fox jumps over the lazy dog, a line of filler text 0123456789"
line_bytes=$(($(printf '%s' "$filler" | wc -c) + 1))
yes "$filler" | head -c $(((1 << 30) / line_bytes * line_bytes)) > "$file"
marker="LAST-LINE-OF-THE-BIG-FILE"
printf '\f%s\n' "$marker" >> "$file"
echo "file: $(stat -c %s "$file") bytes"

run_page_view() {
    (cd "$work/files" && env VELKDATA="$work/settings" CUPS_SERVER="$work/none.sock" "$TIMER" \
        --step "big.txt" '\e[B\e[B' --step "FILE SIZE:" p --step "[V]iew pages" v \
        --step "Page 1 of" '\e[F' --until "$marker" -- "$BIN")
}
run_pr() {
    (cd "$work/files" && "$TIMER" --until "$marker" -- sh -c 'pr -l 66 big.txt | tail -n 66')
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

: > "$work/page_view" && : > "$work/pr"
for r in $(seq 1 "$RUNS"); do
    v=$(run_page_view) || { echo "page view run failed" >&2; exit 1; }
    p=$(run_pr) || { echo "pr run failed" >&2; exit 1; }
    echo "run $r: View pages End $(echo "$v" | field shown_ms) ms (peak $(echo "$v" | field peak_rss_kib) KiB)," \
        "pr to the last page $(echo "$p" | field shown_ms) ms"
    echo "$v" >> "$work/page_view"
    echo "$p" >> "$work/pr"
done
echo "median: View pages End $(field shown_ms < "$work/page_view" | median) ms," \
    "pr $(field shown_ms < "$work/pr" | median) ms;" \
    "peak resident $(field peak_rss_kib < "$work/page_view" | sort -n | tail -1) KiB at most"
