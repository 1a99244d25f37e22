#!/bin/bash
# Redirects a small sample file into a .pdf through the program (header and line numbers
# on) and renders its first page as doc/sample-page.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/tavrel}
work=$(mktemp -d)
trap 'tmux -L tavrel-pdf-sample kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/demo" "$work/cfg"
{
    printf 'Quarterly summary\n\n'
    printf '\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcb\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb\n'
    printf '\xba Region     \xba    Sales \xba\n'
    printf '\xcc\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xce\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xb9\n'
    printf '\xba North      \xba   12,400 \xba\n\xba South      \xba    9,850 \xba\n'
    printf '\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xca\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbc\n\n'
    for i in $(seq 1 40); do printf 'Line %d of the report: the pages print as the printer would print them.\n' "$i"; done
} > "$work/demo/report.txt"
touch -d "2026-11-02 10:15" "$work/demo/report.txt"
"$root/build/bench/bench_settings" "$work/cfg/velk6.dat"
# Header on, line numbers on.
perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; seek($f, 5, 0); print $f chr(0);
         seek($f, 191, 0); print $f chr(1); close $f' "$work/cfg/velk6.dat"
tmux -L tavrel-pdf-sample new-session -d -x 80 -y 25 \
    "cd '$work/demo' && LANG=C.UTF-8 LC_PAPER=C VELKDATA='$work/cfg' TAVREL_NO_MOUSE=1 '$bin'; sleep 60"
sleep 1
tmux -L tavrel-pdf-sample send-keys Down Down r
sleep 0.5
tmux -L tavrel-pdf-sample send-keys -l sample.pdf
tmux -L tavrel-pdf-sample send-keys Enter
for _ in $(seq 100); do [ -s "$work/demo/sample.pdf" ] && break; sleep 0.1; done
sleep 0.3
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/demo/sample.pdf" "$root/doc/sample-page"
echo "wrote doc/sample-page.png"
