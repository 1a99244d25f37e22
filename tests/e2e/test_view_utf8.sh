#!/bin/bash
# A UTF-8 file in the viewer: every character in its own cell (accents, a box, the euro,
# Greek, Cyrillic, a wide pair and a combining mark), tabs counted in columns, a bad byte
# read as one substitute; U reads the same file as code page 437 bytes, and the choice
# is there again after a restart.
source "$(dirname "$0")/lib.sh"

# The colours the status line's encoding label is drawn in, as the terminal received them.
label_style() {
    tm capture-pane -e -p -t main | sed -n 25p |
        perl -ne 'print "$1\n" if /((?:\e\[[0-9;]*m)+)(?:UTF-8|CP437)/'
}

dir="$WORK/u"
mkdir -p "$dir"
{
    printf 'Caf\xc3\xa9 cr\xc3\xa8me\n'
    printf 'Gr\xc3\xbc\xc3\x9fe aus K\xc3\xb6ln\n'
    printf '\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 \xe2\x82\xac \xce\xb6 \xd0\x96\n'
    printf '\xc3\xa9\xc3\xa9\tx\n'
    printf '\xe6\x97\xa5\xe6\x9c\xac|\n'
    printf 'e\xcc\x81|\n'
} > "$dir/utf8.txt"

start_program "$dir" VELKDATA="$dir"
wait_for "utf8.txt"
# Rows: 5 ROOT, 6 .., 7 utf8.txt
keys Down Down
wait_for "FILE SIZE:"
keys v
wait_for "[V]iew file"
keys v
wait_for "[~Page∙Dn~]"
row_is 0 "Café crème"
row_is 1 "Grüße aus Köln"
row_is 2 "┌─┐ € ζ Ж"
row_is 3 "éé      x"
row_is 4 "日本|"
row_is 5 $'e\xcc\x81|'
expect_row 24 " utf8.txt     UTF-8[~Esc~~]"
found_style=$(label_style)

# ? lists the viewer's keys, U among them.
keys '?'
wait_for "VIEWER-KEYS"
shows "[U]    Read as: automatic → CP437 → UTF-8" || fail "U is not among the viewer's keys"
keys x
wait_gone "VIEWER-KEYS"
row_is 0 "Café crème"

# U chooses code page 437, then UTF-8, then automatic again; a choice stands out from what
# was found.
keys u
row_is 0 "Caf├⌐ cr├¿me"
row_is 2 "ΓöîΓöÇΓöÉ Γé¼ ╬╢ ╨û"
expect_row 24 " utf8.txt     CP437[~Esc~~]"
chosen_style=$(label_style)
[ "$chosen_style" != "$found_style" ] || fail "the chosen encoding looks as the one found"
keys u
row_is 0 "Café crème"
expect_row 24 " utf8.txt     UTF-8[~Esc~~]"
[ "$(label_style)" = "$chosen_style" ] || fail "UTF-8 chosen does not look chosen"
keys u
expect_row 24 " utf8.txt     UTF-8[~Esc~~]"
[ "$(label_style)" = "$found_style" ] || fail "automatic again looks chosen"
keys u
expect_row 24 " utf8.txt     CP437[~Esc~~]"

# The choice (code page 437) is saved at exit and read again at the next start.
keys Escape
wait_gone "[~Page∙Dn~]"
quit_program
tm kill-server
start_program "$dir" VELKDATA="$dir"
wait_for "utf8.txt"
keys Down Down
wait_for "FILE SIZE:"
keys v
wait_for "[V]iew file"
keys v
wait_for "[~Page∙Dn~]"
row_is 0 "Caf├⌐ cr├¿me"
expect_row 24 " utf8.txt     CP437[~Esc~~]"
keys u
row_is 0 "Café crème"
expect_row 24 " utf8.txt     UTF-8[~Esc~~]"
pass
