#!/bin/bash
# F9 shows the information screen: the mouse, the kernel's version in the DOS version's
# place, the adapter, colour, and the settings directory; a key closes it. F9 on the main
# help screen shows it too.
source "$(dirname "$0")/lib.sh"

# The settings directory is shown on one row: its path is short.
cfg="$SHORT_WORK/cfg"
mkdir -p "$WORK/i" "$cfg"
start_program "$WORK/i" VELKDATA="$cfg"
wait_for "TAVREL V6.4v"
program_settled
main=$(screen_text)

release=$(uname -r)
major=${release%%.*}
rest=${release#*.}
minor=${rest%%[!0-9]*}
version=$(printf '%2d.%02d' "$major" "$minor")

keys F9
wait_for "I N F O"
expect_row 10 "MOUSE:  yes    DOS VERSION:$version        VIDEO CARD: UNKNOWN"
expect_row 11 "Color"
expect_row 12 "SET VELKDATA=     ( ↓ set up as below: ↓)"
expect_row 13 "$cfg"
screen_row 13 | grep -qF "velk6" && fail "the file name is shown: $(screen_row 13)"
keys z
wait_gone "I N F O"
expect_screen "$main" "the screen under the information window to be restored"

keys F1
wait_for "[H]elp screen"
keys h
wait_for "Use the cursor keys"
keys F9
wait_for "I N F O"
keys z
wait_gone "I N F O"
expect_row 1 "Use the cursor keys"
keys z
wait_gone "Use the cursor keys"
keys Escape
wait_gone "[H]elp screen"

quit_program
pass
