#!/bin/bash
# Printing UTF-8, side by side in one run: a generated 100 MB UTF-8 text in which about
# one letter in ten is a multi-byte character (accents, box lines, the euro, Greek and
# Cyrillic), header and line numbers on:
#   pr -n -h x -l 66 FILE > /dev/null          GNU pr (it counts bytes)
#   paps on the first 1 MB of it               renders UTF-8 correctly
#   the real program: R (redirect) of the file into /dev/null and into a new file
# and the program's peak resident memory while it redirects.
set -euo pipefail

. "$(dirname "$0")/lib.sh"
bench_start utf8

text="$work/files/utf8.txt"
# The shape of the ASCII benchmark's text (lines of 4 to 13 words of 1 to 9 letters, now
# and then a tab or an empty line), about one character in ten a multi-byte one.
perl -CO -e '
    srand(7);
    my @multi = split //, "éèüößçñ─│┌┐└┘┼€ζωήЖук";
    my @plain = ("a" .. "z");
    my $block = "";
    while (length($block) < 1 << 20) {
        my $line = "";
        for (1 .. 4 + int(rand(10))) {
            $line .= join "", map { rand() < 0.065 ? $multi[rand @multi] : $plain[rand @plain] } 1 .. 1 + int(rand(9));
            $line .= rand() < 1 / 23 ? "\t" : " ";
        }
        $block .= $line . "\n";
        $block .= "\n" if rand() < 1 / 17;
    }
    print $block x $ARGV[0];' "${SIZE_MB:-100}" > "$text"
bytes=$(stat -c %s "$text")
cat "$text" > /dev/null
head -c 1048576 "$text" | sed '$d' > "$work/one_mb.txt"
one_mb=$(stat -c %s "$work/one_mb.txt")

bench_settings_header_and_numbers

echo "Printing UTF-8: $(awk -v b="$bytes" 'BEGIN {printf "%.0f", b / 1048576}') MB of text," \
    "$(perl -CI -ne '$c += length; $m += () = /[^\x00-\x7f]/g; END {printf "%.1f", 100 * $m / $c}' "$work/one_mb.txt") % multi-byte characters, header and line numbers on"
row "run" "seconds" "MB/s"
row "----------------------------------------------" "----------" "----------"

s=$(timed pr -n -h x -l 66 "$text")
pr_s=$s
row "pr -n -h x -l 66" "$s" "$(mbps "$bytes" "$s")"
paps_rate=""
if command -v paps > /dev/null; then
    s=$(timed paps "$work/one_mb.txt")
    paps_rate=$(mbps "$one_mb" "$s")
    row "paps (1 MB)" "$s" "$paps_rate"
fi

peak=""
for target in "$work/out.txt" /dev/null; do
    t=()
    for _ in $(seq "$runs"); do
        rm -f "$work/out.txt"
        result=$(program_redirect utf8.txt "$target")
        t+=("$(echo "$result" | awk '{print $1}')")
        peak=$(echo "$result" | awk '{print $2}')
    done
    s=$(printf '%s\n' "${t[@]}" | median)
    [ "$target" = /dev/null ] && name="tavrel: R into /dev/null" || name="tavrel: R into a new file"
    row "$name" "$s" "$(mbps "$bytes" "$s")"
    [ "$target" = /dev/null ] && null_s=$s
done
rm -f "$work/out.txt"
echo
echo "tavrel (R into /dev/null) against pr: $(awk -v a="$pr_s" -v b="$null_s" 'BEGIN {printf "%.1f", a / b}')x"
[ -n "$paps_rate" ] && echo "tavrel against paps: $(awk -v r="$paps_rate" -v b="$bytes" -v s="$null_s" 'BEGIN {printf "%.0f", b / 1048576 / s / r}')x"
echo "peak resident memory while redirecting: $peak KiB"
