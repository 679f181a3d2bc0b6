#!/usr/bin/env bash
# Where the demonstration program's time goes at ShowInterval 1 on a virtual X
# server: records it with perf (Debian's linux-perf) for some seconds and
# prints the share of its samples in the parts of a tick, each counted with
# what it calls, then the functions that take the most samples themselves.
# Usage: bench/demo-profile.sh [build directory] [seconds to record]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
seconds=${2:-10}
demo=$build/app/dotticker-demo
[ -e "$demo" ] || { echo "demo-profile: $demo is missing; build $build first" >&2; exit 1; }
command -v perf >/dev/null || { echo "demo-profile: perf is missing (apt-get install linux-perf)" >&2; exit 1; }

name=demo-profile
source bench/demo-on-xvfb.sh
start_xvfb
start_fast_demo
sleep 2

perf record -q -F 2000 --call-graph dwarf,16384 -p "$demo_pid" -o "$work/perf.data" -- sleep "$seconds" 2>/dev/null

echo "Demonstration program at ShowInterval 1 on Xvfb, $seconds s recorded; shares of its samples"
echo
echo "With what each calls:"
perf report -i "$work/perf.data" --children --sort sym --stdio -g none 2>/dev/null \
    | grep -E '\] (TTimer::timerEvent|DotTicker::Show::timerTick|QWidgetRepaintManager::paintAndFlush|QBackingStore::beginPaint|QXcbConnection::sync|TCustomPanel::paintEvent|QRasterPaintEngine::drawImage|QBackingStore::flush|xcb_wait_for_event|g_main_context_iteration|TForm1::DotTicker1LineNext)$' \
    | awk '!seen[$NF]++ { printf "  %s  %s\n", $1, $NF }'
echo
echo "By themselves:"
perf report -i "$work/perf.data" --no-children --sort dso,sym --stdio -g none 2>/dev/null \
    | grep -E '^ +[0-9]' | head -12
