#!/bin/bash
# The print options window shows what the queue supports, and keeps what is chosen for
# it: A4 chosen for a PostScript queue and two-sided for a PWG raster queue go with their
# next jobs (the page log says so); the PostScript queue, which prints one-sided only,
# offers no two-sided; a raw queue gets no options and says so.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

cups_start
cups_listen
cups_add_driver_queue psq drv:///sample.drv/generic.ppd
cups_add_driver_queue pwgq drv:///cupsfilters.drv/pwgrast.ppd
cups_add_queue rawq
dir="$WORK/files"
mkdir -p "$dir" "$WORK/conf"
printf 'alpha\n' > "$dir/a.txt"

open_options() {
    start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=$1" "CUPS_SERVER=$CUPS_SERVER"
    wait_for "a.txt"
    cursor_to "$(file_row 0)"
    keys p
    wait_for "[P]rint"
    keys M-o
}
close_options() {
    keys Escape
    wait_gone "Print options"
    keys Escape
    wait_gone "[P]rint"
}
# print_and_log QUEUE: prints a.txt; the page log's line of the job.
print_and_log() {
    print_file_at "$(file_row 0)" "a.txt"
    local id
    id=$(request_id "$1")
    wait_queue_idle
    cups_page_log "$1" "$id"
}

open_options psq
wait_for "Print options for psq"
option_shows Paper "na_letter_8.5x11in \(default\)" || fail "the queue's default paper is not shown"
shows "Two-sided" && fail "a one-sided queue offers two-sided"
step_to Paper iso_a4_210x297mm
close_options
grep -qx "option psq media iso_a4_210x297mm" "$WORK/conf/tavrel-printers.conf" ||
    fail "the paper is not kept: $(cat "$WORK/conf/tavrel-printers.conf")"
line=$(print_and_log psq)
echo "$line" | grep -qF " a.txt iso_a4_210x297mm " || fail "A4 did not go with the job: $line"
# The pages themselves are laid out on it.
grep -aqE "(595|596) 842" "$CUPS_OUT/psq.out" ||
    fail "the pages are not A4: $(grep -a -m3 -E 'Media|PageSize|BoundingBox' "$CUPS_OUT/psq.out")"
quit_program
end_session

open_options pwgq
wait_for "Print options for pwgq"
keys Down
step_to Two-sided two-sided-long-edge
# A right click closes the window as Esc does.
click 12 40 2
wait_gone "Print options"
keys Escape
wait_gone "[P]rint"
line=$(print_and_log pwgq)
echo "$line" | grep -qF " two-sided-long-edge" || fail "two-sided did not go with the job: $line"
quit_program
end_session

open_options rawq
wait_for "The queue rawq takes raw bytes: it gets no options"
close_options
quit_program
pass
