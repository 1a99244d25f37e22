#!/bin/bash
# The document goes in the format the queue takes: PDF to a PostScript driver and to a
# PWG raster (driverless-like) queue, the formatted bytes to a raw queue and to a
# text-only driver queue (which takes raw data but not PDF), and each one's output
# arrives at its device.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_server.sh"
source "$(dirname "$0")/print_lib.sh"

cups_start
cups_listen
cups_add_queue rawq
cups_add_driver_queue psq drv:///sample.drv/generic.ppd
cups_add_driver_queue pwgq drv:///cupsfilters.drv/pwgrast.ppd
cups_add_driver_queue txtq drv:///cupsfilters.drv/textonly.ppd
dir="$WORK/files"
mkdir -p "$dir" "$WORK/conf"
printf 'alpha beta\n' > "$dir/a.txt"

# output_of QUEUE: the bytes its device got (the listener's newest connection for a queue
# whose device is the listener).
output_of() {
    case "$1" in
    psq | pwgq) cat "$CUPS_OUT/$1.out" ;;
    *) cat "$(ls "$CAPTURE"/conn-*.bin | sort -V | tail -1)" ;;
    esac
}

captures=0
# queue, format sent, what its output starts with (a pattern for grep -a at the start)
checked=0
while read -r queue format start <&3; do
    start_program "$dir" "VELKDATA=$WORK/conf" "TAVREL_LPT1=$queue" "CUPS_SERVER=$CUPS_SERVER"
    wait_for "a.txt"
    print_file_at "$(file_row 0)" "a.txt"
    id=$(request_id "$queue")
    wait_queue_idle
    quit_program
    end_session
    sent=$(cups_job_attribute "$id" document-format-supplied)
    [ "$sent" = "$format" ] || fail "$queue was sent $sent, not $format"
    case "$queue" in rawq | txtq) captures=$((captures + 1)) && wait_captures "$captures" >/dev/null ;; esac
    output_of "$queue" | head -c 200 | grep -aq "^$start" ||
        fail "$queue printed $(output_of "$queue" | head -c 60 | od -c | head -3)"
    checked=$((checked + 1))
done 3<<'TABLE'
psq application/pdf %!
pwgq application/pdf RaS2
rawq application/vnd.cups-raw alpha beta
txtq application/vnd.cups-raw alpha beta
TABLE
[ "$checked" = 4 ] || fail "only $checked of the 4 queues were tried"
pass
