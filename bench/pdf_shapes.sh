#!/bin/bash
# PDF output of texts of every shape, side by side in one run: tavrel (R of the file into a
# new .pdf through the real program) against CUPS's texttopdf on the same file (its output
# written to a file too), run alternately; medians of RUNS runs in seconds, and the peak resident memory of each (the
# largest of the runs).
#
#   bench/pdf_shapes.sh      (BUILD, RUNS and PDF_SHAPES in the environment)
#
# Shapes: ascii (10 MB of lines of words), cjk (20 MB of Japanese lines), combining (20 MB
# of lines with combining accents), empty (10 MB of empty lines), formfeed ("x" and a
# form feed 5,000,000 times: as many pages). The settings are the built-in ones, which
# print the text alone as texttopdf does; "+numbers" after a shape turns the page header
# and line numbers on.
set -euo pipefail

. "$(dirname "$0")/lib.sh"
bench_start pdfshapes
shapes=${PDF_SHAPES:-ascii+numbers ascii cjk combining empty formfeed empty+numbers formfeed+numbers}
texttopdf=/usr/lib/cups/filter/texttopdf
[ -x "$texttopdf" ] || { echo "texttopdf (cups-filters) is not installed" >&2; exit 2; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

# repeat_to BYTES LINE: the line (perl's escapes allowed) repeated up to about BYTES of UTF-8.
repeat_to() {
    perl -e 'use utf8; binmode STDOUT, ":utf8"; my $l = eval "\"$ARGV[1]\\n\"";
             utf8::encode(my $b = $l); print $l x int($ARGV[0] / length $b)' "$1" "$2"
}

make_text() {
    case $1 in
    ascii)
        "$build/bench/formatter_bench" --write-text "$work/big100.txt"
        head -c 10000000 "$work/big100.txt"
        rm -f "$work/big100.txt"
        ;;
    cjk) repeat_to 20e6 '日本語の文章を印刷する試験です。漢字と仮名が並びます' ;;
    combining) repeat_to 20e6 'cafe\x{301} na\x{308}ive re\x{301}sume\x{301} Ame\x{301}lie c\x{327}a va' ;;
    empty) head -c 10000000 /dev/zero | tr '\0' '\n' ;;
    formfeed) perl -e 'print "x\f" x 5000000' ;;
    esac
}

echo "PDF output of every shape: tavrel (R into a .pdf) against texttopdf (s, medians of $runs runs)"
row "shape" "MB" "tavrel" "texttopdf" "faster" "tavrel MiB" "ttopdf MiB" "pages"
row "----------------------------------------------" "----------" "----------" "----------" \
    "----------" "----------" "----------" "----------"
for entry in $shapes; do
    shape=${entry%+numbers}
    if [ "$shape" = "$entry" ]; then
        "$build/bench/bench_settings" "$work/cfg/velk6.dat"
        cp "$work/cfg/velk6.dat" "$work/cfg/velk6.mon"
    else
        bench_settings_header_and_numbers
    fi
    rm -f "$work/files/"*
    # An 8.3 name, which the list shows as it is.
    name=${shape:0:8}.txt
    text="$work/files/$name"
    make_text "$shape" > "$text"
    t=() p=() tt=() tp=()
    for _ in $(seq "$runs"); do
        rm -f "$work/out.pdf"
        result=$(program_redirect "$name" "$work/out.pdf")
        t+=("$(echo "$result" | awk '{print $1}')")
        p+=("$(echo "$result" | awk '{print $2}')")
        rm -f "$work/peer.pdf"
        peer=$("$build/bench/command_timer" -o "$work/peer.pdf" -- "$texttopdf" 1 bench bench 1 "" "$text")
        tt+=("$(awk -v ms="$(echo "$peer" | field ms)" 'BEGIN {printf "%.3f", ms / 1000}')")
        tp+=("$(echo "$peer" | field peak_rss_kib)")
    done
    ts=$(printf '%s\n' "${t[@]}" | median)
    tts=$(printf '%s\n' "${tt[@]}" | median)
    pages=$(pdfinfo "$work/out.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
    row "$entry" "$(awk -v b="$(stat -c %s "$text")" 'BEGIN {printf "%.1f", b / 1e6}')" "$ts" "$tts" \
        "$(awk -v a="$tts" -v b="$ts" 'BEGIN {printf "%.2f", a / b}')" \
        "$(mib "$(printf '%s\n' "${p[@]}" | sort -n | tail -1)")" \
        "$(mib "$(printf '%s\n' "${tp[@]}" | sort -n | tail -1)")" "${pages:-?}"
done
