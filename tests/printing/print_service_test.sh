#!/bin/bash
# The print service on a private cupsd: the test program runs once with no
# queue, once with a raw default queue, once with the service stopped.
# Usage: print_service_test.sh PROGRAM
set -u
program=$1
work=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/cups_common.sh"

mkdir -p "$work/run" && chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen ZV_PRINT_WORK=$work
start_cupsd
ZV_PRINT_PHASE=empty "$program" || exit 1
add_raw_queue rawq "$work/rawq.prn" default
ZV_PRINT_PHASE=queue ZV_RAW_OUT=$work/rawq.prn "$program" || exit 1
stop_cupsd
ZV_PRINT_PHASE=stopped "$program" || exit 1
