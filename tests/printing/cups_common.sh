# A private print service for tests, sourced by the printing scripts: a
# cupsd of its own under the work folder (never the system's), reached
# through CUPS_SERVER, and raw queues whose jobs a socat listener appends to
# a file. Exits 77 where cupsd is not installed. Needs $work and the pids
# array of the sourcing script.

command -v /usr/sbin/cupsd >/dev/null || exit 77
for tool in lpadmin lpstat socat pdftotext; do command -v $tool >/dev/null || { echo "missing $tool"; exit 1; }; done

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Starts cupsd with no queues; sets $cupsd_pid and exports CUPS_SERVER.
start_cupsd() {
    local cups=$work/cups
    mkdir -p "$cups"/{root,spool,tmp,cache,state,log}
    chmod 755 "$work" "$cups"
    chown -R lp:lp "$cups"/{spool,tmp,cache,state} 2>/dev/null
    local port
    port=$(free_port)
    cat > "$cups/cups-files.conf" <<CONF
ServerRoot $cups/root
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
User lp
Group lp
CONF
    cat > "$cups/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Listen $cups/cups.sock
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
    /usr/sbin/cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" >"$cups/log/stdout" 2>&1 &
    cupsd_pid=$!
    pids+=($cupsd_pid)
    export CUPS_SERVER=$cups/cups.sock
    for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q "is running" && return 0; sleep 0.05; done
    echo "cupsd did not start"; cat "$cups/log/error_log" 2>/dev/null; exit 1
}

stop_cupsd() {
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
}

# Adds raw queue $1 whose jobs are appended to file $2 (or, when $2 is a
# folder, saved to a file each in it), as the default destination when $3
# is "default".
add_raw_queue() {
    local port sink
    port=$(free_port)
    if [ -d "$2" ]; then
        sink="SYSTEM:cat >$2/job-\$\$"
    else
        : > "$2"
        sink="OPEN:$2,creat,append"
    fi
    socat -u TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork "$sink" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.05; done
    lpadmin -p "$1" -E -v "socket://127.0.0.1:$port/?snmp=false" || exit 1
    [ "${3:-}" = default ] && { lpadmin -d "$1" || exit 1; }
    return 0
}
