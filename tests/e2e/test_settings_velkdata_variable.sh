#!/bin/bash
# The settings directory is the value of the variable VELKDATA itself, wherever the
# letters VELKDATA stand elsewhere in the environment: started in a directory named
# VELKDATA (PWD, ahead of VELKDATA in the environment, ends in those letters), the program
# reads the settings from VELKDATA's directory and saves them there.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

conf="$WORK/conf"
# The page header on, which the status line shows.
make_settings "$conf" "$OFF_HEADER_OFF=0"
start_dir="$WORK/home/VELKDATA"
mkdir -p "$start_dir"
before=$(stat -c %i "$conf/velk6.dat")

cat > "$WORK/clean-env" <<EOF
#!/bin/sh
exec env -i TERM="\$TERM" LANG=C.UTF-8 PWD=$(printf '%q' "$start_dir") VELKDATA=$(printf '%q' "$conf") $(printf '%q' "$BIN")
EOF
chmod 755 "$WORK/clean-env"
BIN="$WORK/clean-env"

start_program "$start_dir"
wait_for "TAVREL V6.4v"
wait_for "Header: ON"
keys q
wait_for "Quit Tavrel?"
keys y
[ "$(wait_exit)" = 0 ] || fail "exit status"
shows "Your SET VELKDATA=" && fail "the settings could not be saved"
[ "$(stat -c %i "$conf/velk6.dat")" != "$before" ] || fail "the settings were not saved in VELKDATA"
[ -z "$(ls -A "$start_dir")" ] || fail "files left in the start directory: $(ls -A "$start_dir")"
pass
