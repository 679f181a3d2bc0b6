#!/usr/bin/env python3
"""End-to-end test of the demo program in a real X window on a virtual X server (Xvfb).

Starts the program, finds its window and checks its caption, presses "開始", checks on screenshots that
the board's dots scroll right to left and that the first line is lit in yellow, closes the window as a
window manager would, and checks that the program exits 0 without printing errors.

Works in any locale: the window is found by the program's process and its caption is read as UTF-8 from
_NET_WM_NAME, the property window managers show. (The legacy WM_NAME that xdotool's --name matches is
converted through the locale by Xlib and is garbled in a non-UTF-8 one.)

Usage: demo_end_to_end.py PATH/TO/dotticker-demo
Needs Xvfb, xdotool and ImageMagick's import; speaks to libX11 through ctypes to read the caption and to
close the window."""

import ctypes
import os
import subprocess
import sys
import tempfile
import time

CAPTION = "電光掲示板サンプル"
START_BUTTON = (16, 96, 57, 25)  # left, top, width, height in the client area
BOARD = (16, 16, 369, 72)
YELLOW = (255, 255, 0)
DOT_PITCH = 3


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


def start_xvfb(work):
    """Starts Xvfb on a free display (it picks the number and reports it when ready)."""
    number_file = os.path.join(work, "display")
    with open(number_file, "w") as report:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(report.fileno()), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(report.fileno(),), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def display_number():
        if server.poll() is not None:
            raise Failure(f"Xvfb ended with status {server.returncode}")
        with open(number_file) as report:
            text = report.read()
        return text.strip() if text.endswith("\n") else None

    return server, ":" + wait_for("Xvfb to start", 15, display_number)


def run(command, environment, check=True):
    result = subprocess.run(command, env=environment, capture_output=True, timeout=20)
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
                               env=environment, capture_output=True, timeout=20)
        for window in found.stdout.split():
            caption = x_server.utf8_property(int(window), b"_NET_WM_NAME")
            if caption == CAPTION:
                return window.decode()
            if caption is not None:
                raise Failure(f'the window\'s caption is "{caption}", not "{CAPTION}"')
        return None

    return wait_for(f'the window "{CAPTION}"', 20, search, interval=0.2)


def printed(output):
    """What the program has written to its standard output and error so far."""
    output.seek(0)
    return output.read().decode(errors="replace").strip()


def board_pixels(window, environment):
    """The board's rectangle of the window as rows of (r, g, b) tuples."""
    left, top, width, height = BOARD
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


def scroll_shift(earlier, later):
    """The number of dot columns by which the later picture is the earlier one moved left, or None.

    Compares the board's inside, clear of its border, over the part both pictures still share."""
    height, width = len(earlier), len(earlier[0])
    inside_left, inside_right = 6, width - 6
    for columns in range(1, (inside_right - inside_left) // DOT_PITCH // 2):
        shift = columns * DOT_PITCH
        shared = range(inside_left, inside_right - shift)
        if all(later[y][x] == earlier[y][x + shift] for y in range(3, height - 3) for x in shared):
            return columns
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


def main(program):
    begun = time.monotonic()
    with tempfile.TemporaryDirectory() as work:
        server, display = start_xvfb(work)
        # A desktop session provides a private runtime directory; without one Qt prints a warning.
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        environment = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime)
        output = open(os.path.join(work, "output"), "w+b")
        demo = subprocess.Popen([program], env=environment, stdout=output, stderr=subprocess.STDOUT)
        try:
            # Closed before the server stops: Xlib ends the process when its connection is lost.
            with XDisplay(display) as x_server:
                window = find_window(demo, environment, output, x_server)
                before = board_pixels(window, environment)
                if yellow_count(before):
                    raise Failure("the board shows yellow dots before the show was started")

                left, top, width, height = START_BUTTON
                run(["xdotool", "mousemove", "--window", window,
                     str(left + width // 2), str(top + height // 2), "click", "1"], environment)

                # Screenshots a moment apart until a pair shows yellow dots moved left by whole columns.
                def scrolled_pair():
                    earlier = board_pixels(window, environment)
                    time.sleep(0.25)
                    later = board_pixels(window, environment)
                    if not yellow_count(earlier) or not yellow_count(later) or earlier == later:
                        return None
                    columns = scroll_shift(earlier, later)
                    return (columns, yellow_count(later)) if columns else None

                columns, lit = wait_for("yellow dots that scroll left", 20, scrolled_pair, interval=0)
                print(f"board scrolled {columns} dot columns left between two screenshots; "
                      f"{lit} yellow pixels lit")

                x_server.close_window(int(window))
                status = demo.wait(timeout=10)
                text = printed(output)
                if status != 0:
                    raise Failure(f"the program exited with status {status}: {text}")
                if text:
                    raise Failure(f"the program printed: {text}")
                print(f"window closed, program exited 0 without output; "
                      f"{time.monotonic() - begun:.1f} s in all")
        finally:
            if demo.poll() is None:
                demo.kill()
                demo.wait()
            server.terminate()
            server.wait()
            output.close()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        main(sys.argv[1])
    except (Failure, subprocess.TimeoutExpired) as problem:
        print(f"FAILED: {problem}", file=sys.stderr)
        sys.exit(1)
