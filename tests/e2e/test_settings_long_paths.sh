#!/bin/bash
# A settings directory far longer than a window is wide: the information screen (F9) and
# the settings error window at exit wrap it inside their frames and cut it there with a
# », and every row outside them stays as it was.
source "$(dirname "$0")/lib.sh"

# long_directory BASE LENGTH: BASE followed by components up to LENGTH characters in all.
long_directory() {
    local path=$1 component
    component=$(printf 'd%.0s' $(seq 1 99))
    while [ "${#path}" -lt "$2" ]; do path="$path/$component"; done
    printf '%s' "${path:0:$2}"
}

# expect_rows_kept BEFORE FIRST LAST: rows FIRST to LAST show what BEFORE showed.
expect_rows_kept() {
    local -a a b
    mapfile -t a <<<"$1"
    mapfile -t b <<<"$(screen_text)"
    local r
    for ((r = $2; r <= $3; r++)); do
        [ "${a[r]:-}" = "${b[r]:-}" ] || fail "row $r changed: ${b[r]:-}"
    done
}

frame_bottom="       ╚$(printf '═%.0s' $(seq 1 65))╝"

# The information screen: the directory exists, so the exit saves the settings there.
directory=$(long_directory "$WORK/cfg" 3050)
mkdir -p "$directory"
mkdir -p "$WORK/home"
start_program "$WORK/home" VELKDATA="$directory"
wait_for "TAVREL V6.4v"
main=$(screen_text)
keys F9
wait_for "I N F O"
expect_rows_kept "$main" 0 6
expect_rows_kept "$main" 19 24
[ "$(screen_row 18)" = "$frame_bottom" ] || fail "the frame is covered: $(screen_row 18)"
expect_row 13 "${directory:0:64}"
row=$(screen_row 17)
[ "${row:9:64}" = "${directory:256:63}»" ] || fail "the directory is not cut with »: $row"
keys z
wait_gone "I N F O"
same_screen "$main" "$(screen_text)" || fail "the screen under the information window was not restored"
quit_program

# The settings error window: a directory that cannot be made (a file stands in its way).
rm -f "$WORK/exit"
tm kill-server 2>/dev/null || true
touch "$WORK/file"
missing=$(long_directory "$WORK/file" 400)
start_program "$WORK/home" VELKDATA="$missing"
wait_for "TAVREL V6.4v"
quit_to_settings_error
first=$(screen_row 13)
second=$(screen_row 14)
third=$(screen_row 15)
[ "${first:9:64}${second:9:64}${third:9:64}" = "${missing:0:191}»" ] ||
    fail "the path is not wrapped and cut with »: $first / $second / $third"
expect_row 17 "Press a key."
[ "$(screen_row 18)" = "$frame_bottom" ] || fail "the frame is covered: $(screen_row 18)"
for r in 19 20 21 22 23 24; do
    [ -z "$(screen_row "$r" | tr -d ' ')" ] || fail "row $r is written: $(screen_row "$r")"
done
keys z
[ "$(wait_exit)" = 0 ] || fail "exit status"
pass
