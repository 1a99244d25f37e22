#!/bin/bash
# End on a 1 GiB file, side by side: the viewer (from the End key to its last line on the
# screen) against `less +G` (from its launch to the same line), both in an 80x25
# pseudo-terminal, run alternately; also the viewer's peak resident memory.
#
#   bench/viewer_end.sh [BUILD_DIR] [RUNS]     (or BUILD and RUNS in the environment)
#
# The file is made in /tmp for the run and removed afterwards.
set -eu

BUILD=$(readlink -f "${1:-${BUILD:-build}}")
RUNS=${2:-${RUNS:-9}}
TIMER="$BUILD/bench/viewer_end_timer"
BIN="$BUILD/tavrel"
[ -x "$TIMER" ] && [ -x "$BIN" ] && [ -x "$BUILD/bench/bench_settings" ] ||
    { echo "build $BUILD first (tavrel, viewer_end_timer, bench_settings)" >&2; exit 2; }
command -v less > /dev/null || { echo "less is not installed" >&2; exit 2; }

work=$(mktemp -d /tmp/tavrel-viewer-end-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files" "$work/settings"
"$BUILD/bench/bench_settings" "$work/settings/velk6.dat"
file="$work/files/big.txt"

# Whole filler lines up to 1 GiB in lower case, then 23 numbered lines and an upper-case
# marker line: no cell of the marker's row can already show what the marker puts there.
# UTF8=1: the filler holds multi-byte characters, so the viewer reads the file as UTF-8.
filler="the quick brown fox jumps over the lazy dog, a line of filler text 0123456789"
[ "${UTF8:-0}" = 1 ] && filler="the quick brown fox jumps over the lazy dog: café, Grüße, ─┼─, €5, ζωή, Жук"
line_bytes=$(($(printf '%s' "$filler" | wc -c) + 1))
yes "$filler" | head -c $(((1 << 30) / line_bytes * line_bytes)) > "$file"
for i in $(seq 1 23); do echo "tail line $i"; done >> "$file"
marker="LAST-LINE-OF-THE-BIG-FILE"
echo "$marker" >> "$file"
echo "file: $(stat -c %s "$file") bytes"

run_viewer() {
    (cd "$work/files" && env VELKDATA="$work/settings" "$TIMER" \
        --step "big.txt" '\e[B\e[B' --step "FILE SIZE:" v --step "[V]iew file" v \
        --step "[~Home~]" '\e[F' --until "$marker" -- "$BIN")
}
run_less() {
    (cd "$work/files" && env -u LESS -u LESSOPEN -u LESSCLOSE "$TIMER" --until "$marker" -- less +G big.txt)
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

: > "$work/viewer" && : > "$work/less"
for r in $(seq 1 "$RUNS"); do
    v=$(run_viewer) || { echo "viewer run failed" >&2; exit 1; }
    l=$(run_less) || { echo "less run failed" >&2; exit 1; }
    echo "run $r: viewer End $(echo "$v" | field shown_ms) ms (peak $(echo "$v" | field peak_rss_kib) KiB)," \
        "less +G $(echo "$l" | field shown_ms) ms (peak $(echo "$l" | field peak_rss_kib) KiB)"
    echo "$v" >> "$work/viewer"
    echo "$l" >> "$work/less"
done
echo "median: viewer End $(field shown_ms < "$work/viewer" | median) ms," \
    "less +G $(field shown_ms < "$work/less" | median) ms;" \
    "viewer peak resident $(field peak_rss_kib < "$work/viewer" | sort -n | tail -1) KiB at most"
