#!/usr/bin/env bash
# Whole-process CPU of the Qt Quick board item against a Text moved by a
# NumberAnimation, each a 1,280 × 72 board scrolling 333 pixels a second in a
# window on a virtual X server, 20 s each, at device pixel ratios 1 and 2;
# beside them a full-window Rectangle nudged by a NumberAnimation, the least
# that any scene covering the window each frame costs. The window renders
# with OpenGL: on a machine without a GPU, Mesa's llvmpipe, whose rasteriser
# threads do on the CPU what a GPU would do; their share is given apart. The
# runs take turns, round after round (3 rounds), so that a machine busy for a
# while weighs on all of them alike; each figure is the median of its rounds.
# Then the frames each scene renders a second, counted in a run of its own
# (the count's log costs CPU).
# Usage: bench/quick-cpu.sh [BUILD_DIR] (default build; it needs the target
# dotticker-quick-cpu). SECONDS_EACH and ROUNDS change the lengths.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runner=$build/bench/dotticker-quick-cpu
seconds=${SECONDS_EACH:-20}
rounds=${ROUNDS:-3}
[ -x "$runner" ] || { echo "quick-cpu: no $runner; build the target dotticker-quick-cpu" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 2600x400x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(<"$work/display")
export DISPLAY

# CPU seconds (user + system) of a process so far, then those of its
# rasteriser threads (llvmpipe-0, llvmpipe-1, …).
cpu_seconds() {
    local pid=$1 task total=0 rasteriser=0 stat ticks
    for task in /proc/"$pid"/task/*; do
        stat=$(<"$task/stat") || continue
        # The fields after the command name: utime and stime are the 12th and 13th.
        read -ra fields <<<"${stat##*) }"
        ticks=$((fields[11] + fields[12]))
        total=$((total + ticks))
        [[ $(<"$task/comm") == llvmpipe-* ]] && rasteriser=$((rasteriser + ticks))
    done
    awk -v hz="$(getconf CLK_TCK)" -v t="$total" -v r="$rasteriser" 'BEGIN { print t / hz, r / hz }'
}

# Runs one scene for $seconds after a second to settle; prints its CPU share
# and its rasteriser threads' share.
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
    awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN {
        split(a, after, " "); split(b, before, " ")
        printf "%.4f %.4f", (after[1] - before[1]) / s, (after[2] - before[2]) / s
    }'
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

scenes=(Ticker Text Rectangle)
for _ in $(seq "$rounds"); do
    for ratio in 1 2; do
        for scene in "${scenes[@]}"; do
            measure "$scene" "$ratio" >>"$work/$scene$ratio"
            echo >>"$work/$scene$ratio"
        done
    done
done

# The median of a scene's rounds: of its CPU share (1), its rasteriser's
# share (2), or the share without the rasteriser (3).
median() {
    awk -v column="$2" '{ print column == 3 ? $1 - $2 : $column }' "$work/$1" | sort -g | awk '{ share[NR] = $1 } END {
        printf "%.4f", NR % 2 ? share[(NR + 1) / 2] : (share[NR / 2] + share[NR / 2 + 1]) / 2
    }'
}
# Every round's CPU share of a scene, in per cent.
rounds_of() {
    awk '{ printf "%s%.1f", (NR > 1 ? ", " : ""), 100 * $1 }' "$work/$1"
}

echo "| Device pixel ratio | Item | Text + NumberAnimation | Item ÷ Text | Goal ≤ 0.35 | Rectangle (least) |"
echo "|---|---|---|---|---|---|"
for ratio in 1 2; do
    awk -v r="$ratio" -v i="$(median "Ticker$ratio" 1)" -v t="$(median "Text$ratio" 1)" \
        -v least="$(median "Rectangle$ratio" 1)" -v ir="$(rounds_of "Ticker$ratio")" -v tr="$(rounds_of "Text$ratio")" 'BEGIN {
        printf "| %d | %.1f %% (%s) | %.1f %% (%s) | %.2f | %s | %.1f %% |\n", r, 100 * i, ir, 100 * t, tr, i / t,
            i / t <= 0.35 ? "met" : "not met", 100 * least
    }'
done
awk -v one="$(median Ticker1 1)" -v two="$(median Ticker2 1)" 'BEGIN {
    printf "\nItem at ratio 2 ÷ item at ratio 1: %.2f (goal ≤ 1.2, %s)\n", two / one, two / one <= 1.2 ? "met" : "not met"
}'

echo
echo "Without the rasteriser threads (on a GPU, the GPU's work):"
echo
echo "| Device pixel ratio | Item | Text + NumberAnimation | Item ÷ Text | Rectangle |"
echo "|---|---|---|---|---|"
for ratio in 1 2; do
    awk -v r="$ratio" -v i="$(median "Ticker$ratio" 3)" -v t="$(median "Text$ratio" 3)" \
        -v least="$(median "Rectangle$ratio" 3)" 'BEGIN {
        printf "| %d | %.1f %% | %.1f %% | %.2f | %.1f %% |\n", r, 100 * i, 100 * t, i / t, 100 * least
    }'
done
echo
echo "Frames a second: item $(frame_rate Ticker), Text $(frame_rate Text), Rectangle $(frame_rate Rectangle)"
