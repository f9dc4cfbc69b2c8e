#!/bin/bash
# End to end under a real X server: zorvterm connects to a loopback Telnet
# host whose shell prints a bar of reverse-video blanks, the bar is found in
# a screenshot, and the session window is closed from the Connection menu
# with the "still connected" question answered Yes.
# Usage: e2e_telnet.sh ZORVTERM   (exit 77: Xvfb is not installed)
. "$(dirname "$0")/e2e_common.sh"

start_x
# The host: a shell that prints the bar, then waits.
start_host <<'HOST'
#!/bin/sh
printf '\033[2J\033[H\033[7m%40s\033[0m\r\n' ''
exec sleep 60
HOST
start_zorvterm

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
    box=$(question_box)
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
