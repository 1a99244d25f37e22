#!/bin/bash
# Under a file size limit a write past it fails instead of ending the program: a copy of a
# larger file reports the full disk and leaves no partial copy, and the program goes on;
# at a limit of 0 the settings save at exit names the full disk and leaves no temporary file.
source "$(dirname "$0")/lib.sh"

real_bin=$BIN
BIN="$WORK/limited"
printf '#!/bin/bash\nulimit -f 100\nexec %q\n' "$real_bin" > "$BIN"
chmod +x "$BIN"

src="$WORK/src"
dst="$SHORT_WORK/dst" # typed into the 65-character field
mkdir -p "$src" "$dst"
head -c 1200000 /dev/zero | tr '\0' 'x' > "$src/big.txt"
start_program "$src" VELKDATA="$WORK"
wait_for "big.txt"
# Rows: 5 ROOT, 6 .., 7 big.txt
keys Down Down Space
copy_tagged_to "$dst"
wait_for "No room to copy file!"
wait_for "DISK FULL! Save not complete." 20
[ -e "$dst/big.txt" ] && fail "the partial copy was left: $(stat -c %s "$dst/big.txt") bytes"
[ -n "$(ls -A "$dst")" ] && fail "files left in the destination: $(ls -A "$dst")"
pid=$(program_pid) || fail "the program ended"
keys z
wait_gone "DISK FULL! Save not complete."
quit_program
expect_terminal_restored

printf '#!/bin/bash\nulimit -f 0\nexec %q\n' "$real_bin" > "$BIN"
mkdir -p "$WORK/cfg"
rm -f "$WORK/exit" "$WORK/stty"
tm kill-server 2>/dev/null || true
start_program "$src" VELKDATA="$WORK/cfg"
wait_for "big.txt"
keys q
wait_for "Quit Tavrel?"
keys y
wait_for "The disk of the following path is full."
[ -n "$(ls -A "$WORK/cfg")" ] && fail "files left by the save: $(ls -A "$WORK/cfg")"
keys z
[ "$(wait_exit)" = 0 ] || fail "exit status after the failed save"
expect_terminal_restored
pass
