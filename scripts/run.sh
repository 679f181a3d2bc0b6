#!/usr/bin/env bash
# Installs what is missing, builds the demo into ./build and opens its window.
#
# Where no display can be reached, it runs the demo on a virtual X server instead: presses "開始",
# lets the show run for a few seconds, saves a screenshot of the window to build/screenshot.png
# (or to the path given as the first argument), prints where it is and closes the program.
# The second argument sets the virtual screen's pixels per inch (the X resource Xft.dpi; 96 if
# not given).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target dotticker-demo
program=build/app/dotticker-demo

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$program"
fi

screenshot=${1:-build/screenshot.png}
dpi=${2:-96}
echo "No display can be reached: showing the demo on a virtual X server."

work=$(mktemp -d)
server=
demo=
stop() {
    [ -z "$demo" ] || kill "$demo" 2>/dev/null || true
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    wait
    rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display number and writes it to descriptor 3 once it accepts clients.
# -noreset: the server keeps the screen's resources when the client that set them leaves.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 150); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start." >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
# A desktop session provides a private runtime directory; without one Qt prints a warning.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$program" &
demo=$!
# Found by its process: in a non-UTF-8 locale the caption xdotool's --name reads is garbled.
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$demo" | head -n 1) \
    || { echo "The demo's window did not appear." >&2; exit 1; }

# Press "開始": the middle of the button at 16, 96 (57 x 25) in the window's client area at 96 dpi;
# the layout and Qt's device pixel ratio together scale it by the screen's pixels per inch over 96.
xdotool mousemove --window "$window" $((44 * dpi / 96)) $((108 * dpi / 96)) click 1
sleep 4
mkdir -p "$(dirname "$screenshot")"
import -window "$window" "$screenshot"
echo "Screenshot of the running show: $screenshot"
