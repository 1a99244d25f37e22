#!/bin/bash
# Renders the main screen of the program, in a small demo directory, as doc/screenshot.svg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/tavrel}
work=$(mktemp -d)
trap 'tmux -L tavrel-shot kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/demo/letters" "$work/demo/reports" "$work/cfg"
for f in budget.txt notes.txt todo.txt readme.doc invoice.txt; do printf 'text\n' > "$work/demo/$f"; done
printf 'An annual report with a long name\n' > "$work/demo/Annual report 2026.txt"
touch -d "2026-11-02 10:15" "$work/demo/budget.txt" "$work/demo/readme.doc"
"$root/build/bench/bench_settings" "$work/cfg/velk6.dat"
cat > "$work/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -g status off
CONF
tmux -L tavrel-shot -f "$work/tmux.conf" new-session -d -x 80 -y 25 \
    "cd '$work/demo' && LANG=C.UTF-8 VELKDATA='$work/cfg' TAVREL_NO_MOUSE=1 '$bin'; sleep 60"
sleep 1
tmux -L tavrel-shot send-keys Down Down Down Space Down Down Space Down
sleep 0.5
tmux -L tavrel-shot capture-pane -e -p | python3 "$root/scripts/ansi_to_svg.py" > "$root/doc/screenshot.svg"
echo "wrote doc/screenshot.svg"
