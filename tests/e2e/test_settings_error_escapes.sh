#!/bin/bash
# A VELKDATA holding terminal escapes (a window title, a screen clear, a bell, a C1 CSI):
# the settings error window and the message the shell shows after the exit both show the
# control characters as '?', so no escape reaches the terminal.
source "$(dirname "$0")/lib.sh"

# Below a file, so that the directory cannot be made.
touch "$SHORT_WORK/file"
velkdata="$SHORT_WORK/file/$(printf '\033]2;INJECTED\007\033[2J\302\233')"
shown="$SHORT_WORK/file/?]2;INJECTED??[2J?/velk6.dat"

# The program's standard error goes to the terminal and into a file.
cat > "$WORK/tee-stderr" <<EOF
#!/bin/bash
$(printf '%q' "$BIN") 2> >(tee $(printf '%q' "$WORK/stderr.bin") >&2)
EOF
chmod 755 "$WORK/tee-stderr"
BIN="$WORK/tee-stderr"

mkdir -p "$WORK/home"
start_program "$WORK/home" "VELKDATA=$velkdata"
wait_for "TAVREL V6.4v"
quit_to_settings_error
expect_row 13 "$shown"
keys z
[ "$(wait_exit)" = 0 ] || fail "exit status"
i=0
until grep -qF "velk6.dat" "$WORK/stderr.bin" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le 100 ] || fail "no message on standard error"
    sleep 0.05
done
grep -qF "$shown" "$WORK/stderr.bin" || fail "the path is not shown so: $(od -c "$WORK/stderr.bin" | tail -5)"
LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$WORK/stderr.bin" &&
    fail "control bytes on standard error: $(od -c "$WORK/stderr.bin" | tail -5)"
LC_ALL=C grep -q $'\xc2[\x80-\x9f]' "$WORK/stderr.bin" && fail "a C1 control on standard error"
[ "$(tm display-message -p -t main '#{pane_title}')" != INJECTED ] || fail "the window title was set"
screen_text | grep -qF "Tavrel could not find the following path." || fail "the message was cleared away"
pass
