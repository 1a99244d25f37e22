#!/bin/bash
# Large directories of every name shape, side by side in one run: the main screen at start
# and on Ctrl-R after a file came (until its alias shows), against `ls -1` and the
# unsorted `ls -1 -f` in the same directory, run alternately; medians of RUNS runs, in
# milliseconds. Memory (MiB, the largest of the runs): the program's peak resident memory
# at start, what it holds resident once the screen shows, its peak on Ctrl-R, and what it
# holds resident after Ctrl-R.
#
#   bench/directory_shapes.sh     (BUILD, RUNS, DIR_SHAPES and DIR_SIZES in the environment)
#
# The entries are empty files made in a random order (bench/name_shapes); a directory
# grows from each size to the next.
set -euo pipefail

. "$(dirname "$0")/lib.sh"
bench_start dirs
shapes=${DIR_SHAPES:-upper lower mixed long hashed utf8 half numbered}
sizes=${DIR_SIZES:-100000 1000000}
largest=$(printf '%s\n' $sizes | sort -n | tail -1)
"$build/bench/bench_settings" "$work/cfg/velk6.dat"
mkdir -p "$work/home"
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
most() { sort -n | tail -1; }

# A name whose alias sorts before every other entry of each shape.
new_file='!new file.txt'
new_alias='!NEWFI~1'

echo "Directories: tavrel's main screen against ls (ms, medians of $runs runs; ratios tavrel / ls)"
row "shape, entries" "tavrel" "ls -1" "ls -1 -f" "/ls -1" "/ls -1 -f" "Ctrl-R" "/ls -1" "peak" "held" \
    "Ctrl-R peak" "held after"
row "----------------------------------------------" "----------" "----------" "----------" "----------" \
    "----------" "----------" "----------" "----------" "----------" "----------" "----------"
for shape in $shapes; do
    dir="$work/files/$shape"
    mkdir -p "$dir"
    made=0
    for size in $sizes; do
        "$build/bench/name_shapes" "$shape" "$largest" "$made" "$size" "$dir"
        made=$size
        t=() r=() l=() f=() peak=() held=() peak_r=() after=()
        for _ in $(seq "$runs"); do
            start=$(cd "$dir" && VELKDATA="$work/cfg" HOME="$work/home" \
                "$build/bench/first_frame" "TAVREL V6.4v" 0 -- "$tavrel")
            t+=("$(echo "$start" | field first_frame_ms)")
            peak+=("$(echo "$start" | field peak_rss_kib)")
            held+=("$(echo "$start" | field rss_kib)")
            rm -f "$dir/$new_file"
            reread=$(cd "$dir" && VELKDATA="$work/cfg" HOME="$work/home" \
                "$build/bench/viewer_end_timer" --touch "$new_file" --step "TAVREL V6.4v" '\x12' \
                --until "$new_alias" -- "$tavrel")
            rm -f "$dir/$new_file"
            r+=("$(echo "$reread" | field shown_ms)")
            peak_r+=("$(echo "$reread" | field peak_rss_kib)")
            after+=("$(echo "$reread" | field rss_kib)")
            l+=("$("$build/bench/command_timer" -C "$dir" -- ls -1 | field ms)")
            f+=("$("$build/bench/command_timer" -C "$dir" -- ls -1 -f | field ms)")
        done
        tm_=$(printf '%s\n' "${t[@]}" | median)
        rm_=$(printf '%s\n' "${r[@]}" | median)
        lm=$(printf '%s\n' "${l[@]}" | median)
        fm=$(printf '%s\n' "${f[@]}" | median)
        row "$shape, $size" "$tm_" "$lm" "$fm" "$(ratio "$tm_" "$lm")" "$(ratio "$tm_" "$fm")" "$rm_" \
            "$(ratio "$rm_" "$lm")" "$(mib "$(printf '%s\n' "${peak[@]}" | most)")" \
            "$(mib "$(printf '%s\n' "${held[@]}" | most)")" \
            "$(mib "$(printf '%s\n' "${peak_r[@]}" | most)")" "$(mib "$(printf '%s\n' "${after[@]}" | most)")"
    done
    rm -rf "$dir"
done
