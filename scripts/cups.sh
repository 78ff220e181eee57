#!/usr/bin/env bash
# A private CUPS server for the tests, on loopback, with its own configuration
# folder and queues whose jobs land as files in DIR/jobs:
#   Ravelo_Laser   (the default)  any job, as the queue receives it
#   EPSON_LX-300                  a dot-matrix queue
#   cups.sh start DIR PORT [empty]   (empty: no queue at all)
#   cups.sh stop DIR
# Clients reach it with CUPS_SERVER=127.0.0.1:PORT.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:?start or stop}
dir=${2:?folder}

stop_pid() {
    local f=$1
    if [[ -f "$f" ]]; then
        local pid
        pid=$(cat "$f")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        rm -f "$f"
    fi
}

case "$cmd" in
start)
    port=${3:?port}
    mode=${4:-queues}
    mkdir -p "$dir"/{spool,cache,state,log,jobs,run,ppd}
    chown -R lp:lp "$dir"/spool "$dir"/cache "$dir"/state "$dir"/log 2>/dev/null || true
    chmod 0755 "$dir" "$dir"/jobs
    cat >"$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Listen $dir/run/cups.sock
LogLevel warn
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User lp
Group lp
CONF
    /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    export CUPS_SERVER=127.0.0.1:$port
    # Ready once its port takes a connection ("lpstat -r" exits 0 even when
    # the scheduler is not running, so it cannot tell). A loaded machine may
    # take seconds.
    ready=0
    for _ in $(seq 300); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            ready=1
            break
        fi
        if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
            cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
            exit 1
        fi
        sleep 0.1
    done
    if ((!ready)); then
        echo "cups.sh: o cupsd não atendeu na porta $port em 30 s" >&2
        cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
        exit 1
    fi
    if [[ "$mode" != empty ]]; then
        laser=$((port + 1)); epson=$((port + 2))
        /usr/bin/python3 "$root/scripts/printcapture.py" "$dir/jobs" "Ravelo_Laser=$laser" "EPSON_LX-300=$epson" \
            >"$dir/log/capture.out" 2>&1 &
        echo $! >"$dir/capture.pid"
        lpadmin -p Ravelo_Laser -E -v "socket://127.0.0.1:$laser" -m raw 2>&1 | grep -v "Raw queues are deprecated" >&2 || true
        lpadmin -p EPSON_LX-300 -E -v "socket://127.0.0.1:$epson" -m raw 2>&1 | grep -v "Raw queues are deprecated" >&2 || true
        lpadmin -d Ravelo_Laser
        lpstat -v Ravelo_Laser EPSON_LX-300 >/dev/null
    fi
    ;;
stop)
    stop_pid "$dir/capture.pid"
    stop_pid "$dir/cupsd.pid"
    ;;
*)
    echo "uso: $0 start DIR PORT [empty] | stop DIR" >&2
    exit 2
    ;;
esac
