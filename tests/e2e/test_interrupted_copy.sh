#!/bin/bash
# A copy ended by SIGTERM, and one ended by the terminal closing (SIGHUP), leave neither
# a partial file under the destination name nor a temporary file; the source stays. (A
# move within one file system is a rename, which has no partial file to leave.) The file
# copied is a FIFO whose writer sends nothing (it was a file when the list was read): the
# copy is under way when the signal comes, on any machine.
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$SHORT_WORK/dst" # typed into the 65-character field
mkdir -p "$src" "$dst"

destination_empty() { [ -z "$(ls -A "$dst")" ]; }

for ending in TERM HUP; do
    rm -f "$src/big.bin"
    echo placeholder > "$src/big.bin"
    start_program "$src"
    wait_for "big.bin"
    keys Down Down Space
    expect_tagged "big.bin"
    fifo_source "$src/big.bin" "never sent"
    copy_tagged_to "$dst"
    wait_for "Copying to:"
    [ -n "$(ls -A "$dst")" ] || fail "the copy is not under way"
    if [ "$ending" = TERM ]; then
        kill -TERM "$(program_pid)"
    else
        tm kill-server
    fi
    wait_until 10 "SIG$ending to clear the destination" destination_empty
    [ -e "$src/big.bin" ] || fail "SIG$ending: the source of the copy is gone"
    tm kill-server 2>/dev/null || true
    rm -f "$WORK/exit"
done
pass
