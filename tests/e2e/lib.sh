# Harness for end-to-end scenarios: the real binary in a private tmux server at 80x25.
# A test sources this file with the binary's path as $1, then uses the functions below.
set -eu

BIN=$(readlink -f "$1")
TEST_NAME=$(basename "$0" .sh)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-e2e-$TEST_NAME-XXXXXX")
# A path typed into one of the program's fields (65 characters at most) or a Unix socket's
# (108 bytes) must be short whatever TMPDIR is: such paths live here.
SHORT_WORK=$(mktemp -d /tmp/tavrel-XXXXXX)
SOCKET="tavrel-$TEST_NAME-$$"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset NO_COLOR TMUX
# Without VELKDATA the settings go to the user's configuration directory: the scenario's own.
export XDG_CONFIG_HOME="$WORK/config"

# start_program quotes for bash, whatever the user's login shell.
cat > "$WORK/tmux.conf" <<'CONF'
set -g default-shell /bin/bash
set -g default-terminal tmux-256color
set -g escape-time 0
set -g status off
CONF

tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
# No process of this scenario's tmux server is left (kill-server does not wait for it).
no_tmux_server() { ! pgrep -f -- "tmux -L $SOCKET -f" >/dev/null; }

HELPER_PIDS=() # helper processes the scenario started; they end with it

cleanup() {
    local pid
    for pid in "${HELPER_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${KEEP:-}" ] && return 0
    tm kill-server 2>/dev/null || true
    rm -rf "$WORK" "$SHORT_WORK"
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

# Arguments start_program gives the program (none unless a scenario sets them).
PROGRAM_ARGS=()

# start_program DIR [ENV=VALUE ...]: runs the program in DIR; when it ends the pane
# records the terminal modes it left and its exit status, then sets the pane's path (an
# escape sequence that shows nothing), which tells that the terminal has taken all the
# program wrote, then stays.
start_program() {
    TITLE_PASSED=0
    local dir=$1
    shift
    local envs="" args=""
    for e in "$@"; do envs="$envs $(printf '%q' "$e")"; done
    for e in "${PROGRAM_ARGS[@]}"; do args="$args $(printf '%q' "$e")"; done
    local size_x=${SIZE_X:-80} size_y=${SIZE_Y:-25}
    # A server told to end a moment ago may still take the new session and then end.
    wait_until 10 "the last tmux server to end" no_tmux_server
    tm new-session -d -s main -x "$size_x" -y "$size_y" \
        "cd $(printf '%q' "$dir") && env $envs $(printf '%q' "$BIN")$args; status=\$?; stty -a > $(printf '%q' "$WORK/stty") 2>&1; echo \$status > $(printf '%q' "$WORK/exit.part"); mv $(printf '%q' "$WORK/exit.part") $(printf '%q' "$WORK/exit"); printf '\\033]7;%s\\033\\\\' $PROGRAM_ENDED; sleep 600"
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

# poll_for SECONDS COMMAND [ARG...]: runs COMMAND until it succeeds, every 50 ms, for
# SECONDS at least; its status is whether it did.
poll_for() {
    local limit=$1 i=0
    shift
    until "$@"; do
        i=$((i + 1))
        [ "$i" -gt $((limit * 20)) ] && return 1
        sleep 0.05
    done
    return 0
}

# poll_until COMMAND...: runs COMMAND until it succeeds, for up to 10 seconds; false when
# it never did.
poll_until() { poll_for 10 "$@"; }

# wait_until SECONDS WHAT COMMAND [ARG...]: as poll_for; when COMMAND has not succeeded
# the scenario fails, saying it waited for WHAT.
wait_until() {
    local limit=$1 what=$2
    shift 2
    poll_for "$limit" "$@" || fail "timed out waiting for $what"
}

shows_past_title() {
    shows "$1" && return 0
    pass_title_once
    return 1
}
shows_not() { ! shows "$1"; }

# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() { wait_until "${2:-10}" "\"$1\"" shows_past_title "$1"; }

# wait_gone TEXT [SECONDS]: until the screen no longer shows TEXT.
wait_gone() { wait_until "${2:-10}" "\"$1\" to go" shows_not "$1"; }

# The pane's path once the program has ended and the terminal has taken all it wrote.
PROGRAM_ENDED=tavrel-ended
program_ended() {
    [ -s "$WORK/exit" ] && [ "$(tm display-message -p -t main '#{pane_path}')" = "$PROGRAM_ENDED" ]
}

# wait_exit [SECONDS]: until the program has ended and its last output is on the screen;
# prints its exit status.
wait_exit() {
    wait_until "${1:-10}" "the program to end" program_ended
    cat "$WORK/exit"
}

# end_by_signal PID SIGNAL: sends SIGNAL to PID, a background process of the scenario's
# own shell, and waits until it has ended; its exit status is then in ENDED_STATUS.
process_gone() { ! kill -0 "$1" 2>/dev/null; }
end_by_signal() {
    kill -"$2" "$1"
    poll_until process_gone "$1" || fail "the program did not end on SIG$2"
    ENDED_STATUS=0
    wait "$1" || ENDED_STATUS=$?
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

# pointer_at ROW COL: the mouse pointer (◘) shows at that cell.
pointer_at() {
    local line
    line=$(screen_row "$1")
    [ "${line:$2:1}" = "◘" ]
}

# program_settled: a positive sign that the program has taken all that was sent to it and
# waits for more: a motion report moves the mouse pointer to a corner of the title row
# (column 79, or 0 when it is there already; never over text a test reads), and it shows
# there only once the program has read it and shown its screen again. For a negative
# check ("nothing opened") after keys or clicks, and before keys that a screen being
# drawn would throw away. Not while a button is held (the report says none is), nor on a
# screen without the pointer (the title screen) or with text in row 0 (the viewer).
program_settled() {
    local col=79
    pointer_at 0 "$col" && col=0
    raw $'\e'"[<35;$((col + 1));1M"
    wait_until 10 "the mouse pointer at row 0, column $col" pointer_at 0 "$col"
}

# resize_round_trip: the terminal made too small (the program shows its size notice) and
# 80x25 again; a positive sign that the program has taken an event since, also on a
# screen without the mouse pointer.
resize_round_trip() {
    tm resize-window -t main -x 70 -y 20
    wait_for "TAVREL needs 80x25"
    tm resize-window -t main -x 80 -y 25
    wait_gone "TAVREL needs 80x25"
}

# Holding a FIFO at the far end from the program, so that its reads or writes wait at a
# point the test controls, whatever the speed of the machine. A helper process keeps the
# other end; its state is under $WORK/fifo/N.
#
# fifo_sink FIFO OUT: FIFO (made anew) gets a reader that takes nothing, so a writer waits
# once the pipe is full, until fifo_release FIFO; from then on all that comes goes into
# OUT, until the writer closes its end (fifo_drained). fifo_sink_full FIFO: the pipe is
# full (no write of PIPE_BUF bytes fits).
fifo_sink() {
    fifo_helper "$1" '
        my ($fifo, $state, $out) = @ARGV;
        sysopen(my $in, $fifo, O_RDONLY | O_NONBLOCK) or die "open $fifo: $!";
        note("ready", "");
        while (!$go && time < $deadline) {
            my $queued = pack("L", 0);
            ioctl($in, 0x541B, $queued);                           # FIONREAD
            note("room", (fcntl($in, 1032, 0) - unpack("L", $queued)) . "\n"); # F_GETPIPE_SZ
            select(undef, undef, undef, 0.02);
        }
        open(my $keep, ">", $out) or die; binmode $keep;
        # Until a writer has come, the FIFO does not read as ended: it is not readable.
        while (time < $deadline) {
            my $rin = "";
            vec($rin, fileno($in), 1) = 1;
            next unless select(my $r = $rin, undef, undef, 0.1);
            my $n = sysread($in, my $buf, 65536);
            next if !defined $n;
            last if $n == 0;
            print $keep $buf;
        }
        close $keep;
        note("drained", "");' "$2"
}
fifo_sink_full() {
    local room="${FIFO_STATES[$1]}/room"
    [ -s "$room" ] && [ "$(cat "$room")" -lt 4096 ]
}
# fifo_drained FIFO [SECONDS]: until the writer has closed FIFO and all it sent is in OUT.
fifo_drained() { wait_until "${2:-10}" "the writer of $1 to close it" test -e "${FIFO_STATES[$1]}/drained"; }

# fifo_source FIFO TEXT: FIFO (made anew, in place of any file of that name) gets a writer
# that sends nothing, so the program's reads wait, until fifo_release FIFO: then it sends
# TEXT and closes its end. (Release it once the program has it open: the helper holds the
# FIFO for reading too, so that it is a writer from the start, and what it sends goes with
# the last end to close.)
fifo_source() {
    fifo_helper "$1" '
        my ($fifo, $state, $text) = @ARGV;
        sysopen(my $out, $fifo, O_RDWR) or die "open $fifo: $!";
        note("ready", "");
        select(undef, undef, undef, 0.02) until $go || time > $deadline;
        syswrite($out, $text);' "$2"
}

# fifo_release FIFO: the helper at its far end goes on.
fifo_release() { kill -USR1 "${FIFO_HELPERS[$1]}"; }

FIFO_COUNT=0
declare -A FIFO_HELPERS=() # FIFO path -> pid of the helper at its other end
declare -A FIFO_STATES=()  # FIFO path -> the state directory of that helper
# fifo_helper FIFO SCRIPT [ARG...]: makes FIFO anew and runs the Perl SCRIPT for its far
# end, with FIFO, the helper's state directory and the ARGs in @ARGV. $go turns true at
# fifo_release, the script ends by $deadline, note(NAME, TEXT) leaves a state file; the
# script notes "ready" once it holds the FIFO, and the helper is waited for until then.
fifo_helper() {
    local fifo=$1 script=$2 state
    shift 2
    FIFO_COUNT=$((FIFO_COUNT + 1))
    state="$WORK/fifo/$FIFO_COUNT"
    FIFO_STATES[$fifo]=$state
    mkdir -p "$state"
    rm -f "$fifo"
    mkfifo "$fifo"
    perl -e '
        use Fcntl;
        my $go = 0;
        $SIG{USR1} = sub { $go = 1 };
        my $deadline = time + 600;
        sub note { my ($name, $text) = @_; my $part = "$ARGV[1]/$name.part";
                   open(my $f, ">", $part) or die; print $f $text; close $f;
                   rename $part, "$ARGV[1]/$name"; }' -e "$script" "$fifo" "$state" "$@" \
        </dev/null >/dev/null 2>"$state/log" &
    FIFO_HELPERS[$fifo]=$!
    HELPER_PIDS+=("$!")
    wait_until 10 "the helper of $fifo" test -e "$state/ready"
}

# tagged NAME: the file list shows NAME with the tag mark (◄, or ← under the cursor).
tagged() { screen_text | grep -qE -- "$(pointer_tolerant "$1") *(←|◄)"; }
expect_tagged() { wait_until 10 "$1 to be tagged" tagged "$1"; }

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

row_shows() { screen_row "$1" | grep -qE -- "$(pointer_tolerant "$2")"; }
# row_matches ROW ERE: the row matches the extended regular expression.
row_matches() { screen_row "$1" | grep -qE -- "$2"; }

# row_is ROW TEXT: until row ROW shows exactly TEXT (trailing blanks aside).
row_is() {
    local i=0
    until [ "$(screen_row "$1" | sed 's/ *$//')" = "$2" ]; do
        i=$((i + 1))
        [ "$i" -gt 100 ] && fail "row $1 is not '$2': $(screen_row "$1")"
        sleep 0.05
    done
}

# expect_row ROW TEXT [SECONDS]: until row ROW shows TEXT.
expect_row() {
    local row=$1 text=$2
    wait_until "${3:-10}" "row $row to show \"$text\"" row_shows "$row" "$text"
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

same_screen_as() { same_screen "$1" "$(screen_text)"; }
# expect_screen CAPTURE WHAT: until the screen agrees with CAPTURE (as same_screen);
# WHAT names that state should it never come.
expect_screen() { wait_until 10 "$2" same_screen_as "$1"; }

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

# open_entry NAME: a click to select the entry, a second, once the first was taken, to open
# its menu.
open_entry() {
    click_entry "$1"
    program_settled
    click_entry "$1"
}

# quit_program: Q, then Y in the quit menu; the program must end with status 0. (Keys typed
# while the main screen is redrawn are thrown away, so Q waits for the menu to show.)
quit_program() {
    local i
    for ((i = 0; i < 10; i++)); do
        keys q
        poll_for 1 shows "Quit Tavrel?" && break
    done
    wait_for "Quit Tavrel?"
    keys y
    [ "$(wait_exit 20)" = 0 ] || fail "exit status"
}

# typed_path DIR: a path to DIR short enough to type into a 65-character entry whatever
# TMPDIR is: DIR itself, or a link to it in $SHORT_WORK (a directory only this scenario
# writes, so a name picked there stays free).
typed_path() {
    local dir=$1 link
    if [ "${#dir}" -le 40 ]; then
        printf '%s' "$dir"
        return
    fi
    link=$(mktemp -u "$SHORT_WORK/l-XXXXXX")
    ln -sn "$dir" "$link"
    printf '%s' "$link"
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
