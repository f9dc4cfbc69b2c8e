# Set-up shared by the end-to-end scripts, sourced with the zorvterm program
# as $1: a private X server, a loopback Telnet host running a given shell
# script, and zorvterm connected to it. Everything started is stopped and the
# work folder removed when the script exits.
# Exits 77 where Xvfb is not installed.
set -u
zorvterm=$1
command -v Xvfb >/dev/null || exit 77
for tool in xdotool import socat; do command -v $tool >/dev/null || { echo "missing $tool"; exit 1; }; done

work=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT

# Milliseconds since the epoch, for latencies.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts Xvfb on a display it picks itself (so that runs in parallel never
# share one) and exports DISPLAY once the server takes clients. The server
# stays as it is when its last client leaves, for the next zorvterm.
start_x() {
    local display=
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do
        display=$(cat "$work/display")
        [ -n "$display" ] && break
        sleep 0.05
    done
    [ -n "$display" ] || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=:$display
}

# Serves Telnet on a free loopback port, running the script read from stdin
# for each connection; sets $port. The script runs as the login shell of a
# Telnet server, or with "raw" as $1, writes to the socket as it is, with no
# Telnet server or terminal in between.
hosts=0
start_host() {
    hosts=$((hosts + 1))
    local script=$work/host$hosts.sh
    cat > "$script"
    chmod +x "$script"
    local serve="/usr/sbin/telnetd -h -E $script"
    [ "${1:-}" = raw ] && serve=$script
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    socat TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork EXEC:"$serve",nofork >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.05; done
}

# Under LeakSanitizer: the system D-Bus library keeps a buffer of the session
# bus connection the xcb platform opens, which is not this program's to free.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp

# Starts zorvterm on the host (or with the arguments given) with a private
# profile; sets $zpid and $window, its frame window once shown (zorvterm has
# unmapped windows of the same name). One zorvterm at a time.
start_zorvterm() {
    local args=("$@")
    [ ${#args[@]} -gt 0 ] || args=(-H 127.0.0.1 "$port")
    mkdir -p "$work/run" "$work/config" && chmod 700 "$work/run"
    XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config "$zorvterm" "${args[@]}" >"$work/log" 2>&1 &
    zpid=$!
    pids+=($zpid)
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Zorvane' 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no window"; cat "$work/log"; exit 1; }
}

# The "still connected" question box while it shows (empty otherwise).
question_box() {
    xdotool search --onlyvisible --name '^New Connection to' 2>/dev/null | grep -v "^$window$" | head -1
}
