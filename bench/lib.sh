# What the side-by-side benchmark scripts share: their work directory and tmux server,
# timing and table helpers, the settings they print with, and one redirect through the
# real program. Sourced by bench/*.sh after `set -euo pipefail`; `bench_start NAME` first.

# Sets root, build, tavrel, runs and work (a fresh directory, removed at exit, holding
# files/ and cfg/), and a tmux server of this run's own.
bench_start() {
    root=$(cd "$(dirname "$0")/.." && pwd)
    build=${BUILD:-$root/build}
    tavrel=$build/tavrel
    runs=${RUNS:-3}
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-$1-bench-XXXXXX")
    socket="tavrel-$1-bench-$$"
    trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    mkdir -p "$work/files" "$work/cfg"
}

tm() { tmux -L "$socket" "$@"; }

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
# mbps BYTES SECONDS [DECIMALS]
mbps() { awk -v b="$1" -v s="$2" -v d="${3:-1}" 'BEGIN {printf "%.*f", d, b / 1048576 / s}'; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", b - a}'; }
# row NAME VALUE...: one line of the results table.
row() {
    printf '| %-46s |' "$1"
    shift
    printf ' %10s |' "$@"
    echo
}

# timed COMMAND...: the median seconds of `runs` runs, output dropped.
timed() {
    local t=() start
    for _ in $(seq "$runs"); do
        start=$(now)
        "$@" > /dev/null 2>&1
        t+=("$(seconds "$start" "$(now)")")
    done
    printf '%s\n' "${t[@]}" | median
}

# Settings in cfg/: as built in, with the page header and line numbers on.
bench_settings_header_and_numbers() {
    "$build/bench/bench_settings" "$work/cfg/velk6.dat"
    perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; seek($f, 5, 0); print $f chr(0);
             seek($f, 191, 0); print $f chr(1); close $f' "$work/cfg/velk6.dat"
    cp "$work/cfg/velk6.dat" "$work/cfg/velk6.mon"
}

screen() { tm capture-pane -p -t main; }
wait_screen() {
    local i=0
    until screen | grep -qF -- "$1"; do
        i=$((i + 1))
        [ "$i" -gt 60000 ] && { echo "timed out waiting for: $1" >&2; screen >&2; exit 1; }
        sleep 0.005
    done
}
wait_screen_gone() { until ! screen | grep -qF -- "$1"; do sleep 0.005; done; }

# program_redirect NAME TARGET: R of files/NAME (the only file there) into TARGET through
# the program in tmux; prints the seconds from the Enter (or the overwrite's y) to the
# end, and the peak resident KiB. The end is when a ".pdf" TARGET appears under its name
# (it is put in place only when complete), else when the screen shows the redirect done.
program_redirect() {
    local name=$1 target=$2 start end pid peak exists=""
    tm new-session -d -s main -x 80 -y 25 "cd $work/files && VELKDATA=$work/cfg $tavrel; sleep 600"
    wait_screen "$name"
    # Rows: 5 ".", 6 "..", 7 the file.
    tm send-keys -t main Down Down
    sleep 0.2
    tm send-keys -t main r
    wait_screen "Enter Filename to Redirect"
    tm send-keys -t main -l "$target"
    [ -e "$target" ] && exists=y
    start=$(now)
    tm send-keys -t main Enter
    if [ -n "$exists" ]; then
        wait_screen "Overwrite?"
        start=$(now)
        tm send-keys -t main y
    fi
    if [ -z "$exists" ] && [[ "$target" == *.pdf ]]; then
        until [ -e "$target" ]; do sleep 0.002; done
        end=$(now)
    fi
    wait_screen_gone "Enter Filename to Redirect"
    wait_screen_gone "Writing.."
    [ -n "${end:-}" ] || end=$(now)
    pid=$(pgrep -n -f "^$tavrel\$" || true)
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "?")
    tm send-keys -t main q y
    sleep 0.3
    tm kill-server 2>/dev/null || true
    echo "$(seconds "$start" "$end") $peak"
}
