# A private CUPS server for printing scenarios, sourced after lib.sh: its own
# configuration directory under $SHORT_WORK (a socket's path must be short), a unix socket,
# CUPS_SERVER pointing at it, and raw queues whose device is socket://127.0.0.1:PORT,
# served by a listener of the test's own that keeps the bytes of each connection (one per
# copy CUPS sends) in a file.
# As root, cupsd runs its backends as user lp, so everything here is open to lp.

CUPSD=$(command -v cupsd || echo /usr/sbin/cupsd)
[ -x "$CUPSD" ] || { echo "FAIL ($TEST_NAME): cupsd is not installed (Debian package cups)" >&2; exit 1; }
for tool in lpadmin lpstat cupsenable cupsdisable cupsaccept cupsreject; do
    command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || {
        echo "FAIL ($TEST_NAME): $tool is not installed (Debian package cups-client)" >&2
        exit 1
    }
done
export PATH="$PATH:/usr/sbin"

CUPS_BASE="$SHORT_WORK/cups"
CUPS_PID=""
LISTENER_PID=""
CAPTURE="$WORK/capture"

# A trap runs under set -e too: nothing here may stop it before cleanup.
cups_cleanup() {
    if [ -n "$LISTENER_PID" ]; then kill "$LISTENER_PID" 2>/dev/null || true; fi
    if [ -n "$CUPS_PID" ]; then
        kill -TERM "$CUPS_PID" 2>/dev/null || true
        wait "$CUPS_PID" 2>/dev/null || true
    fi
    cleanup
}
trap cups_cleanup EXIT

# cups_start: the server, ready for lpadmin; exports CUPS_SERVER.
cups_start() {
    chmod 755 "$WORK" "$SHORT_WORK"
    mkdir -p "$CUPS_BASE"/{conf,spool/tmp,cache,state,log} "$CAPTURE"
    cat > "$CUPS_BASE/conf/cupsd.conf" <<CONF
LogLevel warn
Listen $CUPS_BASE/cups.sock
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
PreserveJobFiles No
<Policy default>
<Limit All>
Order Allow,Deny
Allow from all
</Limit>
</Policy>
CONF
    cat > "$CUPS_BASE/conf/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $CUPS_BASE/conf
RequestRoot $CUPS_BASE/spool
TempDir $CUPS_BASE/spool/tmp
CacheDir $CUPS_BASE/cache
StateDir $CUPS_BASE/state
ErrorLog $CUPS_BASE/log/error_log
AccessLog $CUPS_BASE/log/access_log
PageLog $CUPS_BASE/log/page_log
Printcap $CUPS_BASE/state/printcap
CONF
    chmod -R a+rX "$CUPS_BASE"
    chmod 1777 "$CUPS_BASE/spool" "$CUPS_BASE/spool/tmp"
    "$CUPSD" -f -c "$CUPS_BASE/conf/cupsd.conf" -s "$CUPS_BASE/conf/cups-files.conf" &
    CUPS_PID=$!
    export CUPS_SERVER="$CUPS_BASE/cups.sock"
    local i=0
    until lpstat -r 2>/dev/null | grep -q 'scheduler is running'; do
        i=$((i + 1))
        [ "$i" -gt 500 ] && fail "cupsd did not start: $(cat "$CUPS_BASE/log/error_log" 2>/dev/null)"
        kill -0 "$CUPS_PID" 2>/dev/null || fail "cupsd ended: $(cat "$CUPS_BASE/log/error_log" 2>/dev/null)"
        sleep 0.02
    done
}

# cups_listen: a TCP listener on 127.0.0.1 that writes connection N to
# $CAPTURE/conn-N.bin (renamed from .part when the connection ends); sets LISTEN_PORT.
cups_listen() {
    rm -f "$WORK/listen.port"
    perl -e '
        use IO::Socket::INET;
        my ($dir, $port_file) = @ARGV;
        my $server = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5, ReuseAddr => 1)
            or die "listen: $!";
        open(my $pf, ">", "$port_file.tmp") or die; print $pf $server->sockport(), "\n"; close $pf;
        rename "$port_file.tmp", $port_file;
        my $n = 0;
        my $deadline = time + 600;
        while (time < $deadline) {
            my $client = $server->accept() or next;
            $n++;
            open(my $out, ">", "$dir/conn-$n.part") or die;
            binmode $out; binmode $client;
            my $buf;
            while (sysread($client, $buf, 65536)) { print $out $buf; }
            close $out; close $client;
            rename "$dir/conn-$n.part", "$dir/conn-$n.bin";
        }' "$CAPTURE" "$WORK/listen.port" &
    LISTENER_PID=$!
    local i=0
    until [ -s "$WORK/listen.port" ]; do
        i=$((i + 1))
        [ "$i" -gt 250 ] && fail "the capture listener did not start"
        sleep 0.02
    done
    LISTEN_PORT=$(cat "$WORK/listen.port")
}

# cups_add_queue NAME: a raw queue printing to the listener.
cups_add_queue() {
    lpadmin -p "$1" -E -v "socket://127.0.0.1:$LISTEN_PORT" || fail "lpadmin could not add $1"
}

# cups_add_driver_queue NAME DRIVER: a queue with a driver (drv:///sample.drv/generic.ppd,
# drv:///cupsfilters.drv/pwgrast.ppd, ...) whose output goes to $CUPS_OUT/NAME.out;
# DRIVER textonly.ppd, whose raw jobs a file device would drop, prints to the listener.
CUPS_OUT="$WORK/out"
cups_add_driver_queue() {
    local uri="file://$CUPS_OUT/$1.out"
    mkdir -p "$CUPS_OUT"
    chmod 777 "$CUPS_OUT"
    touch "$CUPS_OUT/$1.out"
    chmod a+rw "$CUPS_OUT/$1.out"
    case "$2" in *textonly.ppd) uri="socket://127.0.0.1:$LISTEN_PORT" ;; esac
    lpadmin -p "$1" -E -v "$uri" -m "$2" 2>/dev/null || fail "lpadmin could not add $1 with $2"
}

# cups_uri RESOURCE: an ipp URI of the private server, whose host is its socket.
cups_uri() { echo "ipp://$(echo "$CUPS_SERVER" | sed 's|/|%2F|g')$1"; }

# cups_job_attribute ID NAME: the job's attribute as ipptool shows it ("" without it).
cups_job_attribute() {
    ipptool -tv "$(cups_uri "/jobs/$1")" get-job-attributes.test 2>/dev/null |
        sed -n "s/^ *$2 ([^)]*) = //p" | head -1
}

# restarted_job: the bytes of the last job the listener got, which begins with the job
# codes (ESC @) again; its path.
restarted_job() {
    local last
    last=$(ls "$CAPTURE"/conn-*.bin | sort -V | tail -1)
    [ -n "$last" ] || fail "nothing reached the printer"
    [ "$(head -c 2 "$last" | od -An -c | tr -d ' ')" = '033@' ] ||
        fail "the new job does not begin with the job codes: $(head -c 20 "$last" | od -c)"
    echo "$last"
}

# cups_page_log QUEUE ID: until the page log has a line of job ID of QUEUE; prints it.
cups_page_log() {
    local log="$CUPS_BASE/log/page_log"
    poll_for 10 grep -q "^$1 .* $2 " "$log" 2>/dev/null ||
        fail "job $1-$2 is not in the page log: $(cat "$log" 2>/dev/null)"
    grep "^$1 .* $2 " "$log"
}

# cups_job_pending QUEUE: until the server holds a job of QUEUE that is not completed.
cups_has_pending() { [ -n "$(lpstat -W not-completed -o "$1" 2>/dev/null)" ]; }
cups_job_pending() { poll_for 10 cups_has_pending "$1" || fail "no job on $1: $(lpstat -W all -o 2>&1)"; }

# request_id QUEUE: the job id the status line tells, once it tells one for QUEUE.
request_id() {
    wait_for "request id is $1-"
    screen_row 24 | sed -n "s/.*request id is $1-\([0-9]*\).*/\1/p"
}

# cups_start_with_queue NAME: the server, the listener and the raw queue NAME on it.
cups_start_with_queue() {
    cups_start
    cups_listen
    cups_add_queue "$1"
}

# wait_captures N [SECONDS]: until N connections have ended; prints their names in order.
wait_captures() {
    local want=$1 limit=${2:-20} i=0
    while [ "$(ls "$CAPTURE" | grep -c '\.bin$')" -lt "$want" ]; do
        i=$((i + 1))
        [ "$i" -gt $((limit * 20)) ] && fail "only $(ls "$CAPTURE" | grep -c '\.bin$') of $want jobs reached the printer"
        sleep 0.05
    done
    for n in $(seq 1 "$want"); do echo "$CAPTURE/conn-$n.bin"; done
}

# The queue's jobs are all done (none pending or processing).
wait_queue_idle() {
    local i=0
    while [ -n "$(lpstat -o 2>/dev/null)" ]; do
        i=$((i + 1))
        [ "$i" -gt 400 ] && fail "jobs still queued: $(lpstat -o)"
        sleep 0.05
    done
}
