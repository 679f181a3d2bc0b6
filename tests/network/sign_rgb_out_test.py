#!/usr/bin/env python3
"""dotticker-sign --rgb-out, read as ffmpeg and LED panel drivers read it:

- A FIFO read by ffmpeg as raw video (-f rawvideo -pixel_format rgb24
  -video_size COLUMNSxROWS, as ffplay takes it): every frame ffmpeg decodes
  is one of the renderer's frames of the same show, in show order: the dots
  row by row from the top-left as RGB, not wired by the mapping options given
  beside it.
- A file: a whole number of frames, each one of the renderer's in show
  order, the last the show's last.
- A FIFO that no reader ever opens, and one whose reader takes a frame and
  goes away: the sign runs its show to the end by itself, status 0, nothing
  on stderr.

Usage: sign_rgb_out_test.py DOTTICKER-SIGN DOTTICKER-RENDER"""

import os
import select
import shutil
import subprocess
import sys
import tempfile

from checks import check, fail, failures
import netns

SHOW = ['--line', 'TE', '--rows', '11', '--width', '300', '--interval', '40', '--loops', '1',
        '--light', '#FF8020', '--dark', '#102040', '--back', '#000000']
# Wiring of the LED strips: raw video takes none of it.
WIRING = ['--order', 'columns', '--serpentine', '--color-order', 'grb', '--brightness', '0.5']


def start_sign(sign, path):
    return subprocess.Popen([sign, '--headless', '--rgb-out', path] + SHOW + WIRING, env=netns.environment(),
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def ended(process):
    """The sign's status and stderr once it has ended; None for the status
    when it did not end within 60 s (it is killed then)."""
    try:
        errors = process.communicate(timeout=60)[1]
    except subprocess.TimeoutExpired:
        process.kill()
        return None, process.communicate()[1]
    return process.returncode, errors


def run_sign(sign, path):
    """The one-pass show into path: its status and stderr."""
    return ended(start_sign(sign, path))


def check_ended(label, status, errors):
    check(status == 0 and not errors, f'{label}: exit status {status}, stderr {errors!r}; expected 0 and nothing')


def frames_in_order(label, raw, expected):
    """raw cut into frames: each must be an expected one, in show order; the
    number of different frames matched."""
    size = len(expected[0])
    if len(raw) % size:
        fail(f'{label}: {len(raw)} bytes, not a whole number of {size}-byte frames')
    at = 0
    matched = set()
    for number, start in enumerate(range(0, len(raw) - size + 1, size)):
        frame = raw[start:start + size]
        candidates = [index for index in range(at, len(expected)) if expected[index] == frame]
        if not candidates:
            fail(f'{label}: frame {number} is none of the show\'s frames from {at} on')
            break
        at = candidates[0]
        matched.add(at)
    return matched


def check_fifo_into_ffmpeg(sign, work, expected, columns, rows):
    fifo = os.path.join(work, 'live.rgb')
    decoded = os.path.join(work, 'decoded.rgb')
    os.mkfifo(fifo)
    # Held open for writing too, so that neither ffmpeg nor the sign waits
    # for the other to open it; closed once the sign has ended, when ffmpeg
    # reads to the end.
    holder = os.open(fifo, os.O_RDWR)
    ffmpeg = subprocess.Popen(['ffmpeg', '-v', 'error', '-f', 'rawvideo', '-pixel_format', 'rgb24',
                               '-video_size', f'{columns}x{rows}', '-i', fifo,
                               '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-y', decoded],
                              stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    status, errors = run_sign(sign, fifo)
    os.close(holder)
    try:
        ffmpeg_errors = ffmpeg.communicate(timeout=30)[1]
    except subprocess.TimeoutExpired:
        ffmpeg.kill()
        ffmpeg_errors = ffmpeg.communicate()[1]
        fail('FIFO: ffmpeg did not end within 30 s of the sign')
    check_ended('FIFO', status, errors)
    check(ffmpeg.returncode == 0 and not ffmpeg_errors, f'FIFO: ffmpeg {ffmpeg.returncode}: {ffmpeg_errors!r}')
    with open(decoded, 'rb') as file:
        matched = frames_in_order('FIFO', file.read(), expected)
    check(len(matched) >= 20, f'FIFO: only {len(matched)} different frames of the show decoded')
    print(f'FIFO into ffmpeg: {len(matched)} different frames')


def check_file(sign, work, expected):
    path = os.path.join(work, 'show.rgb')
    with open(path, 'wb') as file:
        file.write(b'an older file')
    status, errors = run_sign(sign, path)
    check_ended('file', status, errors)
    with open(path, 'rb') as file:
        raw = file.read()
    matched = frames_in_order('file', raw, expected)
    check(len(matched) >= 20, f'file: only {len(matched)} different frames of the show')
    check(raw[-len(expected[0]):] == expected[-1], 'file: the last frame is not the show\'s last')
    print(f'file: {len(raw) // len(expected[0])} frames, {len(matched)} different')


def check_no_reader(sign, work):
    fifo = os.path.join(work, 'unread.rgb')
    os.mkfifo(fifo)
    check_ended('FIFO without a reader', *run_sign(sign, fifo))


def check_reader_going_away(sign, work, frame_size):
    fifo = os.path.join(work, 'left.rgb')
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    process = start_sign(sign, fifo)
    received = b''
    while len(received) < frame_size and select.select([reader], [], [], 20)[0]:
        received += os.read(reader, frame_size - len(received))
    os.close(reader)
    check(len(received) == frame_size, f'reader going away: {len(received)} bytes of the first frame within 20 s')
    check_ended('reader going away', *ended(process))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    sign, render = sys.argv[1:]
    missing = [tool for tool in ('ffmpeg', 'ffprobe') if not shutil.which(tool)]
    if missing:
        print(f'FAIL: {" and ".join(missing)} missing; scripts/install-deps.sh installs them')
        return 1
    with tempfile.TemporaryDirectory(prefix='dotticker-rgb-out-') as work:
        os.mkdir(os.path.join(work, 'show'))
        frames, width, height = netns.rendered_frames(render, SHOW, os.path.join(work, 'show'))
        expected = [netns.expected_pixels(frame, width, height, {}) for frame in [frames[-1]] + frames]
        check_fifo_into_ffmpeg(sign, work, expected, width // 3, height // 3)
        check_file(sign, work, expected)
        check_no_reader(sign, work)
        check_reader_going_away(sign, work, len(expected[0]))
    print(f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
