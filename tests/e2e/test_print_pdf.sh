#!/bin/bash
# PDF pages. Two tagged files, one with two copies, printed from page 2 to page 3
# through LPT1 mapped to a private CUPS queue with a PostScript driver on a file: device:
# the device file is PostScript whose pages hold exactly those pages of the text. The
# same files through a raw queue still arrive as the formatted bytes, and as PDF when
# TAVREL_LPT1_FORMAT says so. R into report.pdf
# writes a PDF of the pages, a UTF-8 file's with its own characters; without a usable font the print error window says so and
# no report.pdf is left.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

for tool in ps2pdf pdftotext pdfinfo; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (ghostscript, poppler-utils)"
done

cups_start_with_queue rawq
out="$WORK/out"
mkdir -p "$out"
chmod 777 "$out"
touch "$out/ps.out"
chmod a+rw "$out/ps.out"
# Poppler's PostScript keeps the fonts' text (ghostscript's, for this level 2 printer, draws
# the glyphs as shapes that no tool reads back).
lpadmin -p psq -E -v "file://$out/ps.out" -m drv:///sample.drv/generic.ppd \
    -o pdftops-renderer-default=pdftops 2>/dev/null || fail "lpadmin could not add the PostScript queue"

dir="$WORK/files"
mkdir -p "$dir"
printf 'a page 1\fa page 2\n\xda\xc4\xbf box\fa page 3\fa page 4\n' > "$dir/a.txt"
printf 'b page 1\fb page 2\fb page 3\n' > "$dir/b.txt"
printf 'Gr\xc3\xbc\xc3\x9fe aus K\xc3\xb6ln \xe2\x82\xac 5 \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\n' > "$dir/c.txt"
make_settings "$WORK/conf"

# print_range QUEUE [ENV=VALUE...]: a.txt twice and b.txt, pages 2 to 3, through LPT1
# mapped to QUEUE.
print_range() {
    local queue=$1
    shift
    start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=$queue" "CUPS_SERVER=$CUPS_SERVER" "$@"
    wait_for "b.txt"
    tag_two_copies_and_next
    keys C-p
    # The range is asked for each file printed: a.txt (for both its copies), then b.txt.
    local file
    for file in a.txt b.txt; do
        wait_for "Start at page:"
        keys 2 Enter
        wait_for "Last page"
        keys 3 Enter
        wait_gone "Last page"
    done
    wait_gone "Printing."
    program_settled
    shows "Start at page:" && fail "the page range was asked more than twice"
    wait_queue_idle
    quit_program
    end_session
}

print_range psq
head -c 4 "$out/ps.out" | grep -q '%!' || fail "the PostScript queue did not get PostScript: $(head -c 40 "$out/ps.out" | od -c | head -3)"
ps2pdf "$out/ps.out" "$WORK/back.pdf" || fail "ps2pdf could not read the device file"
pages=$(pdfinfo "$WORK/back.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 6 ] || fail "the printer got $pages pages, not 6"
# The pages are on the queue's default paper (Letter for this driver).
pdfinfo "$WORK/back.pdf" | grep -q "Page size: *612 x 792" ||
    fail "not on the queue's paper: $(pdfinfo "$WORK/back.pdf" | grep 'Page size')"
text=$(pdftotext -layout "$WORK/back.pdf" - | tr -s ' \n' ' ')
# The box characters come from a font without text names in PostScript: they print, but
# only the letters read back (report.pdf below reads back with them).
want=$(printf 'a page 2 box \fa page 3 \fa page 2 box \fa page 3 \fb page 2 \fb page 3 \f' | tr -s ' \n' ' ')
[ "$text" = "$want" ] || fail "the pages read: $(printf '%q' "$text"), not $(printf '%q' "$want")"

# The raw queue: today's bytes, code page 437 and form feeds as they are.
print_range rawq
captures=$(wait_captures 1)
for copy in 1 2; do printf '\r\na page 2\r\n\xda\xc4\xbf box\f\r\na page 3\f\r\n\r'; done > "$WORK/raw.expected"
printf '\r\nb page 2\f\r\nb page 3\r\n\r\f' >> "$WORK/raw.expected"
cmp -s "$captures" "$WORK/raw.expected" ||
    fail "the raw queue got: $(od -c "$captures" | head -20)"

# TAVREL_LPT1_FORMAT=pdf: the raw queue gets the pages as a PDF document of six pages.
print_range rawq TAVREL_LPT1_FORMAT=pdf
captures=$(wait_captures 2)
pdf=$(echo "$captures" | tail -1)
head -c 5 "$pdf" | grep -q '%PDF-' || fail "TAVREL_LPT1_FORMAT=pdf sent: $(head -c 40 "$pdf" | od -c | head -3)"
[ "$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')" = 6 ] || fail "the forced PDF has not 6 pages"

# R into report.pdf: a PDF with the pages of a.txt.
redirect() {
    cursor_to "$(file_row 0)"
    keys r
    wait_for "Enter Filename to Redirect"
    keys -l "$1"
    keys Enter
}
start_program "$dir" "VELKDATA=$WORK/conf"
wait_for "b.txt"
redirect report.pdf
wait_gone "Enter Filename to Redirect"
wait_for "report.pdf"
pages=$(pdfinfo "$dir/report.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 4 ] || fail "report.pdf has $pages pages, not 4"
text=$(pdftotext -layout "$dir/report.pdf" - | tr -s ' \n' ' ')
want=$(printf 'a page 1 \fa page 2 ┌─┐ box \fa page 3 \fa page 4 \f' | tr -s ' \n' ' ')
[ "$text" = "$want" ] || fail "report.pdf reads: $(printf '%q' "$text")"
# A UTF-8 file into a .pdf: its own characters, not code page 437's reading of its bytes.
cursor_to "$(file_row 2)"
keys r
wait_for "Enter Filename to Redirect"
keys -l utf8.pdf
keys Enter
wait_gone "Enter Filename to Redirect"
wait_for "utf8.pdf"
text=$(pdftotext -layout "$dir/utf8.pdf" - | tr -s ' \n' ' ')
[ "$text" = "$(printf 'Grüße aus Köln € 5 ┌─┐ \f')" ] || fail "utf8.pdf reads: $(printf '%q' "$text")"
quit_program
end_session

# No font: the print error window, and nothing under the name.
printf '<?xml version="1.0"?><fontconfig><cachedir>%s</cachedir></fontconfig>\n' "$WORK/fc-cache" > "$WORK/no-fonts.conf"
start_program "$dir" "VELKDATA=$WORK/conf" "FONTCONFIG_FILE=$WORK/no-fonts.conf"
wait_for "b.txt"
redirect nofont.pdf
wait_for "Print Error!  [C]ontinue    [Esc]"
keys Escape
wait_gone "Print Error!"
program_settled
[ ! -e "$dir/nofont.pdf" ] || fail "a failed document was left as nofont.pdf"
ls -a "$dir" | grep -q 'nofont' && fail "a temporary file was left: $(ls -a "$dir")"
quit_program
pass
