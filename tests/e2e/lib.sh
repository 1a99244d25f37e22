# Harness for end-to-end scenarios: the real binary in a private tmux server at 80x25.
# A test sources this file with the binary's path as $1, then uses the functions below.
set -eu

BIN=$(readlink -f "$1")
TEST_NAME=$(basename "$0" .sh)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-e2e-$TEST_NAME-XXXXXX")
SOCKET="tavrel-$TEST_NAME-$$"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset NO_COLOR TMUX

# start_program quotes for bash, whatever the user's login shell.
cat > "$WORK/tmux.conf" <<'CONF'
set -g default-shell /bin/bash
set -g default-terminal tmux-256color
set -g escape-time 0
set -g status off
CONF

tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

cleanup() {
    [ -n "${KEEP:-}" ] && return 0
    tm kill-server 2>/dev/null || true
    [ -f "$WORK/links" ] && xargs -d '\n' rm -f < "$WORK/links"
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($TEST_NAME): $*" >&2
    echo "---- screen ($SOCKET) ----" >&2
    tm capture-pane -p -t main >&2 2>/dev/null || true
    exit 1
}

# The title screen waits for a key at start (title_screen_mode 1, the default): wait_for
# passes it, once per start, with a key the main screen ignores, unless KEEP_TITLE=1.
TITLE_PASSED=0
title_shown() { screen_row 22 | grep -qF " Press a key" && screen_row 1 | grep -qF "V6.4v"; }
pass_title_once() {
    [ "${KEEP_TITLE:-0}" = 1 ] || [ "$TITLE_PASSED" = 1 ] && return 0
    title_shown || return 0
    TITLE_PASSED=1
    keys z
}

# start_program DIR [ENV=VALUE ...]: runs the program in DIR; when it ends the pane
# records its exit status and the terminal modes it left, then stays.
start_program() {
    TITLE_PASSED=0
    local dir=$1
    shift
    local envs=""
    for e in "$@"; do envs="$envs $(printf '%q' "$e")"; done
    local size_x=${SIZE_X:-80} size_y=${SIZE_Y:-25}
    tm new-session -d -s main -x "$size_x" -y "$size_y" \
        "cd $(printf '%q' "$dir") && env $envs $(printf '%q' "$BIN"); echo \$? > $(printf '%q' "$WORK/exit"); stty -a > $(printf '%q' "$WORK/stty") 2>&1; sleep 600"
}

screen_text() { tm capture-pane -p -t main; }

# A pattern for TEXT in which any character may be hidden by the mouse pointer (◘).
pointer_tolerant() {
    local text=$1 out="" c i
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        [[ '][\.^$*+?{}|()/' == *"$c"* ]] && c="\\$c"
        out+="($c|◘)"
    done
    printf '%s' "$out"
}

shows() { screen_text | grep -qE -- "$(pointer_tolerant "$1")"; }
screen_row() { screen_text | sed -n "$(($1 + 1))p"; }

# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() {
    local text=$1 limit=${2:-10} i=0
    while ! shows "$text"; do
        pass_title_once
        i=$((i + 1))
        [ "$i" -gt $((limit * 20)) ] && fail "timed out waiting for: $text"
        sleep 0.05
    done
}

# wait_gone TEXT [SECONDS]: until the screen no longer shows TEXT.
wait_gone() {
    local text=$1 limit=${2:-10} i=0
    while shows "$text"; do
        i=$((i + 1))
        [ "$i" -gt $((limit * 20)) ] && fail "timed out waiting for this to go: $text"
        sleep 0.05
    done
}

# wait_exit [SECONDS]: until the program has ended; prints its exit status.
wait_exit() {
    local limit=${1:-10} i=0
    while [ ! -s "$WORK/exit" ]; do
        i=$((i + 1))
        [ "$i" -gt $((limit * 20)) ] && fail "the program did not end"
        sleep 0.05
    done
    sleep 0.1
    cat "$WORK/exit"
}

keys() { tm send-keys -t main "$@"; }
# Bytes as the terminal would send them, e.g. a mouse report.
raw() { tm send-keys -t main -l "$1"; }
# click ROW COL [BUTTON]: press and release (SGR mouse report, 1-based on the wire).
click() {
    local b=${3:-0}
    raw $'\e'"[<$b;$(($2 + 1));$(($1 + 1))M"
    raw $'\e'"[<$b;$(($2 + 1));$(($1 + 1))m"
}

# copy_tagged_to PATH, move_tagged_to PATH: F, then Copy (Move) of the tagged files, with
# PATH typed as the destination.
copy_tagged_to() {
    keys f
    wait_for "[C]opy   tagged files"
    keys c
    wait_for "Enter path to copy to:"
    keys -l "$1"
    keys Enter
}
move_tagged_to() {
    keys f
    wait_for "[M]ove   tagged files"
    keys m
    wait_for "Enter path to move files to:"
    keys -l "$1"
    keys Enter
}

# The program of this test's pane (tests run side by side, each with its own server).
program_pid() {
    local shell_pid
    shell_pid=$(tm list-panes -t main -F '#{pane_pid}') || return 1
    pgrep -P "$shell_pid" -x tavrel
}

expect_row() {
    local row=$1 text=$2
    screen_row "$row" | grep -qE -- "$(pointer_tolerant "$text")" || fail "row $row does not show: $text (shows: $(screen_row "$row"))"
}

# The terminal the program left is usable again: canonical input and echo are back.
expect_terminal_restored() {
    grep -qE '(^| )icanon( |$)' "$WORK/stty" || fail "icanon not restored: $(cat "$WORK/stty")"
    grep -qE '(^| )echo( |$)' "$WORK/stty" || fail "echo not restored"
    grep -qE '(^| )ixon( |$)' "$WORK/stty" || fail "ixon not restored"
}

pass() { echo "PASS ($TEST_NAME)"; }

# same_screen A B: two captures that agree in every cell except where either one shows
# the mouse pointer (◘), and except the free-space figure (row 1, columns 65 to 78), which
# other programs writing to the disk change; trailing blanks do not count.
same_screen() {
    local -a a b
    mapfile -t a <<<"$1"
    mapfile -t b <<<"$2"
    local r c x y p q
    for ((r = 0; r < 25; r++)); do
        x=${a[r]:-} y=${b[r]:-}
        [ "$x" = "$y" ] && continue
        for ((c = 0; c < 80; c++)); do
            [ "$r" = 1 ] && [ "$c" -ge 65 ] && [ "$c" -le 78 ] && continue
            p=${x:c:1} q=${y:c:1}
            [ "${p:- }" = "${q:- }" ] || [ "$p" = "◘" ] || [ "$q" = "◘" ] || return 1
        done
    done
}

# click_entry NAME: clicks the list cell that shows NAME (the first one on the screen).
click_entry() {
    local name=$1 row=0 line prefix pattern
    pattern=$(pointer_tolerant "$name")
    while IFS= read -r line; do
        if [ "$row" -ge 5 ] && [ "$row" -le 23 ] && [[ "$line" =~ $pattern ]]; then
            prefix=${line%%"${BASH_REMATCH[0]}"*}
            click "$row" "${#prefix}"
            return 0
        fi
        row=$((row + 1))
    done < <(screen_text)
    fail "no entry $name on the screen"
}

# open_entry NAME: a click to select the entry, a second to open its menu.
open_entry() {
    click_entry "$1"
    sleep 0.5
    click_entry "$1"
}

# quit_program: Q, then Y in the quit menu; the program must end with status 0. (Keys typed
# while the main screen is redrawn are thrown away, so Q waits for the menu to show.)
quit_program() {
    local i
    for i in 1 2 3 4 5; do
        keys q
        shows "Quit Tavrel?" && break
        sleep 0.3
        shows "Quit Tavrel?" && break
    done
    wait_for "Quit Tavrel?"
    keys y
    [ "$(wait_exit 20)" = 0 ] || fail "exit status"
}

# typed_path DIR: a path to DIR short enough to type into a 65-character entry whatever
# TMPDIR is: DIR itself, or a link to it made under /tmp and removed with $WORK.
typed_path() {
    local dir=$1 link
    if [ "${#dir}" -le 40 ] || [ ! -d /tmp ] || [ ! -w /tmp ]; then
        printf '%s' "$dir"
        return
    fi
    link=$(mktemp -u /tmp/tv-XXXXXX)
    ln -s "$dir" "$link"
    echo "$link" >> "$WORK/links"
    printf '%s' "$link"
}

# poll_until COMMAND...: runs COMMAND until it succeeds, for up to 10 seconds; false when
# it never did.
poll_until() {
    local i
    for ((i = 0; i < 200; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# staged_at_least DIR BYTES: the hidden (temporary) files of DIR hold BYTES or more.
staged_at_least() { [ "$(cat "$1"/.[!.]* 2>/dev/null | wc -c)" -ge "$2" ]; }

# start_with_disk_fault DIR FILE OFFSET ERROR [ENV=VALUE ...]: start_program with a disk
# that fails (ERROR EIO) or stalls (EAGAIN) reading FILE from byte OFFSET on: the shim of
# tests/support/read_failure_shim.cpp, preloaded.
start_with_disk_fault() {
    local dir=$1 file=$2 offset=$3 error=$4
    shift 4
    local shim
    shim="$(dirname "$BIN")/libread_failure_shim.so"
    [ -f "$shim" ] || fail "the read failure shim is not built: $shim"
    start_program "$dir" "LD_PRELOAD=$shim" "READ_FAILURE_PATH=$file" \
        "READ_FAILURE_OFFSET=$offset" "READ_FAILURE_ERROR=$error" \
        "ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$@"
}

# quit_to_settings_error: Q and Y as quit_program gives them, then the settings error
# window that a save of the settings that failed shows before the program ends.
quit_to_settings_error() {
    keys q
    wait_for "Quit Tavrel?"
    keys y
    wait_for "Your SET VELKDATA=  statement is not set up correctly!"
}
