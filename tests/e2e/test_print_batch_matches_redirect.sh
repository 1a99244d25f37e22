#!/bin/bash
# tavrel --print -o FILE writes byte for byte what the screen's redirect (R) writes for
# the same file under the same saved settings, over several settings and a code page 437
# and a UTF-8 file, and as a PDF document; the header's printing date, which moves with
# the clock, is left free.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
# Code page 437 text: a tab, box characters (C4h, B3h), a line past the right margin,
# a form feed and blank lines.
perl -e 'print "left\tright\n", "\xC4\xC4\xB3 box\n", join(" ", ("word") x 30), "\n\n\n\fnext page\n"' \
    > "$dir/a.txt"
printf 'héllo wörld\n\tdéjà vu — “quoted”\n日本語のテキスト\n' > "$dir/u.txt"


# settings case | file row | settings bytes
while IFS="|" read -r setting row bytes; do
    # shellcheck disable=SC2086
    make_settings "$WORK/conf-$setting" $bytes
    file=$([ "$row" = 0 ] && echo a.txt || echo u.txt)
    rm -f "$dir/screen.txt" "$dir/batch.txt"
    start_program "$dir" "VELKDATA=$WORK/conf-$setting"
    wait_for "u.txt"
    redirect "$row" screen.txt
    wait_until 10 "the redirect into screen.txt" test -s "$dir/screen.txt"
    quit_program
    end_session
    (cd "$dir" && VELKDATA="$WORK/conf-$setting" "$BIN" --print -o batch.txt "$file") ||
        fail "$setting: --print failed"
    masked_dates "$dir/screen.txt" | md5sum >> "$WORK/sums"
    cmp -s <(masked_dates "$dir/screen.txt") <(masked_dates "$dir/batch.txt") ||
        fail "$setting: the batch print differs from the redirect: $(cmp "$dir/screen.txt" "$dir/batch.txt"; od -c "$dir/batch.txt" | head -20)"
done <<'CASES'
plain|0|
header-numbers|0|5=0 191=1
header-utf8|1|5=0
margins-box|0|5=0 93=1 298=4,0 300=40,0 312=1
codes-kept|0|5=0 312=0 96=27,64,255 173=27,69,255
mode-2-utf8|1|6=2 191=1 307=1
CASES
# Every case printed differently: its settings were the ones read.
[ "$(sort -u "$WORK/sums" | wc -l)" = 6 ] || fail "some settings cases printed alike"

# A .pdf name: the same PDF document, byte for byte (no header, so no printing date).
rm -f "$dir/screen.txt" "$dir/batch.txt"
start_program "$dir" "VELKDATA=$WORK/conf-mode-2-utf8"
wait_for "u.txt"
redirect 1 screen.pdf
wait_until 10 "the redirect into screen.pdf" test -s "$dir/screen.pdf"
quit_program
end_session
(cd "$dir" && VELKDATA="$WORK/conf-mode-2-utf8" "$BIN" --print -o batch.pdf u.txt) ||
    fail "--print into a .pdf failed"
[ "$(head -c 5 "$dir/batch.pdf")" = "%PDF-" ] || fail "batch.pdf is not a PDF document"
cmp "$dir/screen.pdf" "$dir/batch.pdf" || fail "the batch PDF differs from the redirect's"
pass
