#!/bin/bash
# Side-by-side figures, each against its peer, in one run on the same generated inputs:
#   start-up to the first main screen      tavrel vs less; a deep folder vs a shallow one
#   idle CPU and memory at the main screen
#   directories of every name shape        tavrel vs ls -1 and ls -1 -f, at start and on Ctrl-R
#   viewer moves on files of every shape
#   printing, print memory, End in the viewer, UTF-8 printing, PDF output of every shape
# DIR_SIZES (default "100000 1000000") and RUNS pass on to the scripts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD=${BUILD:-$root/build}
build=$BUILD
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export LANG=C.UTF-8 LC_ALL=C.UTF-8

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(uname -sr)"
echo
"$root"/bench/startup.sh

# Idle: ten seconds at the main screen.
mkdir -p "$work/cfg" "$work/home" "$work/start"
"$build/bench/bench_settings" "$work/cfg/velk6.dat"
idle=$(cd "$work/start" && VELKDATA="$work/cfg" HOME="$work/home" \
    "$build/bench/first_frame" "TAVREL V6.4v" 10 -- "$build/tavrel")
echo
echo "Idle at the main screen for 10 s: $(echo "$idle" | field idle_cpu_percent) % of a core," \
    "$(echo "$idle" | field rss_kib) KiB resident"

for script in directory_shapes.sh print_throughput.sh print_memory.sh viewer_end.sh page_view_end.sh utf8_print.sh \
    pdf_throughput.sh pdf_shapes.sh; do
    echo
    "$root/bench/$script"
done
# End on a 1 GiB UTF-8 file.
echo
UTF8=1 "$root"/bench/viewer_end.sh

echo
"$build/bench/viewer_moves" 1
"$build/bench/viewer_moves" 5 nul
