#!/bin/bash
# A copy ended by SIGTERM, and one ended by the terminal closing (SIGHUP), leave neither
# a partial file under the destination name nor a temporary file; the source stays. (A
# move within one file system is a rename, which has no partial file to leave.)
source "$(dirname "$0")/lib.sh"

src="$WORK/src"
dst="$WORK/dst"
mkdir -p "$src" "$dst"
truncate -s 3G "$src/big.bin"

# The copy is under way once its temporary file is in the destination.
copy_started() {
    local i
    for i in $(seq 1 200); do
        [ -n "$(ls -A "$dst")" ] && return 0
        sleep 0.05
    done
    fail "the copy never started"
}

for ending in TERM HUP; do
    start_program "$src"
    wait_for "big.bin"
    keys Down Down Space
    sleep 0.2
    copy_tagged_to "$dst"
    copy_started
    if [ "$ending" = TERM ]; then
        kill -TERM "$(program_pid)"
    else
        tm kill-server
    fi
    for i in $(seq 1 100); do
        [ -z "$(ls -A "$dst")" ] && break
        sleep 0.05
    done
    [ -z "$(ls -A "$dst")" ] || fail "SIG$ending left $(ls -A "$dst") in the destination"
    [ -e "$src/big.bin" ] || fail "SIG$ending: the source of the copy is gone"
    tm kill-server 2>/dev/null || true
done
pass
