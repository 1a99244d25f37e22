#!/bin/bash
# A move to a destination typed with an alias ("report dir x" as REPORT~n) sends every
# tagged file to that directory, though each file moved changes the aliases around it.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
mkdir -p "$src/report dir x" "$src/report dir z"
for n in a1 a2 a3; do echo "$n" > "$src/report $n"; done
start_program "$src"
wait_for "ROOT"
# Rows: 5 ROOT, 6 .., 7 and 8 the directories, 9 to 11 the files.
# The information line names the directory under the cursor.
keys Down Down
wait_for "DIRECTORY ║ report dir"
row=8
screen_row 1 | grep -qF "report dir x" && row=7
alias=$(screen_row "$row" | awk '{print $1}')
[[ "$alias" == REPORT~* ]] || fail "no alias on row $row: $(screen_row "$row")"
keys Home Down Down Down Down Space Down Space Down Space
last_tagged() { screen_row 11 | grep -qF "←"; }
poll_until last_tagged || fail "the third file was not tagged"
move_tagged_to "$(typed_path "$src")\\$alias"
wait_gone "REPORT~5" 20
for n in a1 a2 a3; do
    [ "$(cat "$src/report dir x/report $n" 2>/dev/null)" = "$n" ] ||
        fail "report $n is not in report dir x: $(ls "$src/report dir x" "$src/report dir z" "$src")"
done
[ -z "$(ls -A "$src/report dir z")" ] || fail "report dir z got $(ls -A "$src/report dir z")"
quit_program
pass
