#!/bin/bash
# The list cursor stays readable whatever the terminal's colours: on a terminal of eight
# colours (bright foregrounds are bold of the same colour number, which many terminals
# draw in the plain colour) the cursor's yellow on brown is bold black on brown; with
# sixteen it is bright yellow on brown; without colours (NO_COLOR) it is a reverse bar,
# unlike a tagged file, which is bold.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/d" "$WORK/cfg"
echo x > "$WORK/d/a.txt"
echo y > "$WORK/d/b.txt"
# Rows: 5 ROOT, 6 .., 7 a.txt, 8 b.txt; the list cursor starts on ROOT.

# sgr_before ROW TEXT: the SGR parameters the terminal gives the cell where TEXT starts on
# ROW (the changes from the cell before it, column 0, which is plain), one a line.
sgr_before() {
    tm capture-pane -e -p -t main | sed -n "$(($1 + 1))p" |
        perl -ne 'BEGIN { $t = shift } print map { "$_\n" } split /;/, join(";", $1 =~ /\e\[([0-9;]*)m/g) if /((?:\e\[[0-9;]*m)+)\Q$t\E/' "$2"
}
# styled ROW TEXT PARAMETER...: the cell shows with every PARAMETER.
styled() {
    local row=$1 text=$2 p params
    shift 2
    params=$(sgr_before "$row" "$text")
    for p in "$@"; do grep -qx -- "$p" <<<"$params" || return 1; done
}
# expect_style ROW TEXT WHAT PARAMETER...
expect_style() {
    local row=$1 text=$2 what=$3
    shift 3
    wait_until 10 "$what (SGR $*)" styled "$row" "$text" "$@"
}
# expect_not_style ROW TEXT WHAT PARAMETER: the cell does not show with PARAMETER.
expect_not_style() {
    sgr_before "$1" "$2" | grep -qx -- "$4" && fail "$3 (SGR $4: $(sgr_before "$1" "$2" | tr '\n' ' '))"
    return 0
}

start_program "$WORK/d" TERM=xterm VELKDATA="$WORK/cfg"
wait_for "b.txt"
expect_style 5 ".  ROOT" "the cursor in bold black on brown on eight colours" 1 30 43
expect_not_style 5 ".  ROOT" "the cursor's text is yellow on eight colours" 33
quit_program

tm kill-server
start_program "$WORK/d" VELKDATA="$WORK/cfg"
wait_for "b.txt"
expect_style 5 ".  ROOT" "the cursor in bright yellow on brown on sixteen colours" 93 43
quit_program

tm kill-server
start_program "$WORK/d" NO_COLOR=1 VELKDATA="$WORK/cfg"
wait_for "b.txt"
keys Down Down Space Down
expect_tagged "a.txt"
expect_style 8 "b.txt" "the cursor in reverse video without colours" 7
expect_style 7 "a.txt" "a tagged file in bold without colours" 1
expect_not_style 7 "a.txt" "a tagged file shows as the cursor does" 7
quit_program
pass
