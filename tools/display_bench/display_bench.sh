#!/bin/bash
# Display speed of whole terminal programs: how long each takes from its start
# until it shows the final screen of a large plain-text stream, under Xvfb.
#
#   display_bench.sh [--build DIR] [--mb N] [--rounds N] [--programs "zorvterm xterm st"]
#
# The stream is `streamgen --mb N plain` (default 32 MB) followed by a final
# screen: every one of the 24 rows overwritten with 80 blanks on a magenta
# background (CUP, SGR 45, blanks; no reliance on autowrap or on erasing with
# the background colour). A program has shown the final screen when a
# rectangle inside every program's text area is magenta everywhere;
# display_probe starts the program, polls that rectangle every 5 ms with one
# XGetImage and prints the seconds from the start.
#
#   zorvterm  zorvterm -H 127.0.0.1 PORT, the peer a socat listener that sends
#             the stream raw (no Telnet negotiation; the plain stream holds no
#             0xFF byte, checked below) and then keeps the connection open
#   xterm     xterm -e sh -c 'cat FILE; exec sleep 600'
#   st        st -e sh -c 'cat FILE; exec sleep 600'
#
# The commands that follow cat keep the window open: when cat ends the
# program has read every byte but may not have drawn the last screen yet, so
# the program's exit is no measure. Every program is measured from its own
# start, start-up included. Rounds alternate the order of the programs.
set -u

build=build
mb=32
rounds=5
programs="zorvterm xterm st"
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --mb) mb=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        --programs) programs=$2; shift 2 ;;
        *) echo "usage: $0 [--build DIR] [--mb N] [--rounds N] [--programs LIST]" >&2; exit 2 ;;
    esac
done

bin=$(cd "$build/bin" && pwd) || exit 2
for tool in Xvfb socat ss; do
    command -v $tool >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
for tool in streamgen zorvterm display_probe; do
    [ -x "$bin/$tool" ] || { echo "missing $bin/$tool (build it first)" >&2; exit 2; }
done
st=$(command -v st || command -v stterm)

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# The stream and its final screen.
stream=$work/plain.vt
"$bin/streamgen" --mb "$mb" -o "$stream" plain || exit 1
if [ "$(tr -dc '\377' <"$stream" | wc -c)" -ne 0 ]; then
    echo "the stream holds 0xFF bytes, which a Telnet peer would have to double" >&2
    exit 1
fi
blanks=$(printf '%80s' '')
for row in $(seq 24); do printf '\033[%d;1H\033[0;45m%s' "$row" "$blanks"; done >>"$stream"
printf '\033[0m' >>"$stream"

# A private X server; it picks a free display number itself and reports it,
# so no other server that starts meanwhile can be taken for ours, and it
# admits only clients with its cookie, so no program started elsewhere for
# another display can draw on it. (The server takes every cookie in its file
# whatever display the entry names; the clients' entry names the real one.)
for tool in xauth mcookie; do
    command -v $tool >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
cookie=$(mcookie)
touch "$work/server.auth" "$work/client.auth"
xauth -q -f "$work/server.auth" add :0 . "$cookie" || exit 1
Xvfb -displayfd 3 -auth "$work/server.auth" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 3>"$work/display" &
xvfb=$!
pids+=("$xvfb")
display=
for _ in $(seq 200); do
    display=$(cat "$work/display" 2>/dev/null)
    [ -n "$display" ] && break
    sleep 0.05
done
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display
export XAUTHORITY=$work/client.auth
xauth -q -f "$XAUTHORITY" add ":$display" . "$cookie" || exit 1

# The host side of the Telnet session: the stream, then an open connection.
cat >"$work/host.sh" <<'HOST'
#!/bin/sh
cat "$1"
exec sleep 600
HOST
chmod +x "$work/host.sh"

# The text area of all three programs (each at the screen's top left, 80 x 24)
# holds this rectangle.
# shellcheck disable=SC2054  # the commas belong to the option values
probe=("$bin/display_probe" --rect 100,100,300,180 --min 100,0,100 --max 255,60,255 --interval 5 --timeout 300 --)

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

run_zorvterm() {
    local port home
    port=$(free_port)
    socat TCP-LISTEN:"$port",bind=127.0.0.1,reuseaddr EXEC:"$work/host.sh $stream" >/dev/null 2>&1 &
    local peer=$!
    for _ in $(seq 200); do
        [ -n "$(ss -ltnH "sport = :$port")" ] && break
        sleep 0.01
    done
    home=$(mktemp -d -p "$work")
    mkdir -m 700 "$home/run"
    XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config "${probe[@]}" "$bin/zorvterm" -H 127.0.0.1 "$port"
    local status=$?
    kill $peer 2>/dev/null
    wait $peer 2>/dev/null
    return $status
}

# The command lines are for the inner shell, hence the single quotes.
# shellcheck disable=SC2016
run_xterm() {
    "${probe[@]}" xterm -e sh -c 'cat "$1"; exec sleep 600' sh "$stream"
}

# shellcheck disable=SC2016
run_st() {
    "${probe[@]}" "$st" -e sh -c 'cat "$1"; exec sleep 600' sh "$stream"
}

# Minimum and median of the numbers in a file, one a line.
min_median() {
    sort -n "$1" | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "- -"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.3f %.3f\n", v[1], m }'
}

echo "machine: $(uname -srm), $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "stream: $mb MB plain + final screen, $(stat -c %s "$stream") bytes; $rounds rounds; display :$display"
read -r -a order <<<"$programs"
for round in $(seq "$rounds"); do
    line="round $round:"
    for program in "${order[@]}"; do
        seconds=$("run_$program") || seconds=
        if [ -n "$seconds" ]; then
            echo "$seconds" >>"$work/$program.times"
            line+=" $program $seconds s"
        else
            line+=" $program failed"
        fi
    done
    echo "$line"
    order=("${order[@]:1}" "${order[0]}")
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
kill -0 $xvfb 2>/dev/null || { echo "the X server ended during the run" >&2; exit 1; }

printf '%-10s %8s %8s\n' program "min s" "median s"
for program in $programs; do
    touch "$work/$program.times"
    read -r min median < <(min_median "$work/$program.times")
    printf '%-10s %8s %8s\n' "$program" "$min" "$median"
    eval "median_$program=$median"
done
if [[ " $programs " == *" zorvterm "* ]]; then
    for other in $programs; do
        [ "$other" = zorvterm ] && continue
        awk -v a="${median_zorvterm:--}" -v b="$(eval echo "\${median_$other:--}")" -v o="$other" \
            'BEGIN { if (a != "-" && b != "-" && b > 0) printf "zorvterm / %s (medians): %.3f\n", o, a / b }'
    done
fi
