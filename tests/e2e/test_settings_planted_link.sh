#!/bin/bash
# Two users share a sticky, world-writable directory. One plants velk6.dat there as a
# symbolic link to a file of the other, before the other starts the program there or
# while it runs; quitting the program never writes through the link: the victim's file
# stays byte for byte as it was, and the settings error window names the path.
source "$(dirname "$0")/lib.sh"

if [ "$(id -u)" != 0 ]; then
    echo "SKIP: only root can make the two users this scenario needs"
    pass
    exit 0
fi

victim=tavrel-v$$
planter=tavrel-p$$
# make_user NAME: useradd, tried again while another process holds the user database.
make_user() {
    local i
    for i in $(seq 1 50); do
        useradd --no-create-home --user-group --shell /usr/sbin/nologin "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "could not make the user $1"
}
remove_users() {
    userdel "$victim" 2>/dev/null || true
    userdel "$planter" 2>/dev/null || true
}
trap 'remove_users; cleanup' EXIT
make_user "$victim"
make_user "$planter"
as() {
    local user=$1
    shift
    setpriv --reuid="$user" --regid="$user" --clear-groups -- "$@"
}

chmod 755 "$WORK"
shared="$WORK/shared"
mkdir -m 1777 "$shared"
home="$WORK/home"
mkdir -m 755 "$home"
chown "$victim:$victim" "$home"
for i in $(seq 1 90); do echo "alias l$i='ls -l'  # line $i of the shell setup"; done > "$home/bashrc"
chown "$victim:$victim" "$home/bashrc"
cp "$home/bashrc" "$WORK/bashrc.before"
[ "$(stat -c %s "$WORK/bashrc.before")" -gt 362 ] || fail "the victim's file is too small to tell"

# The program runs as the victim, without VELKDATA: the settings file is the start
# directory's velk6.dat, which is there at start.
cat > "$WORK/as-victim" <<EOF
#!/bin/sh
exec setpriv --reuid=$victim --regid=$victim --clear-groups -- env -u VELKDATA $(printf '%q' "$BIN")
EOF
chmod 755 "$WORK/as-victim"
BIN="$WORK/as-victim"

# run_and_quit [ACTION]: starts the program in the shared directory, runs ACTION while it
# shows its main screen, quits, and expects the settings error window.
run_and_quit() {
    rm -f "$WORK/exit"
    tm kill-server 2>/dev/null || true
    start_program "$shared"
    wait_for "TAVREL V6.4v"
    "$@"
    quit_to_settings_error
    expect_row 12 "Tavrel may not write to the following path."
    # The start directory as a DOS path, over as many as three rows (cut with » after
    # that, when TMPDIR is long).
    local first second third
    first=$(screen_row 13)
    second=$(screen_row 14)
    third=$(screen_row 15)
    local shown="${first:9:64}${second:9:64}${third:9:64}"
    shown=${shown%"${shown##*[! ]}"}
    [[ "$shown" == *'\shared\velk6.dat' || "$shown" == *» ]] || fail "the path is not shown: $shown"
    keys z
    [ "$(wait_exit)" = 0 ] || fail "exit status"
}

expect_victim_file_kept() {
    cmp -s "$home/bashrc" "$WORK/bashrc.before" ||
        fail "the victim's file changed ($1): $(stat -c %s "$home/bashrc") bytes"
    [ -L "$shared/velk6.dat" ] && [ "$(stat -c %U "$shared/velk6.dat")" = "$planter" ] ||
        fail "the planted link is gone ($1)"
}

# A link planted before the start.
as "$planter" ln -s "$home/bashrc" "$shared/velk6.dat"
run_and_quit true
expect_victim_file_kept "link planted before the start"

# The planter's own settings file at the start (its unused bytes are the planter's), made
# a link while the program runs.
as "$planter" rm "$shared/velk6.dat"
as "$planter" sh -c 'perl -e "print chr(7) x 362" > "$1"; chmod 644 "$1"' sh "$shared/velk6.dat"
swap_to_link() { as "$planter" ln -sfn "$home/bashrc" "$shared/velk6.dat"; }
run_and_quit swap_to_link
expect_victim_file_kept "link made while the program ran"
pass
