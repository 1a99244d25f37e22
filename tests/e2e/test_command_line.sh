#!/bin/bash
# The command line without a terminal: help, version and usage errors with their exit
# statuses; --print's failures (a missing file, an output that cannot be written, an
# ending signal) leave no output under the target's name, - reads standard input, and
# without -P and -o the output device of the settings is used.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"

dir="$WORK/files"
mkdir -p "$dir"
export VELKDATA="$WORK/conf"
printf 'alpha\n\tbeta é\n' > "$dir/a.txt"

# run ARGS...: the binary with no terminal anywhere; sets STATUS, OUT and ERR.
run() {
    set +e
    (cd "$dir" && "$BIN" "$@" < /dev/null > "$WORK/out" 2> "$WORK/err")
    STATUS=$?
    set -e
    OUT=$(cat "$WORK/out")
    ERR=$(cat "$WORK/err")
}

usage_tail="Try 'tavrel --help' for more information."
# status; standard output starts with; standard error; arguments
while IFS=';' read -r status out err args; do
    # shellcheck disable=SC2086
    run $args
    [ "$STATUS" = "$status" ] || fail "tavrel $args: exit status $STATUS, not $status ($ERR)"
    [[ "$OUT" == "$out"* ]] || fail "tavrel $args: standard output: $OUT"
    if [ -n "$err" ]; then
        [ "$ERR" = "$(printf '%s\n%s' "$err" "$usage_tail")" ] || [ "$ERR" = "$err" ] ||
            fail "tavrel $args: standard error: $ERR"
    else
        [ -z "$ERR" ] || fail "tavrel $args: standard error: $ERR"
    fi
done <<'CASES'
0;tavrel 6.4v;;--version
0;Usage: tavrel [DIRECTORY | FILE];;--help
0;Usage: tavrel [DIRECTORY | FILE];;--print --help
2;;tavrel: unknown option '--frobnicate';--frobnicate
2;;tavrel: unknown option '-z';-z a.txt
2;;tavrel: --print needs a file to print (- for standard input);--print
2;;tavrel: option '--copies' needs a value;--print a.txt --copies
2;;tavrel: invalid number of copies 'two';--print --copies two a.txt
2;;tavrel: invalid page range '3-1' (A-B, from page 1);--print --pages 3-1 a.txt
2;;tavrel: -P and -o exclude each other;--print -P NUL -o x a.txt
2;;tavrel: printing options need --print;-o x a.txt
2;;tavrel: only one directory or file to start in;a.txt b.txt
1;;tavrel: missing.txt: No such file or directory;--print -o made.txt a.txt missing.txt
1;;tavrel: .: Is a directory;--print -o made.txt .
1;;tavrel: no/such/dir/x.txt: No such file or directory;--print -o no/such/dir/x.txt a.txt
1;;tavrel: /dev/full: write error;--print -o /dev/full a.txt
1;;tavrel: /nonexistent: No such file or directory;/nonexistent
0;alpha;;--print -o - a.txt
0;;;--print -P NUL a.txt
CASES
[ ! -e "$dir/made.txt" ] || fail "a failed print left made.txt"

# Standard output that cannot take the bytes is a failure too.
set +e
(cd "$dir" && "$BIN" --print -o - a.txt > /dev/full 2> "$WORK/err")
STATUS=$?
set -e
[ "$STATUS" = 1 ] && [ "$(cat "$WORK/err")" = "tavrel: standard output: No space left on device" ] ||
    fail "printing into a full standard output: $STATUS, $(cat "$WORK/err")"

# - is standard input, read from a pipe: the same bytes as the file itself gives.
(cd "$dir" && "$BIN" --print --no-header -o file.txt a.txt)
cat "$dir/a.txt" | (cd "$dir" && "$BIN" --print --no-header -o piped.txt -)
cmp "$dir/file.txt" "$dir/piped.txt" || fail "- from a pipe: $(od -c "$dir/piped.txt")"
[ "$(od -An -c "$dir/file.txt" | tr -s ' ')" = "$(printf 'alpha\r\n        beta é\r\n' | od -An -c | tr -s ' ')" ] ||
    fail "the printed file holds: $(od -c "$dir/file.txt")"

# --pages and --copies: the pages asked for, of every copy.
printf 'one\n\ftwo\n\fthree\n' > "$dir/pages.txt"
(cd "$dir" && "$BIN" --print --pages 2 --copies 3 -o - pages.txt) > "$WORK/pages"
[ "$(grep -c two "$WORK/pages")" = 3 ] && ! grep -qE 'one|three' "$WORK/pages" ||
    fail "--pages 2 --copies 3 printed: $(od -c "$WORK/pages")"

# No temporary file of the program is left beside a target.
no_temporaries() { ! ls -A "$dir" | grep -q 'tavrel-'; }

# An output that cannot be written whole (the file size limit) keeps the file that was
# there and leaves nothing else.
head -c 200000 /dev/zero | tr '\0' 'x' | fold -w 70 > "$dir/big.txt"
printf 'old\n' > "$dir/keep.txt"
for target in keep.txt new.txt new.pdf; do
    set +e
    (cd "$dir" && ulimit -f 20 && "$BIN" --print -o "$target" big.txt 2> "$WORK/err")
    STATUS=$?
    set -e
    [ "$STATUS" = 1 ] || fail "$target over the size limit: exit status $STATUS"
    grep -q "^tavrel: $target: " "$WORK/err" || fail "$target over the size limit: $(cat "$WORK/err")"
done
[ "$(cat "$dir/keep.txt")" = old ] || fail "keep.txt changed: $(head -c 80 "$dir/keep.txt")"
[ ! -e "$dir/new.txt" ] && [ ! -e "$dir/new.pdf" ] || fail "a failed print left its target"
no_temporaries || fail "temporaries left: $(ls -A "$dir")"

# The saved output device, a named file: appended to, as the screen's print does, with
# the job's codes; printing that file into itself is refused and leaves it alone.
make_settings "$WORK/named" "311=2" "319=7" "320=111,117,116,46,112,114,110,0" \
    "$OFF_INIT_CODE=27,64,255" "$OFF_END_CODE=27,69,255"
# A printer gets the code page 437 byte of é.
job='\033@alpha\r\n        beta \202\r\n\r\f\033E'
for round in 1 2; do
    (cd "$dir" && VELKDATA="$WORK/named" "$BIN" --print a.txt) || fail "printing to out.prn failed"
done
[ "$(od -An -c "$dir/out.prn" | tr -s ' ')" = "$(printf "$job$job" | od -An -c | tr -s ' ')" ] ||
    fail "out.prn holds: $(od -c "$dir/out.prn")"
cp "$dir/out.prn" "$WORK/out.prn"
set +e
(cd "$dir" && VELKDATA="$WORK/named" "$BIN" --print a.txt out.prn 2> "$WORK/err")
STATUS=$?
set -e
[ "$STATUS" = 1 ] && [ "$(cat "$WORK/err")" = "tavrel: out.prn: is the output file itself" ] ||
    fail "printing the output file into itself: $STATUS, $(cat "$WORK/err")"
cmp -s "$dir/out.prn" "$WORK/out.prn" || fail "out.prn changed"

# A named PDF document of the settings that exists is replaced without a question (there
# is no screen to ask on), whole.
make_settings "$WORK/named-pdf" "311=2" "319=7" "320=111,117,116,46,112,100,102,0"
printf 'old\n' > "$dir/out.pdf"
(cd "$dir" && VELKDATA="$WORK/named-pdf" timeout 20 "$BIN" --print a.txt < /dev/null) ||
    fail "printing to the saved out.pdf failed"
[ "$(head -c 5 "$dir/out.pdf")" = "%PDF-" ] || fail "out.pdf was not replaced: $(head -c 40 "$dir/out.pdf")"

# SIGTERM while the job reads standard input: exit status 143, and no output file.
mkfifo "$WORK/input"
cd "$dir"
"$BIN" --print -o stopped.txt - < "$WORK/input" 2> "$WORK/err" &
pid=$!
exec 7> "$WORK/input"
printf 'some text\n' >&7
# The sign that it is reading: the unnamed file standard input goes into is open.
spooling() { ls -l "/proc/$pid/fd" 2>/dev/null | grep -q '(deleted)'; }
poll_until spooling || fail "the print never read its input"
end_by_signal "$pid" TERM
STATUS=$ENDED_STATUS
exec 7>&-
[ "$STATUS" = 143 ] || fail "exit status after SIGTERM: $STATUS ($(cat "$WORK/err"))"
[ ! -e "$dir/stopped.txt" ] || fail "SIGTERM left stopped.txt"
no_temporaries || fail "SIGTERM left temporaries: $(ls -A "$dir")"
pass
