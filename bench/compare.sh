#!/bin/bash
# Side-by-side figures, each against its peer, in one run on the same generated inputs:
#   start-up to the first main screen      tavrel vs mc
#   main screen of a 100,000-entry folder  tavrel vs ls -1
#   peak resident memory and idle CPU
# followed by the printing and viewer comparisons where their scripts exist.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
tavrel=$build/tavrel
frame=$build/bench/first_frame
runs=${RUNS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8

median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) print "n/a"; else print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a > 0) printf "%.2f", b / a; else print "n/a"}'; }
row() { printf '| %-34s | %12s | %12s | %-10s | %8s |\n' "$@"; }

mkdir -p "$work/cfg" "$work/home" "$work/start" "$work/big"
"$build/bench/bench_settings" "$work/cfg/velk6.dat"

tavrel_frame() { (cd "$1" && VELKDATA="$work/cfg" HOME="$work/home" "$frame" "TAVREL V6.4v" "$2" -- "$tavrel"); }

echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(uname -sr)"
echo
row "figure" "tavrel" "peer" "peer" "peer/us"
row "----------------------------------" "------------" "------------" "----------" "--------"

# Start-up: alternate the two programs so both see the same machine load.
t_start=() m_start=()
for _ in $(seq "$runs"); do
    t_start+=("$(tavrel_frame "$work/start" 0 | field first_frame_ms)")
    if command -v mc >/dev/null; then
        m_start+=("$(cd "$work/start" && HOME="$work/home" "$frame" "Options" 0 -- mc -u | field first_frame_ms)")
    fi
done
t=$(printf '%s\n' "${t_start[@]}" | median)
m=$(printf '%s\n' "${m_start[@]:-}" | grep . | median || true)
row "start-up to first screen (ms)" "$t" "${m:-n/a}" "mc -u" "$(ratio "$t" "${m:-0}")"

# Idle: ten seconds at the main screen.
idle=$(tavrel_frame "$work/start" 10)
row "idle CPU over 10 s (% of a core)" "$(echo "$idle" | field idle_cpu_percent)" "" "" ""
row "idle peak resident memory (KiB)" "$(echo "$idle" | field peak_rss_kib)" "" "" ""

# A directory of 100,000 entries.
(cd "$work/big" && seq -f 'file%06g.txt' 1 100000 | xargs touch)
t_dir=() l_dir=()
for _ in $(seq "$runs"); do
    t_dir+=("$(tavrel_frame "$work/big" 0 | field first_frame_ms)")
    l_dir+=("$(cd "$work/big" && { /usr/bin/time -f '%e' ls -1 >/dev/null; } 2>&1 | awk '{print $1 * 1000}')")
done
t=$(printf '%s\n' "${t_dir[@]}" | median)
l=$(printf '%s\n' "${l_dir[@]}" | median)
row "100,000-entry directory shown (ms)" "$t" "$l" "ls -1" "$(ratio "$t" "$l")"
rss=$(tavrel_frame "$work/big" 0 | field peak_rss_kib)
row "  its peak resident memory (KiB)" "$rss" "" "" ""

for extra in "$root"/bench/print_throughput.sh "$root"/bench/viewer_end.sh "$root"/bench/utf8_print.sh; do
    [ -x "$extra" ] && { echo; BUILD="$build" "$extra"; }
done
# End on a 1 GiB UTF-8 file.
echo
BUILD="$build" UTF8=1 "$root"/bench/viewer_end.sh
