#!/bin/bash
# A print to a queue with a driver makes the job as lp does: the job is named after the
# file (the first of several tagged and "+ N more", or the name typed at the
# confirmation), the user's lpoptions defaults of the queue (A4, two-sided, 2-up) go with
# it, and the status line tells the queue and the request id the server gave.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

cups_start
cups_listen
cups_add_driver_queue psq drv:///sample.drv/generic.ppd
# The user's own defaults, where libcups reads them (and no ~/.cups of the real user).
mkdir -p "$WORK/sroot" "$WORK/home"
echo "Dest psq media=A4 sides=two-sided-long-edge number-up=2" > "$WORK/sroot/lpoptions"

dir="$WORK/files"
mkdir -p "$dir"
printf 'alpha\n' > "$dir/a.txt"
printf 'beta\n' > "$dir/b.txt"
mkdir -p "$WORK/conf"

start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=psq" "CUPS_SERVER=$CUPS_SERVER" \
    "CUPS_SERVERROOT=$WORK/sroot" "HOME=$WORK/home"
wait_for "b.txt"
cursor_to "$(file_row 0)"
keys Space
cursor_to "$(file_row 1)"
keys Space
keys p
wait_for "[P]rint"
keys p
wait_for "Printing on psq: request id is psq-"
id=$(request_id psq)
[ -n "$id" ] || fail "no request id on the status line"
wait_queue_idle
line=$(cups_page_log psq "$id")
echo "$line" | grep -qF " a.txt + 1 more A4 two-sided-long-edge" ||
    fail "job name, media or sides not as lp makes them: $line"
[ "$(cups_job_attribute "$id" number-up)" = 2 ] ||
    fail "number-up is not 2: $(ipptool -tv "$(cups_uri "/jobs/$id")" get-job-attributes.test 2>&1)"
[ "$(cups_job_attribute "$id" document-format-supplied)" = application/pdf ] ||
    fail "the document was not sent as PDF"
# An untagged file under the cursor, another name typed at its confirmation: the job is
# named after what it prints.
cursor_to "$(file_row 0)"
keys p
wait_for "[P]rint"
keys p
wait_until 10 "the print confirmation" confirmation_shows "a.txt"
keys b.txt Enter
wait_for "request id is psq-$((id + 1))"
wait_queue_idle
line=$(cups_page_log psq $((id + 1)))
echo "$line" | grep -qF " localhost b.txt A4" || fail "the typed name is not the job's: $line"
# The status line is the program's own again once it is drawn anew.
keys M-s M-s
wait_gone "request id is"
quit_program
pass
