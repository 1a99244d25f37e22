#!/bin/bash
# The PDF page is the printed page. A 200-line file in print mode 1 on 59-line pages
# without a perforation skip (the laser model's): the page count shows 4 pages, and R
# into lines.pdf writes 4 pages, each line of the text on one of them. With compress on
# (132 columns) and no printer codes, R into wide.pdf prints every 132-column line whole,
# and every glyph lies at least 6 mm inside the paper's edges. Words whose letters carry
# combining marks read back whole from zmarks.pdf; the Japanese and Hebrew of zscripts.txt
# read back from zscripts.pdf, drawn by another installed face than the monospaced one.
# Each document is titled with its file's name.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

command -v pdfinfo >/dev/null || fail "pdfinfo is not installed (poppler-utils)"

dir="$WORK/files"
mkdir -p "$dir"
seq 1 200 | sed 's/^/line /' > "$dir/lines.txt"
wide=$(printf '%s' {1..9}0123456789 | head -c 132)
for i in 1 2 3; do echo "$wide"; done > "$dir/wide.txt"
printf 'Cafe\xcc\x81 cre\xcc\x80me\n' > "$dir/zmarks.txt"
printf '日本語の文\nabc שלום def\n' > "$dir/zscripts.txt"
# Header off, mode 1; page length 59, skip 0, 59 printed lines.
make_settings "$WORK/conf" "$OFF_HEADER_OFF=1" "$OFF_PRINT_MODE=1" 207=59,0,0,0,59,0


start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "lines.txt"
cursor_to "$(file_row 0)"
keys M-p
wait_until 10 "mode 1 to count 4 pages" row_matches 19 "^║ +1 +║ +4 page\(s\)\. "
keys Space
wait_gone "In print mode"
program_settled
redirect 0 lines.pdf
wait_for "lines.pdf"
pages=$(pdfinfo "$dir/lines.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 4 ] || fail "lines.pdf has $pages pages, not the 4 counted"
pdfinfo "$dir/lines.pdf" | grep -qx "Title: *lines.txt" ||
    fail "lines.pdf is not titled lines.txt: $(pdfinfo "$dir/lines.pdf" | grep Title)"
for n in 1 58 59 117 118 176 177 200; do
    pdftotext "$dir/lines.pdf" - | tr -d "\f" | grep -qx "line $n" || fail "line $n is missing from lines.pdf"
done
quit_program
end_session

make_settings "$WORK/wide-conf" 188=1
start_program "$dir" "VELKDATA=$WORK/wide-conf"
wait_for "wide.txt"
redirect 2 wide.pdf
wait_for "wide.pdf"
[ "$(pdftotext "$dir/wide.pdf" - | grep -cx "$wide")" = 3 ] ||
    fail "the 132-column lines were cut: $(pdftotext "$dir/wide.pdf" - | head -3)"
pdftotext -bbox "$dir/wide.pdf" - | perl -ne '
    BEGIN { $m = 6 * 72 / 25.4 }
    ($w, $h) = ($1, $2) if /<page width="([\d.]+)" height="([\d.]+)"/;
    next unless /xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)"/;
    $out++ if $1 < $m - 0.05 || $2 < $m - 0.05 || $3 > $w - $m + 0.05 || $4 > $h - $m + 0.05;
    END { exit($out ? 1 : 0) }' || fail "a glyph of wide.pdf lies in the paper's margin"
redirect 4 zmarks.pdf
wait_for "zmarks.pdf"
pdftotext "$dir/zmarks.pdf" - | grep -qx "$(printf 'Cafe\xcc\x81 cre\xcc\x80me')" ||
    fail "the marked words read back as: $(pdftotext "$dir/zmarks.pdf" - | od -c | head -3)"
if [ -n "$(fc-list ':charset=65e5:fontformat=TrueType' file)" ] &&
    [ -n "$(fc-list ':charset=5e9:fontformat=TrueType' file)" ]; then
    redirect 6 zscripts.pdf
    wait_for "zscripts.pdf"
    # The Hebrew stands in the order of the text, as a printer prints it; pdftotext takes
    # that for the reading order and turns it round (and the blanks beside it).
    text=$(pdftotext "$dir/zscripts.pdf" - | perl -CS -pe 's/[\f\x{202B}\x{202C} ]//g')
    [ "$text" = "$(printf '日本語の文\nabcםולשdef')" ] || fail "zscripts.pdf reads: $text"
    [ "$(pdffonts "$dir/zscripts.pdf" | tail -n +3 | wc -l)" -ge 2 ] ||
        fail "zscripts.pdf has no face besides the monospaced one: $(pdffonts "$dir/zscripts.pdf")"
else
    echo "no installed TrueType face has Japanese and Hebrew: zscripts.pdf is not tried"
fi
quit_program
pass
