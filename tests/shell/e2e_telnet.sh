#!/bin/bash
# End to end under a real X server: zorvterm connects to a loopback Telnet
# host whose shell prints a bar of reverse-video blanks, the bar is found in
# a screenshot, and the session window is closed from the Connection menu
# with the "still connected" question answered Yes.
# Usage: e2e_telnet.sh ZORVTERM   (exit 77: Xvfb is not installed)
set -u
zorvterm=$1
command -v Xvfb >/dev/null || exit 77
for tool in xdotool import socat; do command -v $tool >/dev/null || { echo "missing $tool"; exit 1; }; done

work=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT

display=
for n in $(seq 60 99); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free display"; exit 1; }
Xvfb :$display -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.05; done
export DISPLAY=:$display

# The host: a shell that prints the bar, then waits.
cat > "$work/host.sh" <<'HOST'
#!/bin/sh
printf '\033[2J\033[H\033[7m%40s\033[0m\r\n' ''
exec sleep 60
HOST
chmod +x "$work/host.sh"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
socat TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork EXEC:"/usr/sbin/telnetd -h -E $work/host.sh",nofork >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && break; sleep 0.05; done

mkdir -p "$work/run" "$work/config" && chmod 700 "$work/run"
XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config "$zorvterm" -H 127.0.0.1 $port >"$work/log" 2>&1 &
zpid=$!
pids+=($zpid)

window=
for _ in $(seq 100); do
    window=$(xdotool search --name 'Zorvane' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window"; cat "$work/log"; exit 1; }

# The bar: a run of light pixels at least 200 wide on one screen row.
found=0
for _ in $(seq 50); do
    import -window root "$work/shot.png" 2>/dev/null
    longest=$(convert "$work/shot.png" -threshold 60% -depth 8 gray:- | python3 -c '
import sys
data = sys.stdin.buffer.read(); width = 1280
best = 0
for y in range(len(data) // width):
    run = 0
    for b in data[y * width:(y + 1) * width]:
        run = run + 1 if b else 0
        best = max(best, run)
print(best)')
    # A window with no bar has no light run this long below the menus.
    if [ "$longest" -ge 200 ]; then found=1; break; fi
    sleep 0.2
done
[ $found = 1 ] || { echo "host text not seen (longest light run $longest)"; cp "$work/shot.png" /tmp/e2e_fail.png; exit 1; }

# Close the session window from the menu and answer Yes.
xdotool mousemove --window "$window" 50 8 click 1
sleep 0.3
xdotool key c
for _ in $(seq 50); do
    box=$(xdotool search --name '^New Connection to' 2>/dev/null | grep -v "^$window$" | head -1)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || { echo "no still-connected question"; exit 1; }
xdotool key --window "$box" alt+y
for _ in $(seq 50); do
    title=$(xdotool getwindowname "$window" 2>/dev/null)
    [ "$title" = "Zorvane Version 3.0" ] && exit 0
    sleep 0.1
done
echo "session window still open: $title"
exit 1
