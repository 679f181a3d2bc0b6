#!/usr/bin/env bash
# Whole-process CPU of the Qt Quick board item against a Text moved by a
# NumberAnimation, each a 1,280 × 72 board scrolling 333 pixels a second in a
# window on a virtual X server, 20 s each, at device pixel ratios 1 and 2;
# then the frames each renders a second, counted in a run of its own (the
# count's log costs CPU).
# Usage: bench/quick-cpu.sh [BUILD_DIR] (default build; it needs the target
# dotticker-quick-cpu).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runner=$build/bench/dotticker-quick-cpu
seconds=${SECONDS_EACH:-20}
[ -x "$runner" ] || { echo "quick-cpu: no $runner; build the target dotticker-quick-cpu" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 2600x400x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(<"$work/display")

# CPU seconds (user + system) of a process so far.
cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"
}

# Runs one scene for $seconds after a second to settle; prints its CPU share.
measure() {
    local scene=$1 ratio=$2
    env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$ratio" QSG_RENDER_LOOP=basic "$runner" "bench/quick-cpu/$scene.qml" \
        2>"$work/$scene.log" &
    local pid=$!
    sleep 1
    local before after
    before=$(cpu_seconds "$pid")
    sleep "$seconds"
    after=$(cpu_seconds "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN { printf "%.3f", (a - b) / s }'
}

# Frames a scene renders a second, over a 6 s run from its start.
frame_rate() {
    local scene=$1
    env QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic QSG_RENDER_TIMING=1 "$runner" "bench/quick-cpu/$scene.qml" \
        2>"$work/$scene-frames.log" &
    local pid=$!
    sleep 6
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    grep -c 'frame rendered' "$work/$scene-frames.log" | awk '{ printf "%.0f", $1 / 6 }'
}

echo "| Device pixel ratio | Item, CPU share | Text + NumberAnimation | Item ÷ Text |"
echo "|---|---|---|---|"
for ratio in 1 2; do
    item=$(measure Ticker "$ratio")
    text=$(measure Text "$ratio")
    awk -v r="$ratio" -v i="$item" -v t="$text" 'BEGIN { printf "| %d | %.1f %% | %.1f %% | %.2f |\n", r, 100 * i, 100 * t, i / t }'
done
echo
echo "Frames a second: item $(frame_rate Ticker), Text $(frame_rate Text)"

