#!/bin/bash
# Start-up, side by side in one run, in an 80x25 pseudo-terminal (bench/first_frame), run
# alternately; medians of RUNS runs in milliseconds:
#   tavrel to its main screen in a folder of one small file, against `less` showing it
#   tavrel's first screen in a folder 62 levels deep holding 200 files, against the same
#   files in a folder one level deep
#
#   bench/startup.sh      (BUILD and RUNS in the environment)
set -euo pipefail

. "$(dirname "$0")/lib.sh"
bench_start startup
"$build/bench/bench_settings" "$work/cfg/velk6.dat"
mkdir -p "$work/home" "$work/small" "$work/shallow"
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }
frame_ms() {
    local dir=$1 marker=$2
    shift 2
    (cd "$dir" && VELKDATA="$work/cfg" HOME="$work/home" "$build/bench/first_frame" "$marker" 0 -- "$@") |
        field first_frame_ms
}

marker="a small file to start with"
printf '%s\nand a second line\n' "$marker" > "$work/small/small.txt"
deep="$work/deep"
for level in $(seq -w 1 62); do deep="$deep/level$level"; done
mkdir -p "$deep"
for i in $(seq -w 1 200); do : > "$deep/file$i.txt"; : > "$work/shallow/file$i.txt"; done

t=() l=() d=() s=()
runs=${RUNS:-15}
for _ in $(seq "$runs"); do
    t+=("$(frame_ms "$work/small" "TAVREL V6.4v" "$tavrel")")
    l+=("$(frame_ms "$work/small" "$marker" env -u LESS -u LESSOPEN -u LESSCLOSE less small.txt)")
    d+=("$(frame_ms "$deep" "TAVREL V6.4v" "$tavrel")")
    s+=("$(frame_ms "$work/shallow" "TAVREL V6.4v" "$tavrel")")
done
tm_=$(printf '%s\n' "${t[@]}" | median)
lm=$(printf '%s\n' "${l[@]}" | median)
dm=$(printf '%s\n' "${d[@]}" | median)
sm=$(printf '%s\n' "${s[@]}" | median)
echo "Start-up (ms, medians of $runs runs)"
row "figure" "tavrel" "peer" "ratio"
row "----------------------------------------------" "----------" "----------" "----------"
row "a small file: tavrel's main screen / less" "$tm_" "$lm" "$(ratio "$tm_" "$lm")"
row "200 files 62 levels deep / one level deep" "$dm" "$sm" "$(ratio "$dm" "$sm")"
