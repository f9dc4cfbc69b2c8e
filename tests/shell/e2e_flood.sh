#!/bin/bash
# End to end under a real X server: while the host floods the session window
# with coloured, numbered lines, the Connection menu opens, Close asks the
# "still connected" question and Yes closes the session window, each within a
# second of the X event that asked for it; zorvterm runs on after, and Exit
# ends it with status 0, as it does when chosen during the flood. Two hosts:
# a Telnet server's login shell (through a terminal), and a peer writing as
# fast as the socket takes it, which keeps zorvterm's reader always busy. The
# frame fills the screen so that every frame paints many cells.
# Prints each step's latency in milliseconds.
# Usage: e2e_flood.sh ZORVTERM   (exit 77: Xvfb is not installed)
. "$(dirname "$0")/e2e_common.sh"
command -v xprop >/dev/null || { echo "missing xprop"; exit 1; }

# What each step may take, and how long to keep looking before giving up.
limit_ms=1000
give_up_ms=15000

popup_menu_open() {
    local w
    for w in $(xdotool search --onlyvisible --classname zorvterm 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q POPUP_MENU && return 0
    done
    return 1
}
question_shown() { box=$(question_box); [ -n "$box" ]; }
frame_idle() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "Zorvane Version 3.0" ]; }
frame_digest() { import -window "$window" rgb:- 2>/dev/null | md5sum; }

# measure STEP START COMMAND...: waits until COMMAND succeeds, prints the time
# since START (from now_ms) and marks the run failed past the limit.
failed=0
measure() {
    local step=$1 start=$2
    shift 2
    until "$@"; do
        [ $(($(now_ms) - start)) -le $give_up_ms ] || { echo "$step: not seen in $give_up_ms ms"; exit 1; }
        sleep 0.02
    done
    local took=$(($(now_ms) - start))
    echo "$step: $took ms"
    [ $took -le $limit_ms ] || { echo "$step: slower than $limit_ms ms"; failed=1; }
}

# The frame fills the screen (asked again until it does: a resize made
# while zorvterm still lays out its frame may be undone).
fill_screen() {
    for _ in $(seq 50); do
        xdotool windowsize "$window" 1280 800
        sleep 0.1
        xdotool getwindowgeometry --shell "$window" | grep -qx 'WIDTH=1280' && return
    done
    echo "the frame does not fill the screen"
    exit 1
}

# The flood reaches the screen: the frame looks different a moment later.
await_flood() {
    local first
    for _ in $(seq 50); do
        first=$(frame_digest)
        sleep 0.2
        [ "$(frame_digest)" != "$first" ] && return
    done
    echo "the flood is not on the screen (see /tmp/e2e_flood_fail.png)"
    import -window root /tmp/e2e_flood_fail.png
    exit 1
}

# One step: runs the command (real X events), then measures until `ready` holds.
step() {
    local label=$1 ready=$2 t
    shift 2
    t=$(now_ms)
    "$@"
    measure "$label" "$t" "$ready"
}
click_connection_menu() { xdotool mousemove --window "$window" 50 8 click 1; }
answer_yes() { xdotool key --window "$box" alt+y; }

# The steps, on the zorvterm started last.
check_responsive() {
    fill_screen
    await_flood
    step "Connection menu opens" popup_menu_open click_connection_menu
    step "Close asks the question" question_shown xdotool key c
    step "Yes closes the session window" frame_idle answer_yes

    # zorvterm runs on and its menus still open.
    kill -0 "$zpid" 2>/dev/null || { echo "zorvterm ended"; cat "$work/log"; exit 1; }
    step "Connection menu opens afterwards" popup_menu_open click_connection_menu

    xdotool key x
    expect_clean_exit
}

# Exit from the menu while the session still floods: the question, then Yes
# ends zorvterm.
check_exit_while_flooding() {
    await_flood
    step "Connection menu opens" popup_menu_open click_connection_menu
    step "Exit asks the question" question_shown xdotool key x
    step "Yes ends zorvterm" zorvterm_ended answer_yes
    expect_clean_exit
}
zorvterm_ended() { ! kill -0 "$zpid" 2>/dev/null; }

# zorvterm ends (after Exit) with status 0.
expect_clean_exit() {
    for _ in $(seq 100); do zorvterm_ended && break; sleep 0.1; done
    zorvterm_ended || { echo "zorvterm did not exit"; exit 1; }
    local status=0
    wait "$zpid" || status=$?
    [ $status = 0 ] || { echo "zorvterm exited with status $status"; cat "$work/log"; exit 1; }
}

# The flood: numbered lines in changing colours, endless unless `lines` is set.
cat >"$work/flood.awk" <<'AWK'
BEGIN {
    for (i = 0; !lines || i < lines; i++)
        printf "\033[3%d;4%dmflood line %d\033[0m plain text after it\r\n", i % 7 + 1, (i + 3) % 8, i
}
AWK

start_x

echo "Telnet server:"
start_host <<HOST
#!/bin/sh
exec awk -f "$work/flood.awk"
HOST
start_zorvterm
check_responsive
echo "Telnet server, Exit:"
start_zorvterm
check_exit_while_flooding

echo "Peer at full speed:"
awk -v lines=20000 -f "$work/flood.awk" >"$work/flood.txt"
# Ends with the connection: cat fails once the socket is closed.
start_host raw <<HOST
#!/bin/sh
while cat "$work/flood.txt"; do :; done
HOST
start_zorvterm
check_responsive
exit $failed
