#!/usr/bin/env bash
# Runs a Qt test program on the X11 platform plugin under a private Xvfb,
# with a private runtime folder and profile. Exits 77 (skipped) where Xvfb is
# not installed.
set -u
command -v Xvfb >/dev/null || exit 77
work=$(mktemp -d)
xpid=
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
display=
for _ in $(seq 200); do
    display=$(cat "$work/display")
    [ -n "$display" ] && break
    sleep 0.05
done
[ -n "$display" ] || { echo "Xvfb did not start"; exit 1; }

mkdir -p "$work/run" "$work/config" "$work/data" && chmod 700 "$work/run"
# Under LeakSanitizer: the system D-Bus library keeps a buffer of the session
# bus connection the xcb platform opens, which is not this program's to free.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp \
DISPLAY=:$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config \
XDG_DATA_HOME=$work/data "$@"
