#!/usr/bin/env python3
"""dotticker-sign --fullscreen in a real X window on a virtual X server (Xvfb).

The window covers the screen; the board picture sits in its middle, every
picture pixel an exact block of the largest whole scale that fits, black all
around. Esc ends the program with status 0; so does closing the window as a
window manager's close box does. Nothing is printed.

Usage: sign_fullscreen_test.py PATH/TO/dotticker-sign [SCREENSHOT.png]
With a second argument the screenshot is kept there (the live sign guide's picture)."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
from demo_end_to_end import WAIT_LIMIT, Failure, XDisplay, start_xvfb, wait_for, wait_until_passes  # noqa: E402

SCREEN = (1024, 768)
LIGHT, DARK, BACK = (255, 48, 0), (64, 16, 0), (24, 24, 24)
SHOW = ['--line', '電光掲示板', '--line', 'DotTicker sign', '--rows', '16', '--width', '330',
        '--interval', '30', '--light', '#FF3000', '--dark', '#401000', '--back', '#181818']
# 330 × 48 picture pixels: 3 times fits 1024 across.
PICTURE = (330, 48)
SCALE = 3


def screen_pixels(environment):
    raw = subprocess.run(['import', '-window', 'root', '-depth', '8', 'rgb:-'], env=environment,
                         capture_output=True, timeout=WAIT_LIMIT, check=True).stdout
    width = SCREEN[0]
    return lambda x, y: tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3])


def check_picture(pixel):
    """Black around the board; inside, whole blocks of a board picture: gap
    pixels in the gap colour, dot squares lit or unlit."""
    width, height = PICTURE[0] * SCALE, PICTURE[1] * SCALE
    left, top = (SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2
    lit = 0
    for y in range(SCREEN[1]):
        for x in range(SCREEN[0]):
            inside = left <= x < left + width and top <= y < top + height
            if not inside:
                if pixel(x, y) != (0, 0, 0):
                    raise Failure(f'pixel {x},{y} outside the board is {pixel(x, y)}, not black')
                continue
            px, py = (x - left) // SCALE, (y - top) // SCALE
            block = pixel(left + px * SCALE, top + py * SCALE)
            if pixel(x, y) != block:
                raise Failure(f'picture pixel {px},{py} is not one block of {SCALE} × {SCALE} screen pixels')
            gap = px % 3 == 0 or py % 3 == 0
            if gap and block != BACK or not gap and block not in (LIGHT, DARK):
                raise Failure(f'picture pixel {px},{py} is {block}, which is no colour of its place')
            lit += block == LIGHT
    if lit == 0:
        raise Failure('no dot is lit')


def main(sign, screenshot):
    work = tempfile.mkdtemp(prefix='dotticker-sign-x-')
    server, display = start_xvfb(work, f'{SCREEN[0]}x{SCREEN[1]}')
    environment = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=work)
    environment.pop('QT_QPA_PLATFORM', None)
    try:
        with XDisplay(display) as x_server:
            for ending in ('Esc', 'close'):
                program = subprocess.Popen([sign, '--fullscreen'] + SHOW, env=environment,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)

                def visible_window():
                    if program.poll() is not None:
                        raise Failure(f'the sign ended with status {program.returncode}')
                    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(program.pid)],
                                           env=environment, capture_output=True, timeout=WAIT_LIMIT)
                    return found.stdout.split()[-1].decode() if found.stdout.split() else None

                window = wait_for('the sign\'s window', WAIT_LIMIT, visible_window, interval=0.2)
                # A few dozen ticks scroll the first line in.
                wait_until_passes('the whole board at 3, a dot lit', WAIT_LIMIT,
                                  lambda: check_picture(screen_pixels(environment)))
                if ending == 'Esc':
                    if screenshot:
                        subprocess.run(['import', '-window', 'root', screenshot], env=environment, check=True)
                    subprocess.run(['xdotool', 'windowfocus', '--sync', window, 'key', 'Escape'],
                                   env=environment, check=True, timeout=WAIT_LIMIT)
                else:
                    x_server.close_window(int(window))
                try:
                    output, errors = program.communicate(timeout=WAIT_LIMIT)
                except subprocess.TimeoutExpired:
                    program.kill()
                    raise Failure(f'{ending} did not end the sign within {WAIT_LIMIT} s')
                if program.returncode != 0 or output or errors:
                    raise Failure(f'after {ending}: status {program.returncode}, printed {output + errors!r}')
                print(f'{ending}: the sign ended with status 0')
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    try:
        main(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else None)
    except (Failure, subprocess.TimeoutExpired) as problem:
        print(f'FAILED: {problem}', file=sys.stderr)
        sys.exit(1)
