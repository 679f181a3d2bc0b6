#!/usr/bin/env python3
"""dotticker-sign in an ordinary window under openbox on a virtual X server
(Xvfb) of 1280 × 800.

The window opens showing the whole board: 300 × 33 picture pixels at the
largest whole scale that leaves room for openbox's frame, 4, so its client
area is 1200 × 132 and the frame lies on the screen. Resized to 700 × 300 by
the window manager, it shows the whole board again, at 2, centred on black.
Esc ends the program with status 0 and nothing printed.

Usage: sign_window_test.py PATH/TO/dotticker-sign"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
from demo_end_to_end import (WAIT_LIMIT, Failure, XDisplay, frame_geometry, pixels, run,  # noqa: E402
                             start_window_manager, start_xvfb, wait_for, wait_until_passes)

SCREEN = (1280, 800)
LIGHT, DARK, BACK = (255, 48, 0), (64, 16, 0), (24, 24, 24)
SHOW = ['--line', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', '--interval', '30',
        '--light', '#FF3000', '--dark', '#401000', '--back', '#181818']
PICTURE = (300, 33)  # the default width, 11 rows


def client_size(window, environment):
    info = run(['xwininfo', '-id', window], environment).decode()
    value = {line.split(':')[0].strip(): line.split(':')[1].strip() for line in info.splitlines() if ':' in line}
    return int(value['Width']), int(value['Height'])


def check_board(window, environment, size, scale):
    """The client area holds the whole board picture at scale, centred, black
    around it: gap pixels in the gap colour, dot squares lit or unlit, every
    picture pixel one block of scale × scale screen pixels."""
    rows = pixels(window, environment, (0, 0) + size)
    width, height = PICTURE[0] * scale, PICTURE[1] * scale
    left, top = (size[0] - width) // 2, (size[1] - height) // 2
    lit = 0
    for y in range(size[1]):
        for x in range(size[0]):
            colour = rows[y][x]
            if not (left <= x < left + width and top <= y < top + height):
                if colour != (0, 0, 0):
                    raise Failure(f'pixel {x},{y} outside the board is {colour}, not black')
                continue
            px, py = (x - left) // scale, (y - top) // scale
            block = rows[top + py * scale][left + px * scale]
            if colour != block:
                raise Failure(f'picture pixel {px},{py} is not one block of {scale} × {scale} screen pixels')
            gap = px % 3 == 0 or py % 3 == 0
            if gap and block != BACK or not gap and block not in (LIGHT, DARK):
                raise Failure(f'picture pixel {px},{py} is {block}, which is no colour of its place')
            lit += block == LIGHT
    if lit == 0:
        raise Failure('no dot is lit')


def main(sign):
    work = tempfile.mkdtemp(prefix='dotticker-sign-window-')
    server, display = start_xvfb(work, f'{SCREEN[0]}x{SCREEN[1]}')
    environment = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=work)
    environment.pop('QT_QPA_PLATFORM', None)
    manager = None
    program = None
    try:
        with XDisplay(display):
            manager = start_window_manager(environment)
            program = subprocess.Popen([sign] + SHOW, env=environment,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)

            def visible_window():
                if program.poll() is not None:
                    raise Failure(f'the sign ended with status {program.returncode}')
                found = run(['xdotool', 'search', '--onlyvisible', '--pid', str(program.pid)], environment,
                            check=False)
                return found.split()[-1].decode() if found.split() else None

            window = wait_for('the sign\'s window', WAIT_LIMIT, visible_window, interval=0.2)
            wait_for('openbox to frame the window', WAIT_LIMIT, lambda: frame_geometry(window, environment))

            size = client_size(window, environment)
            if size != (1200, 132):
                raise Failure(f'the window opened {size[0]} × {size[1]}, not 1200 × 132')
            left, top, width, height = frame_geometry(window, environment)
            if left < 0 or top < 0 or left + width > SCREEN[0] or top + height > SCREEN[1]:
                raise Failure(f'the frame {width} × {height} at {left}, {top} leaves the screen')
            # A few dozen ticks scroll the first letters in.
            wait_until_passes('the whole board at 4, a dot lit', WAIT_LIMIT,
                              lambda: check_board(window, environment, size, 4))
            print('opened: 1200 × 132, the whole board at 4')

            run(['xdotool', 'windowsize', '--sync', window, '700', '300'], environment)
            wait_for('the window to take 700 × 300', WAIT_LIMIT,
                     lambda: client_size(window, environment) == (700, 300))
            wait_until_passes('the whole board at 2', WAIT_LIMIT,
                              lambda: check_board(window, environment, (700, 300), 2))
            print('resized: 700 × 300, the whole board at 2')

            run(['xdotool', 'windowfocus', '--sync', window, 'key', 'Escape'], environment)
            try:
                output, errors = program.communicate(timeout=WAIT_LIMIT)
            except subprocess.TimeoutExpired:
                raise Failure(f'Esc did not end the sign within {WAIT_LIMIT} s')
            if program.returncode != 0 or output or errors:
                raise Failure(f'after Esc: status {program.returncode}, printed {output + errors!r}')
            print('Esc: the sign ended with status 0')
    finally:
        for process in (program, manager, server):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        main(sys.argv[1])
    except (Failure, subprocess.TimeoutExpired) as problem:
        print(f'FAILED: {problem}', file=sys.stderr)
        sys.exit(1)
