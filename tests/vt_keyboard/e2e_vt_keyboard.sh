#!/bin/bash
# End to end under a real X server: the VT keyboard window, opened from the
# View menu of a session connected to a loopback host that records what it
# receives, clicked with real X mouse events; then a key typed on the
# keyboard still reaches the session.
# Usage: e2e_vt_keyboard.sh ZORVTERM   (exit 77: Xvfb is not installed)
. "$(dirname "$0")/../shell/e2e_common.sh"

start_x
start_host raw <<HOST
#!/usr/bin/env python3
import os
out = open("$work/received", "ab", buffering=0)
while True:
    data = os.read(0, 4096)
    if not data:
        break
    out.write(data)
HOST
: >"$work/received"
start_zorvterm
xdotool windowfocus --sync "$window"

# What arrived, as a Python bytes literal.
arrived() { python3 -c "import sys; print(repr(open(sys.argv[1], 'rb').read()))" "$work/received"; }

# The View menu by its access keys: Alt+V, then V for "VT Keyboard".
xdotool key --delay 100 alt+v
sleep 0.3
xdotool key v
keyboard=
for _ in $(seq 50); do
    keyboard=$(xdotool search --onlyvisible --name '^VT Keyboard$' 2>/dev/null | head -1)
    [ -n "$keyboard" ] && break
    sleep 0.1
done
[ -n "$keyboard" ] || { echo "FAILED: no VT Keyboard window"; cat "$work/log"; exit 1; }
echo "ok: VT Keyboard window shown"

# The centres of the keys, in the window (the picture fills it from 0,0).
declare -A key=([LeftShift]="20 98" [A]="61 79" [PF1]="409 41" [Ctrl]="10 79" [C]="106 98"
                [CapsLock]="35 79" [Q]="55 60")
click() {
    local k
    for k in "$@"; do
        # shellcheck disable=SC2086
        xdotool mousemove --window "$keyboard" ${key[$k]} click 1
        sleep 0.1
    done
}

failed=0
# expect NAME EXPECTED (a Python bytes literal) COMMAND...: runs the command
# and waits until the host has received exactly EXPECTED after what arrived
# before.
expect() {
    local name=$1 want=$2 before now
    shift 2
    before=$(arrived)
    "$@"
    for _ in $(seq 50); do
        now=$(arrived)
        python3 -c "import sys; b=$before; n=$now; sys.exit(0 if n[len(b):] == $want else 1)" && { echo "ok: $name"; return; }
        python3 -c "import sys; b=$before; n=$now; sys.exit(0 if len(n) - len(b) > len($want) else 1)" && break
        sleep 0.1
    done
    echo "FAILED: $name: got $(python3 -c "b=$before; n=$now; print(repr(n[len(b):]))"), want $want"
    failed=1
}

# The Telnet negotiation has settled before the first click.
sleep 0.5
expect "Shift, A" "b'A'" click LeftShift A
expect "PF1" "b'\\x1bOP'" click PF1
expect "Ctrl, C" "b'\\x03'" click Ctrl C
expect "Caps Lock, Q, Q, Caps Lock" "b'QQ'" click CapsLock Q Q CapsLock
# The focus stayed in the session window: a key typed now reaches the host.
expect "typed afterwards" "b'z'" xdotool key z
[ -n "${ZV_E2E_SHOT:-}" ] && import -window root "$ZV_E2E_SHOT"

exit $failed
