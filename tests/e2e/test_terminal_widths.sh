#!/bin/bash
# Characters take the columns the terminal gives them: in the viewer a narrow emoji
# leaves no stray cell of the screen before behind it, an emoji sequence joined with
# zero-width joiners shows as its emoji side by side (so no terminal joins them into
# fewer columns than the row counts), and wide characters keep their two columns.
source "$(dirname "$0")/lib.sh"

dir="$WORK/w"
mkdir -p "$dir"
{
    printf 'Print \xf0\x9f\x96\xa8 to the printer\n'
    printf 'A\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7B\n'
    printf '\xe6\x97\xa5\xe6\x9c\xac|\xe4\xb7\x80|\n'
} > "$dir/emoji.txt"

start_program "$dir" VELKDATA="$dir"
wait_for "emoji.txt"
# The viewer draws over the main screen's frame.
open_entry "emoji.txt"
wait_for "[V]iew file"
keys v
wait_for "[~Page∙Dn~]"
row_is 0 $'Print \xf0\x9f\x96\xa8 to the printer'
row_is 1 $'A\xf0\x9f\x91\xa8\xf0\x9f\x91\xa9\xf0\x9f\x91\xa7B'
row_is 2 $'\xe6\x97\xa5\xe6\x9c\xac|\xe4\xb7\x80|'
# Each row went to the terminal in the columns the program counts: nothing of the main
# screen's frame, which these rows covered, is left at their ends.
for r in 0 1 2; do
    screen_row "$r" | grep -qE '[═╗╔║]' && fail "row $r keeps cells of the screen before: $(screen_row "$r")"
done
keys Escape
wait_gone "[~Page∙Dn~]"
quit_program
pass
