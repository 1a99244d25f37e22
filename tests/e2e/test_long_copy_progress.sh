#!/bin/bash
# A copy shows its progress line while it runs, and Esc typed during a copy run of several
# files stops the run and opens nothing afterwards. The file being copied is a FIFO whose
# writer sends nothing until the test lets it (it was a file when the list was read), so
# the copy waits at a point the test controls, on any machine.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$SHORT_WORK/dst" # typed into the 65-character field
mkdir -p "$src" "$dst"
echo placeholder > "$src/big.bin"
start_program "$src"
wait_for "big.bin"
# Rows: 5 ROOT, 6 .., 7 big.bin
keys Down Down Space
expect_tagged "big.bin"
fifo_source "$src/big.bin" "all of the text"
copy_tagged_to "$dst"
wait_for "Copying to:"
# Under way: in a temporary file, not yet under its name.
[ -n "$(ls -A "$dst")" ] && [ ! -e "$dst/big.bin" ] || fail "the copy is not under way: $(ls -A "$dst")"
fifo_release "$src/big.bin"
wait_until 10 "the copy of big.bin" test -e "$dst/big.bin"
wait_gone "Copying to:"
[ "$(cat "$dst/big.bin")" = "all of the text" ] || fail "the copy holds: $(od -c "$dst/big.bin" | head)"
rm -f "$dst/big.bin" "$src/big.bin"

# Esc while the first of three tagged files is copied: the run stops there, and the Esc
# opens nothing once the run is over.
for name in a b c; do echo "$name" > "$src/$name.bin"; done
program_settled
keys C-r
wait_for "c.bin"
# Rows: 5 ROOT, 6 .., 7 a.bin, 8 b.bin, 9 c.bin
keys Home Down Down Space Down Space Down Space
for name in a.bin b.bin c.bin; do expect_tagged "$name"; done
fifo_source "$src/a.bin" "a"
copy_tagged_to "$dst"
wait_for "Copying to:"
keys Escape
wait_gone "Copying to:"
program_settled
shows "Quit Tavrel?" && fail "the Esc of the copy run opened the quit menu"
[ -z "$(ls -A "$dst")" ] || fail "the copy run left or went on after Esc: $(ls -A "$dst")"
quit_program
pass
