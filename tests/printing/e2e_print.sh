#!/bin/bash
# End to end under a real X server with a private cupsd whose default
# destination is a raw queue that saves each job: zorvterm on a loopback
# host prints the host's transparent section byte for byte, its auto-print
# section as a PDF with the lines the cursor left, and "Print &Page" from
# the menu as a PDF with the screen's text.
# Usage: e2e_print.sh ZORVTERM   (exit 77: Xvfb or cupsd is not installed)
. "$(dirname "$0")/../shell/e2e_common.sh"
. "$(dirname "$0")/cups_common.sh"

start_cupsd
mkdir -p "$work/jobs"
chmod 777 "$work/jobs"
add_raw_queue rawq "$work/jobs" default

# Every byte value four times, as the queue must receive it; on the wire
# 0xFF is doubled (Telnet's IAC) and CR is followed by LF, never NUL alone.
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
payload = bytes(range(256)) * 4
open(work + "/expected.prn", "wb").write(payload)
open(work + "/wire.prn", "wb").write(payload.replace(b"\xff", b"\xff\xff"))
PY
start_host raw <<HOST
#!/bin/bash
printf 'screen marker\r\n'
printf '\033[5i'; cat "$work/wire.prn"; printf '\033[4i'
printf '\033[?5iauto one\r\nauto two\r\n\033[?4i'
printf 'after printing\r\n'
exec sleep 60
HOST

start_x
export CUPS_SERVER
start_zorvterm

# Waits until the jobs folder holds $1 non-empty jobs and cupsd has none
# left to send.
wait_jobs() {
    for _ in $(seq 300); do
        if [ "$(find "$work/jobs" -name 'job-*' -size +0 | wc -l)" -ge "$1" ] && [ -z "$(lpstat -o 2>/dev/null)" ]; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}
pdf_text() { pdftotext -layout "$1" - 2>/dev/null | tr -d '\f' | sed 's/^ *//; s/ *$//' | grep -v '^$'; }

# The auto-print job ends at once, the transparent one 5 s after its end.
wait_jobs 2 || { echo "jobs missing"; ls -l "$work/jobs"; cat "$work/log"; exit 1; }
raw= auto=
for job in $(find "$work/jobs" -name 'job-*' -size +0); do
    if head -c 4 "$job" | grep -q '%PDF'; then auto=$job; else raw=$job; fi
done
[ -n "$raw" ] && cmp "$raw" "$work/expected.prn" || { echo "transparent bytes differ"; ls -l "$work/jobs"; exit 1; }
[ -n "$auto" ] || { echo "no auto-print PDF"; exit 1; }
got=$(pdf_text "$auto" | tr '\n' '|')
[ "$got" = "auto one|auto two|" ] || { echo "auto print gave: $got"; exit 1; }

# Print Page from the menu: a click opens "&Print" (the fifth menu of the
# bar), P is "Print &Page".
xdotool mousemove --window "$window" 264 8 click 1
sleep 0.5
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT"
xdotool key p
wait_jobs 3 || { echo "no page job"; ls -l "$work/jobs"; exit 1; }
page=$(ls -t $(find "$work/jobs" -name 'job-*' -size +0) | head -1)
text=$(pdf_text "$page")
for line in "screen marker" "auto one" "auto two" "after printing"; do
    grep -qx "$line" <<<"$text" || { echo "page lacks \"$line\": $text"; exit 1; }
done
stop_cupsd
echo ok
