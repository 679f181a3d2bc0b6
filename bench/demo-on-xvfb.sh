# Sourced by demo-cpu.sh and demo-profile.sh: a virtual X server, and the
# demonstration program on it scrolling at ShowInterval 1. The sourcing script
# sets `name` (for its messages) and `demo` (the program) first.
work=$(mktemp -d)
xvfb_pid=
demo_pid=
cleanup() {
    [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb on a free display and exports DISPLAY. -noreset: the server
# keeps the root window's resources between programs.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "$name: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$(<"$work/display")
}

# Starts the demonstration program with the environment given as NAME=value
# arguments, then its show, and turns TrackBar1 to 1 ms from the keyboard.
start_fast_demo() {
    env QT_QPA_PLATFORM=xcb "$@" "$demo" 2>"$work/demo.log" &
    demo_pid=$!
    # Found by its process: in a non-UTF-8 locale the caption xdotool's --name reads is garbled.
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$demo_pid" | head -1)
    [ -n "$window" ] || { echo "$name: no demonstration window" >&2; exit 1; }
    sleep 1
    # Button1 has the focus: Space starts the show. Three tabs reach TrackBar1;
    # Home gives 0, which the board ignores, and Right gives 1.
    xdotool windowfocus --sync "$window"
    xdotool key --delay 50 space Tab Tab Tab Home Right
}
