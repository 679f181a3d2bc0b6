#!/usr/bin/env python3
"""End-to-end test of the demo program in a real X window on a virtual X server (Xvfb) with a window manager.

Runs the program three times under openbox, on screens of 96, 120 and 192 pixels per inch (the X resource
Xft.dpi, which Qt reads from the root window's RESOURCE_MANAGER). Each time it finds the window and checks its
caption, presses "開始" where the scaled layout puts it, checks on screenshots that the board's dots scroll right to
left in whole dot cells of the same size, and that the first line is lit in yellow, then closes the window as a
window manager would and checks that the program exits 0 without printing errors.
At 96 dpi the window's frame must be 690 × 412 at 183, 159. At 120 dpi the controls are 15/12 of their stored
places and sizes, and the window scrolls them: a turn of the mouse wheel moves the client area up. At 192 dpi Qt
draws at a device pixel ratio of 2 and every dot cell is 6 × 6 screen pixels.

Works in any locale: the window is found by the program's process and its caption is read as UTF-8 from
_NET_WM_NAME, the property window managers show. (The legacy WM_NAME that xdotool's --name matches is
converted through the locale by Xlib and is garbled in a non-UTF-8 one.)

Usage: demo_end_to_end.py PATH/TO/dotticker-demo
Needs Xvfb, openbox, xdotool, xwininfo, xprop and ImageMagick's import; speaks to libX11 through ctypes to
read the caption, set the X resources and close the window."""

import ctypes
import os
import subprocess
import sys
import tempfile
import time

CAPTION = "電光掲示板サンプル"
START_BUTTON = (16, 96, 57, 25)  # left, top, width, height in the client area at 96 dpi
BOARD = (16, 16, 369, 72)
YELLOW = (255, 255, 0)
GRAY = (128, 128, 128)  # the board's gaps
DOT_PITCH = 3
OUTER = (183, 159, 690, 412)  # the frame's place and size
# Seconds any one step may take: a bound for a machine too busy to let the programs run, not an expectation.
WAIT_LIMIT = 60


class Failure(Exception):
    pass


def wait_for(what, timeout, attempt, interval=0.1):
    """Calls attempt until it returns something true, for at most timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = attempt()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def wait_until_passes(what, timeout, check, interval=0.2):
    """Calls check until it raises no Failure, for at most timeout seconds; then raises its last Failure.
    For what a program shows some moment after a step, however slowly a busy machine lets it draw."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            return check()
        except Failure as problem:
            if time.monotonic() > deadline:
                raise Failure(f"after {timeout} s {what}: {problem}") from None
        time.sleep(interval)


def start_xvfb(work, screen="1920x1200"):
    """Starts Xvfb with a screen of the given size on a free display (it picks
    the number and reports it when ready)."""
    number_file = os.path.join(work, "display")
    with open(number_file, "w") as report:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(report.fileno()), "-screen", "0", screen + "x24", "-nolisten", "tcp"],
            pass_fds=(report.fileno(),), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def display_number():
        if server.poll() is not None:
            raise Failure(f"Xvfb ended with status {server.returncode}")
        with open(number_file) as report:
            text = report.read()
        return text.strip() if text.endswith("\n") else None

    return server, ":" + wait_for("Xvfb to start", WAIT_LIMIT, display_number)


def run(command, environment, check=True):
    result = subprocess.run(command, env=environment, capture_output=True, timeout=WAIT_LIMIT)
    if check and result.returncode != 0:
        raise Failure(f"{command[0]} failed: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def find_window(demo, environment, output, x_server):
    """The id of the program's visible window, once it has the expected caption."""
    def search():
        if demo.poll() is not None:
            raise Failure(f"the program ended with status {demo.returncode} before its window showed: "
                          f"{printed(output)}")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(demo.pid)],
                               env=environment, capture_output=True, timeout=WAIT_LIMIT)
        for window in found.stdout.split():
            caption = x_server.utf8_property(int(window), b"_NET_WM_NAME")
            if caption == CAPTION:
                return window.decode()
            if caption is not None:
                raise Failure(f'the window\'s caption is "{caption}", not "{CAPTION}"')
        return None

    return wait_for(f'the window "{CAPTION}"', WAIT_LIMIT, search, interval=0.2)


def printed(output):
    """What the program has written to its standard output and error so far."""
    output.seek(0)
    return output.read().decode(errors="replace").strip()


def pixels(window, environment, rect):
    """A rectangle (left, top, width, height) of the window's client area as rows of (r, g, b) tuples."""
    left, top, width, height = rect
    data = run(["import", "-window", window, "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                "-depth", "8", "ppm:-"], environment)
    # Binary PPM: "P6", width, height, maximum value, one whitespace byte, then the samples.
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    samples = data[position + 1:]
    if fields[0] != b"P6" or (int(fields[1]), int(fields[2])) != (width, height):
        raise Failure(f"unexpected screenshot header {fields}")
    return [[tuple(samples[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def yellow_count(rows):
    return sum(row.count(YELLOW) for row in rows)


def scroll_shift(earlier, later, pitch):
    """The number of dot columns by which the later picture is the earlier one moved left, or None.

    Compares the board's inside, clear of its border, over the part both pictures still share."""
    height, width = len(earlier), len(earlier[0])
    inside_left, inside_right = 2 * pitch, width - 2 * pitch
    for columns in range(1, (inside_right - inside_left) // pitch // 2):
        shift = columns * pitch
        shared = range(inside_left, inside_right - shift)
        if all(later[y][x] == earlier[y][x + shift] for y in range(pitch, height - pitch) for x in shared):
            return columns
    return None


def uneven_cell(rows, pitch):
    """Where the board's picture, shown from its origin, is not a grid of equal dot cells pitch pixels wide:
    every cell has a gap line of grey along its top and left, a third of its width, and a dot square of one
    colour but for its bottom-right corner (a lit dot keeps it dark). None when all whole cells are even."""
    line = pitch // 3
    for top in range(0, len(rows) - pitch + 1, pitch):
        for left in range(0, len(rows[0]) - pitch + 1, pitch):
            dot = rows[top + line][left + line]
            for y in range(top, top + pitch):
                for x in range(left, left + pitch):
                    in_gap = y - top < line or x - left < line
                    in_corner = y - top >= 2 * line and x - left >= 2 * line
                    colour = rows[y][x]
                    if (in_gap and colour != GRAY) or (not in_gap and not in_corner and colour != dot):
                        return (x, y, colour)
    return None


def vertical_shift(earlier, later, limit):
    """The number of pixels by which the later picture is the earlier one moved up, or None."""
    height = len(earlier)
    for shift in range(1, limit):
        if all(later[y] == earlier[y + shift] for y in range(0, height - shift)):
            return shift
    return None


class XDisplay:
    """A connection to the X server through libX11, for what xdotool cannot do locale-independently."""

    def __init__(self, display):
        self.x11 = x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = x11.XOpenDisplay(display.encode())
        if not self.connection:
            raise Failure(f"cannot open display {display}")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.x11.XCloseDisplay(self.connection)

    def atom(self, name):
        return self.x11.XInternAtom(self.connection, name, 0)

    def utf8_property(self, window, name):
        """The window's UTF8_STRING property as text, or None where the window has none."""
        utf8 = self.atom(b"UTF8_STRING")
        kind, size, count, remaining = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        if self.x11.XGetWindowProperty(self.connection, window, self.atom(name), 0, 4096, 0, utf8,
                                       ctypes.byref(kind), ctypes.byref(size), ctypes.byref(count),
                                       ctypes.byref(remaining), ctypes.byref(data)) != 0:
            return None
        try:
            if kind.value != utf8 or size.value != 8:
                return None
            return bytes(data[:count.value]).decode()
        finally:
            if data:
                self.x11.XFree(data)

    def set_resources(self, text):
        """Sets the root window's RESOURCE_MANAGER, the X resources that programs read when they start."""
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                             ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
        data = text.encode()
        self.x11.XChangeProperty(self.connection, self.x11.XDefaultRootWindow(self.connection),
                                 self.atom(b"RESOURCE_MANAGER"), 31, 8, 0, data, len(data))  # 31: STRING
        self.x11.XFlush(self.connection)

    def close_window(self, window):
        """Asks the window to close through WM_DELETE_WINDOW, as the close box of a window manager does."""
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5), ("xevent_padding", ctypes.c_long * 12)]

        event = ClientMessage(type=33, window=window, format=32,  # 33: ClientMessage
                              message_type=self.atom(b"WM_PROTOCOLS"))
        event.data[0] = self.atom(b"WM_DELETE_WINDOW")
        self.x11.XSendEvent(self.connection, window, 0, 0, ctypes.byref(event))
        self.x11.XFlush(self.connection)


def start_window_manager(environment):
    """Starts openbox and waits until it has announced itself on the root window."""
    manager = subprocess.Popen(["openbox"], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def announced():
        if manager.poll() is not None:
            raise Failure(f"openbox ended with status {manager.returncode}")
        return b"window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], environment, check=False)

    wait_for("openbox to start", WAIT_LIMIT, announced)
    return manager


def frame_geometry(window, environment):
    """The window's frame as (left, top, width, height): its client area and the frame's extents."""
    info = run(["xwininfo", "-id", window], environment).decode()
    value = {line.split(":")[0].strip(): line.split(":")[1].strip() for line in info.splitlines() if ":" in line}
    extents = run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], environment).decode()
    if "=" not in extents:
        return None
    left, right, top, bottom = (int(number) for number in extents.split("=")[1].split(","))
    return (int(value["Absolute upper-left X"]) - left, int(value["Absolute upper-left Y"]) - top,
            int(value["Width"]) + left + right, int(value["Height"]) + top + bottom)


def scaled(rect, text_height):
    """A stored place and size as the window scales it for a font with another text height."""
    return tuple((number * text_height + 6) // 12 for number in rect)


def show_window(program, dots_per_inch, environment, work, x_server):
    """Runs the program on a screen of dots_per_inch and checks its window; returns what it saw."""
    # Qt takes whole device pixel ratios; the window's font and layout follow the rest of the density.
    ratio = dots_per_inch // 96
    text_height = {96: 12, 120: 15, 192: 12}[dots_per_inch]
    x_server.set_resources(f"Xft.dpi:\t{dots_per_inch}\n")
    output = open(os.path.join(work, f"output-{dots_per_inch}"), "w+b")
    demo = subprocess.Popen([program], env=environment, stdout=output, stderr=subprocess.STDOUT)
    seen = []
    try:
        window = find_window(demo, environment, output, x_server)
        if dots_per_inch == 96:
            frame = wait_for(f"the frame at {OUTER}", WAIT_LIMIT,
                             lambda: (lambda found: found if found == OUTER else None)(
                                 frame_geometry(window, environment)), interval=0.2)
            seen.append(f"frame {frame[2]} × {frame[3]} at {frame[0]}, {frame[1]}")

        # The board keeps its height of 3 pixels per dot row and a whole number of dot columns.
        left, top, width, _ = scaled(BOARD, text_height)
        board = tuple(ratio * number for number in (left, top, width - width % 3, BOARD[3]))
        border = 2 * ratio
        inside = (board[0] + border, board[1] + border, board[2] - 2 * border, board[3] - 2 * border)
        pitch = DOT_PITCH * ratio
        if yellow_count(pixels(window, environment, board)):
            raise Failure("the board shows yellow dots before the show was started")

        if dots_per_inch == 120:
            # The client area is larger than the window: the wheel over the board scrolls it up.
            client = (0, 0, 600, 300)
            before = pixels(window, environment, client)
            run(["xdotool", "mousemove", "--window", window, str(board[0] + 50), str(board[1] + 30),
                 "click", "5"], environment)
            shift = wait_for("the client area to scroll", WAIT_LIMIT,
                             lambda: vertical_shift(before, pixels(window, environment, client), 200))
            seen.append(f"the wheel scrolled the client area {shift} pixels up")
            run(["xdotool", "click", "4", "click", "4"], environment)
            wait_for("the client area to scroll back", WAIT_LIMIT,
                     lambda: pixels(window, environment, client) == before)

        left, top, width, height = tuple(ratio * number for number in scaled(START_BUTTON, text_height))
        run(["xdotool", "mousemove", "--window", window, str(left + width // 2), str(top + height // 2),
             "click", "1"], environment)

        # Screenshots a moment apart until a pair shows yellow dots moved left by whole columns.
        def scrolled_pair():
            earlier = pixels(window, environment, inside)
            time.sleep(0.25)
            later = pixels(window, environment, inside)
            if not yellow_count(earlier) or not yellow_count(later) or earlier == later:
                return None
            columns = scroll_shift(earlier, later, pitch)
            return (columns, later) if columns else None

        columns, later = wait_for("yellow dots that scroll left", WAIT_LIMIT, scrolled_pair, interval=0)
        # The board picture is drawn from the top-left corner of the board's inside.
        fault = uneven_cell(later, pitch)
        if fault:
            raise Failure(f"at {dots_per_inch} dpi a dot cell is not {pitch} × {pitch} pixels: pixel "
                          f"{fault[0]}, {fault[1]} of the board's inside is {fault[2]}")
        seen.append(f"the board scrolled {columns} dot columns left between two screenshots, "
                    f"{yellow_count(later)} yellow pixels lit, every dot cell {pitch} × {pitch} pixels")

        x_server.close_window(int(window))
        status = demo.wait(timeout=WAIT_LIMIT)
        text = printed(output)
        if status != 0:
            raise Failure(f"the program exited with status {status}: {text}")
        if text:
            raise Failure(f"the program printed: {text}")
        seen.append("window closed, program exited 0 without output")
        return seen
    finally:
        if demo.poll() is None:
            demo.kill()
            demo.wait()
        output.close()


def main(program):
    begun = time.monotonic()
    with tempfile.TemporaryDirectory() as work:
        server, display = start_xvfb(work)
        # A desktop session provides a private runtime directory; without one Qt prints a warning.
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        environment = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)
        manager = None
        try:
            # Held open for the whole run: the server forgets the resources when its last client leaves.
            # Closed before the server stops: Xlib ends the process when its connection is lost.
            with XDisplay(display) as x_server:
                manager = start_window_manager(environment)
                for dots_per_inch in (96, 120, 192):
                    for line in show_window(program, dots_per_inch, environment, work, x_server):
                        print(f"{dots_per_inch} dpi: {line}")
                print(f"{time.monotonic() - begun:.1f} s in all")
        finally:
            if manager is not None and manager.poll() is None:
                manager.terminate()
                manager.wait()
            server.terminate()
            server.wait()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        main(sys.argv[1])
    except (Failure, subprocess.TimeoutExpired) as problem:
        print(f"FAILED: {problem}", file=sys.stderr)
        sys.exit(1)
