#!/bin/bash
# End to end under a real X server: real X key events typed into zorvterm's
# session window reach a loopback host, which records every byte it receives:
# letters, Return, the cursor and editing keys, F1 to F12, the keypad with
# Num Lock on and off and in application mode, Ctrl combinations, and on a
# German layout a character typed with AltGr.
# Usage: e2e_typing.sh ZORVTERM   (exit 77: Xvfb is not installed)
. "$(dirname "$0")/e2e_common.sh"
for tool in setxkbmap xwininfo; do command -v $tool >/dev/null || { echo "missing $tool"; exit 1; }; done

start_x
setxkbmap -display "$DISPLAY" us
# The host records what arrives; "!kpam" and "!kpnm" typed by the test ask it
# to switch the terminal's keypad to application or numeric mode.
start_host raw <<HOST
#!/usr/bin/env python3
import os
out = open("$work/received", "ab", buffering=0)
seen = b""
while True:
    data = os.read(0, 4096)
    if not data:
        break
    out.write(data)
    seen = (seen + data)[-16:]
    for word, reply in ((b"!kpam", b"\x1b="), (b"!kpnm", b"\x1b>")):
        if word in seen:
            os.write(1, reply)
            seen = b""
HOST
start_zorvterm
xdotool windowfocus --sync "$window"

# What arrived, without the Telnet negotiation, as a Python bytes literal.
arrived() {
    python3 - "$work/received" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
out, i = bytearray(), 0
while i < len(data):
    b = data[i]
    if b != 0xFF:
        out.append(b); i += 1
    elif i + 1 < len(data) and data[i + 1] == 0xFF:
        out.append(0xFF); i += 2
    elif i + 1 < len(data) and data[i + 1] == 0xFA:  # SB ... IAC SE
        end = data.find(b"\xff\xf0", i + 2)
        i = len(data) if end < 0 else end + 2
    elif i + 1 < len(data) and 0xFB <= data[i + 1] <= 0xFE:
        i += 3
    else:
        i += 2
print(repr(bytes(out)))
PY
}
: >"$work/received"
failed=0
# expect NAME EXPECTED (a Python bytes literal) KEYS...: types the keys with
# xdotool and waits until the host has received exactly EXPECTED after what
# arrived before.
expect() {
    local name=$1 want=$2
    shift 2
    local before now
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
keys() { xdotool key --delay 20 "$@"; }
# Physical keys by X key code (evdev numbering), for the keypad, whose
# keysyms depend on Num Lock.
codes() { "$(dirname "$0")/xkeycodes.py" "$@"; }
kp7=79 kp5=84 kp3=89 kp0=90 kpdot=91 kpplus=86 kpenter=104 numlock=77

expect letters "b'hello X'" eval 'xdotool type --delay 20 "hello "; keys shift+x'
expect Return "b'\\r'" keys Return
expect "cursor keys" "b'\\x1b[A\\x1b[B\\x1b[C\\x1b[D'" keys Up Down Right Left
expect "editing keys" "b'\\x1b[1~\\x1b[2~\\x1b[3~\\x1b[4~\\x1b[5~\\x1b[6~\\x7f'" keys Home Insert Delete End Prior Next BackSpace
expect "F1 twice (Hold Screen on and off), F2 to F5" "b''" keys F1 F1 F2 F3 F4 F5
expect "F6 to F12" "b'\\x1b[17~\\x1b[18~\\x1b[19~\\x1b[20~\\x1b[21~\\x1b[23~\\x1b[24~'" keys F6 F7 F8 F9 F10 F11 F12
expect "Shift+F1, Shift+F6" "b'\\x1b[23~\\x1b[29~'" keys shift+F1 shift+F6
expect "keypad, Num Lock off" "b'7530.'" codes $kp7 $kp5 $kp3 $kp0 $kpdot
# Num Lock itself is PF1 (the default map); the keypad now gives digits.
expect "keypad, Num Lock on" "b'\\x1bOP70.,5\\r'" codes $numlock $kp7 $kp0 $kpdot $kpplus $kp5 $kpenter
expect "PF2 to PF4" "b'\\x1bOQ\\x1bOR\\x1bOS'" keys KP_Divide KP_Multiply KP_Subtract
expect "keypad, application mode" "b'!kpam\\x1bOw\\x1bOp\\x1bOM'" eval 'xdotool type "!kpam"; sleep 0.3; codes $kp7 $kp0 $kpenter'
expect "back to numeric" "b'!kpnm7'" eval 'xdotool type "!kpnm"; sleep 0.3; codes $kp7'
expect "Ctrl combinations" "b'\\x01\\x03\\x1a\\x1b\\x00'" keys ctrl+a ctrl+c ctrl+z ctrl+bracketleft ctrl+at
expect "Tab, Shift+Tab, Escape" "b'\\t\\t\\x1b'" keys Tab shift+Tab Escape

# The menus stay reachable: Alt with an access key the key map leaves alone
# opens its menu; Escape closes it and typing goes on.
# A menu is a mapped override-redirect window (a rebuilt menu's window may
# carry neither the program's class nor a window type when it is shown).
popup_open() {
    local w
    for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
        xwininfo -id "$w" | grep -q "Override Redirect State: yes" || continue
        xwininfo -id "$w" | grep -q "Map State: IsViewable" && return 0
    done
    return 1
}
await_popup() {
    local want=$1 name=$2
    for _ in $(seq 30); do
        if popup_open; then [ "$want" = open ] && { echo "ok: $name"; return; }
        else [ "$want" = closed ] && { echo "ok: $name"; return; }; fi
        sleep 0.1
    done
    echo "FAILED: $name (menu not $want)"
    failed=1
}
keys alt+c
await_popup open "Alt+C opens the Connection menu"
keys Escape
await_popup closed "Escape closes it"
keys Escape
expect "typing after the menu" "b'm'" keys m
keys alt+c
await_popup open "Alt+C opens it again"
keys Escape Escape
keys alt+e
await_popup open "Alt+E opens the Edit menu"
keys Escape
await_popup closed "Escape closes it"
keys Escape
expect "typing after the menus" "b'n'" keys n

# A German layout: Z and Y swap, AltGr+Q types "@", AltGr+7 "{".
setxkbmap -display "$DISPLAY" de
sleep 0.3
expect "German letters" "b'zy\\xf6'" keys z y odiaeresis
expect "AltGr on a German layout" "b'@{'" eval 'xdotool keydown ISO_Level3_Shift key q key 7 keyup ISO_Level3_Shift'
# Dead keys compose with the next letter through the input method.
expect "dead keys on a German layout" "b'\\xe2\\xe9'" keys dead_circumflex a dead_acute e
setxkbmap -display "$DISPLAY" us

exit $failed
