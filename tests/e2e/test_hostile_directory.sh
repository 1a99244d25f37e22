#!/bin/bash
# A directory of everything a file system holds that a DOS list cannot: odd names, a
# 255-byte name, many long names of one prefix, a FIFO, a socket, a link loop, a dangling
# link, unreadable entries, a file that vanishes after the scan, a directory nested past
# 4,000 characters and one of 100,000 entries. The list shows them, every command on them
# answers, nothing hangs, and nothing changes that the user did not act on.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/print_lib.sh"
trap 'chmod -R u+rwx "$WORK" 2>/dev/null || true; cleanup' EXIT

h="$WORK/h"
out="$SHORT_WORK/out" # typed into the 65-character field
mkdir -p "$h" "$out"
cd "$h"
touch "with blanks.txt" $'new\nline.txt' 'quo"te.txt' 'back\slash.txt' -- "-dash.txt"
touch $'\xff\xfebad.txt' "$(printf 'x%.0s' $(seq 1 251)).txt"
for i in $(seq -w 1 40); do echo "$i" > "collision name $i.txt"; done
mkfifo fifo
command -v python3 >/dev/null && python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("sock")'
ln -s loop1 loop2
ln -s loop2 loop1
ln -s /nonexistent/target dangling
echo secret > unread.txt && chmod 000 unread.txt
mkdir closed && chmod 000 closed
echo soon > vanish.txt
# Made a level at a time: the whole path is longer than a single system call takes.
(
    mkdir deep && cd deep
    for i in $(seq 1 20); do
        d=$(printf 'level%02d_%0200d_%02d' "$i" 0 "$i")
        mkdir "$d" && cd "$d"
    done
    echo bottom > bottom.txt
)
mkdir many
(cd many && seq -f 'entry%06g.dat' 1 100000 | xargs touch)
cd "$WORK"
snapshot() { (cd "$h" && find . -mindepth 1 -maxdepth 1 ! -name vanish.txt -printf '%p %s %T@\n' | sort); }
before=$(snapshot)

# Printing goes to the named device /dev/null, on any machine.
make_settings "$WORK/cfg" "311=2" "319=9" "320=47,100,101,118,47,110,117,108,108,0"
start_program "$h" VELKDATA="$WORK/cfg"
wait_for "COLLIS~1.TXT" 30
program_settled
for name in "WITHBL~1.TXT" "-dash.txt" "loop1" "loop2" "dangling" "closed" "deep" "many" "vanish.txt"; do
    shows "$name" || fail "$name is not listed"
done
screen_text | grep -qE ' fifo | sock ' && fail "a FIFO or a socket is listed"

# Entries that cannot be opened: the information line says so, F8 shows nothing, no hang.
for name in loop1 dangling; do
    click_entry "$name"
    program_settled
    wait_for "Not a Valid Text File!"
    keys F8
    program_settled
    shows "FORMFEEDS:" && fail "inspect showed a box for $name"
done

# Viewing and printing them: the viewer leaves at once, printing says it cannot open the
# file; the list is back and answers.
for name in loop1 dangling; do
    open_entry "$name"
    wait_for "[V]iew file"
    keys v
    wait_gone "[V]iew file"
    program_settled
    shows "[~Esc~~]" && fail "the viewer showed $name"
    shows "TAVREL V6.4v" || fail "no main screen after viewing $name"
done
click_entry dangling
program_settled
keys p
wait_for "[P]rint"
keys p
wait_until 10 "the print confirmation" confirmation_shows "dangling"
keys Enter
wait_for " Cannot open dangling. Press a key"
keys Space
wait_gone "Cannot open dangling"
program_settled
shows "Printing." && fail "a print of a dangling link runs"
shows "TAVREL V6.4v" || fail "no main screen after printing a dangling link"

# The file that vanishes after the scan: copying it says so, and N goes on.
rm -f "$h/vanish.txt"
click_entry "vanish.txt"
program_settled
keys Space
copy_tagged_to "$out"
wait_for "Can't find file! [N]ext file   [Q]uit"
keys n
wait_gone "[N]ext file"
[ -z "$(ls "$out")" ] || fail "something was copied: $(ls "$out")"

# A directory that cannot be read (root reads it all the same: then back out of it).
program_settled
open_entry closed
wait_for "[D] change Dir"
keys Enter
wait_gone "[D] change Dir"
program_settled
if screen_row 0 | grep -qF '\closed'; then
    keys Home Down Enter
    wait_for "[D] change Dir"
    keys Enter
fi
wait_for "COLLIS~1.TXT"

# 100,000 entries: shown, paged, sorted, and back.
open_entry many
wait_for "[D] change Dir"
keys Enter
wait_for "ENTRY0~1.DAT" 30
expect_row 4 "[~Page Dn~]"
keys PageDown
wait_gone "ENTRY0~1.DAT" 20
keys C-x
wait_for "Extension sort on"
wait_gone "Extension sort on" 20
program_settled
keys Home Down Enter
wait_for "[D] change Dir"
keys Enter
wait_for "COLLIS~1.TXT" 30

# Down the nested directories to the bottom, 20 levels and more than 4,000 characters.
open_entry deep
wait_for "[D] change Dir"
keys Enter
for i in $(seq 1 20); do
    wait_for "~1    ┤"
    [ "$i" -gt 1 ] && wait_for "0_$(printf %02d $((i - 1)))"
    keys Home Down Down Enter
    wait_for "[D] change Dir"
    keys Enter
done
wait_for "bottom.txt"
expect_row 0 "0_20"
expect_row 0 "..."
keys Home Down Enter
wait_for "[D] change Dir"
keys Enter
wait_for "0_19"

quit_program
after=$(snapshot)
[ "$after" = "$before" ] || fail "entries changed that nobody acted on: $(diff <(echo "$before") <(echo "$after"))"
chmod 755 "$h/closed"
pass
