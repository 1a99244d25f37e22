#!/bin/bash
# Side-by-side figures, each against its peer, in one run on the same generated inputs:
#   start-up to the first main screen      tavrel vs mc
#   main screen of a 100,000-entry folder  tavrel vs ls -1 and ls -1 -f, at start and on Ctrl-R
#   peak resident memory and idle CPU
# followed by the printing, print memory and viewer comparisons where their scripts exist.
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

# A directory of 100,000 entries, all names needing aliases: the main screen at start and
# after Ctrl-R once a file was added (its alias sorts first, so the redrawn list shows it),
# against the sorted and the unsorted listing of ls.
(cd "$work/big" && seq -f 'file%06g.txt' 1 100000 | xargs touch)
timer=$build/bench/viewer_end_timer
ms_of() { { /usr/bin/time -f '%e' "$@" >/dev/null; } 2>&1 | awk '{print $1 * 1000}'; }
t_dir=() r_dir=() l_dir=() f_dir=() rss_dir=() rss_reread=()
for _ in $(seq "$runs"); do
    start=$(tavrel_frame "$work/big" 0)
    t_dir+=("$(echo "$start" | field first_frame_ms)")
    rss_dir+=("$(echo "$start" | field peak_rss_kib)")
    rm -f "$work/big/aaa new.txt"
    reread=$(cd "$work/big" && VELKDATA="$work/cfg" HOME="$work/home" "$timer" --touch "aaa new.txt" \
        --step "TAVREL V6.4v" '\x12' --until AAANEW -- "$tavrel")
    r_dir+=("$(echo "$reread" | field shown_ms)")
    rss_reread+=("$(echo "$reread" | field peak_rss_kib)")
    rm -f "$work/big/aaa new.txt"
    l_dir+=("$(cd "$work/big" && ms_of ls -1)")
    f_dir+=("$(cd "$work/big" && ms_of ls -1 -f)")
done
t=$(printf '%s\n' "${t_dir[@]}" | median)
r=$(printf '%s\n' "${r_dir[@]}" | median)
l=$(printf '%s\n' "${l_dir[@]}" | median)
f=$(printf '%s\n' "${f_dir[@]}" | median)
row "100,000-entry directory shown (ms)" "$t" "$l" "ls -1" "$(ratio "$t" "$l")"
row "  against the unsorted ls (ms)" "$t" "$f" "ls -1 -f" "$(ratio "$t" "$f")"
row "  Ctrl-R after a file came (ms)" "$r" "$l" "ls -1" "$(ratio "$r" "$l")"
row "  Ctrl-R against unsorted ls" "$r" "$f" "ls -1 -f" "$(ratio "$r" "$f")"
row "  its peak resident memory (KiB)" "$(printf '%s\n' "${rss_dir[@]}" | sort -n | tail -1)" "" "" ""
row "  the same after Ctrl-R (KiB)" "$(printf '%s\n' "${rss_reread[@]}" | sort -n | tail -1)" "" "" ""

for extra in "$root"/bench/print_throughput.sh "$root"/bench/print_memory.sh "$root"/bench/viewer_end.sh \
    "$root"/bench/utf8_print.sh; do
    [ -x "$extra" ] && { echo; BUILD="$build" "$extra"; }
done
# End on a 1 GiB UTF-8 file.
echo
BUILD="$build" UTF8=1 "$root"/bench/viewer_end.sh

echo
echo "Viewer moves on one long line (each move with its page drawn):"
"$build/bench/viewer_moves" 5
