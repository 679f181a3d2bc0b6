#!/usr/bin/env bash
# The demonstration program at its fastest: on a virtual X server, start the
# show and turn TrackBar1 to 1 (ShowInterval 1 ms) from the keyboard, then
# report the ticks a second and the CPU seconds of the program, and of the X
# server, per 1,000 ticks; once on a screen of 96 dpi and once of 192 dpi (the
# X resource Xft.dpi), where Qt draws at a device pixel ratio of 2.
# Ticks are counted by the preloaded libtickcounter.so, CPU time is read from
# /proc. Usage: bench/demo-cpu.sh [build directory] [seconds to measure]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
seconds=${2:-20}
demo=$build/app/dotticker-demo
counter=$build/bench/libtickcounter.so
for file in "$demo" "$counter"; do
    [ -e "$file" ] || { echo "demo-cpu: $file is missing; build $build first" >&2; exit 1; }
done

name=demo-cpu
source bench/demo-on-xvfb.sh

# CPU time of a process in clock ticks: user plus system (fields 14 and 15;
# the command name in field 2 is cut off first, as it may hold blanks).
cpu_ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}
ticks() {
    od -An -t u8 -N 8 "$work/ticks" | tr -d ' '
}

start_xvfb

measure() {
    local dpi=$1
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
    start_fast_demo LD_PRELOAD="$(realpath "$counter")" DOTTICKER_TICK_COUNTER="$work/ticks"
    sleep 3

    local cpu_start xvfb_start ticks_start cpu_end xvfb_end ticks_end
    cpu_start=$(cpu_ticks "$demo_pid")
    xvfb_start=$(cpu_ticks "$xvfb_pid")
    ticks_start=$(ticks)
    sleep "$seconds"
    cpu_end=$(cpu_ticks "$demo_pid")
    xvfb_end=$(cpu_ticks "$xvfb_pid")
    ticks_end=$(ticks)
    kill "$demo_pid"
    wait "$demo_pid" 2>/dev/null || true
    demo_pid=

    awk -v ticks=$((ticks_end - ticks_start)) -v program=$((cpu_end - cpu_start)) \
        -v server=$((xvfb_end - xvfb_start)) -v hertz="$(getconf CLK_TCK)" -v seconds="$seconds" \
        -v cores="$(nproc)" -v dpi="$dpi" '
    BEGIN {
        if (ticks < seconds * 100) {
            printf "demo-cpu: only %d ticks in %d s: ShowInterval did not reach 1\n", ticks, seconds > "/dev/stderr"
            exit 1
        }
        printf "Demonstration program, ShowInterval 1, virtual X server at %d dpi (device pixel ratio %d), %d cores, %d s measured\n", dpi, int(dpi / 96), cores, seconds
        printf "ticks: %d (%.0f per second)\n", ticks, ticks / seconds
        printf "program CPU: %.3f s per 1,000 ticks (%.0f%% of one core)\n", program / hertz * 1000 / ticks, program / hertz / seconds * 100
        printf "X server CPU: %.3f s per 1,000 ticks\n", server / hertz * 1000 / ticks
    }'
}

measure 96
echo
measure 192
