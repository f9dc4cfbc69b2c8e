#!/bin/bash
# End to end under a real X server: zorvterm opens a Telnet session from a
# file with many settings away from their defaults and saves it; the settings
# sheet is opened from the Connection menu, every page is visited with
# Ctrl+Tab and OK pressed with Return; the file saved again is byte-identical.
# Then a Session Title typed into the sheet names the main window.
# Usage: e2e_settings.sh ZORVTERM MAKE_SESSION_FILE   (exit 77: no Xvfb)
. "$(dirname "$0")/../shell/e2e_common.sh"
maker=$2

start_x
start_host <<'HOST'
#!/bin/sh
exec sleep 60
HOST
session=$work/many.zvq
"$maker" "$session" 127.0.0.1 "$port" || { echo "cannot write the session file"; exit 1; }
start_zorvterm -F "$session"

# Opens the Connection menu and picks the item with access key $1.
connection_menu() {
    xdotool mousemove --window "$window" 50 8 click 1
    sleep 0.3
    xdotool key "$1"
}

# Saves the session through the menu into its file and waits for the new file.
save_session() {
    rm -f "$session"
    connection_menu s
    for _ in $(seq 50); do [ -s "$session" ] && return 0; sleep 0.1; done
    echo "the session was not saved"; cat "$work/log"; exit 1
}

# Opens the sheet from the menu; sets $sheet and gives it the keyboard.
open_sheet() {
    connection_menu t
    sheet=
    for _ in $(seq 50); do
        sheet=$(xdotool search --onlyvisible --name '^Zorvane Settings$' 2>/dev/null | head -1)
        [ -n "$sheet" ] && break
        sleep 0.1
    done
    [ -n "$sheet" ] || { echo "no settings sheet"; cat "$work/log"; exit 1; }
    xdotool windowfocus --sync "$sheet"
    # Give the sheet time to take the focus into its first field before keys arrive.
    sleep 0.5
}

wait_sheet_closed() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^Zorvane Settings$' >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "the sheet did not close"; exit 1
}

save_session
cp "$session" "$work/first.zvq"

# A session's sheet has at most eleven pages: eleven Ctrl+Tab visit every one
# of them however many there are; Return then presses OK from any page.
open_sheet
for _ in $(seq 11); do xdotool key --delay 100 ctrl+Tab; done
xdotool key Return
wait_sheet_closed

save_session
if ! cmp "$work/first.zvq" "$session"; then
    echo "the visit changed the session file (offset, before, after in octal):"
    cmp -l "$work/first.zvq" "$session" | head -20
    exit 1
fi

open_sheet
xdotool type --delay 20 'E2E Host'
xdotool key Return
wait_sheet_closed
for _ in $(seq 50); do
    title=$(xdotool getwindowname "$window" 2>/dev/null)
    case $title in "E2E Host - Zorvane Version 3.0"*) exit 0 ;; esac
    sleep 0.1
done
echo "main window caption: $title"
exit 1
