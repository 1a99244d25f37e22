#!/bin/bash
# Where the settings go: without VELKDATA into the user's configuration directory
# ($XDG_CONFIG_HOME/tavrel, else ~/.config/tavrel), made for the user alone when they are
# first saved, and read from there at the next start, wherever that is; a settings file
# already in the start directory is read and saved there instead; a VELKDATA directory
# that is missing is made. The information screen names the directory.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/start" "$WORK/other" "$SHORT_WORK/home"
echo x > "$WORK/start/file.txt"

# run_setting_mode DIR MODE [ENV=VALUE...]: starts in DIR, expects the print mode shown,
# sets print mode 2 and quits.
run_setting_mode() {
    local dir=$1 mode=$2
    shift 2
    rm -f "$WORK/exit"
    tm kill-server 2>/dev/null || true
    start_program "$dir" "$@"
    wait_for "TAVREL V6.4v"
    expect_row 24 "Pmode: $mode"
    keys 2
    expect_row 24 "Pmode: 2"
    quit_program
}
# made_for_user DIR: a directory with mode 700.
made_for_user() {
    [ -d "$1" ] || fail "$1 was not made"
    [ "$(stat -c %a "$1")" = 700 ] || fail "$1 has mode $(stat -c %a "$1")"
}

# No VELKDATA, no XDG_CONFIG_HOME (empty counts as not set): ~/.config/tavrel.
home=$SHORT_WORK/home
run_setting_mode "$WORK/start" 0 "HOME=$home" "XDG_CONFIG_HOME="
[ -s "$home/.config/tavrel/velk6.dat" ] || fail "the settings are not in ~/.config/tavrel"
made_for_user "$home/.config"
made_for_user "$home/.config/tavrel"
[ -e "$WORK/start/velk6.dat" ] && fail "the settings were saved in the start directory"
# Read from there, started elsewhere; F9 names the directory.
tm kill-server
start_program "$WORK/other" "HOME=$home" "XDG_CONFIG_HOME="
wait_for "TAVREL V6.4v"
expect_row 24 "Pmode: 2"
keys F9
wait_for "I N F O"
expect_row 13 "$home/.config/tavrel"
keys z
wait_gone "I N F O"
quit_program

# XDG_CONFIG_HOME names the configuration directory.
run_setting_mode "$WORK/start" 0 "HOME=$home" "XDG_CONFIG_HOME=$WORK/xdg"
[ -s "$WORK/xdg/tavrel/velk6.dat" ] || fail "the settings are not in \$XDG_CONFIG_HOME/tavrel"
made_for_user "$WORK/xdg/tavrel"

# A settings file in the start directory (print mode 3) is read and saved there.
mkdir -p "$WORK/old"
echo x > "$WORK/old/file.txt"
perl -e 'print "\x07\x31\x1F\x6E\x09\x01\x03"' > "$WORK/old/velk6.dat"
run_setting_mode "$WORK/old" 3 "HOME=$home" "XDG_CONFIG_HOME=$WORK/xdg2"
[ "$(stat -c %s "$WORK/old/velk6.dat")" = 362 ] || fail "the start directory's file was not saved"
[ "$(od -An -tu1 -j6 -N1 "$WORK/old/velk6.dat" | tr -d ' ')" = 2 ] || fail "the start directory's file holds the old print mode"
[ -e "$WORK/xdg2" ] && fail "the configuration directory was made though the start directory holds the settings"

# A VELKDATA directory that does not exist is made.
run_setting_mode "$WORK/start" 0 "VELKDATA=$WORK/new/cfg"
[ -s "$WORK/new/cfg/velk6.dat" ] || fail "the VELKDATA directory was not made"
made_for_user "$WORK/new/cfg"
pass
