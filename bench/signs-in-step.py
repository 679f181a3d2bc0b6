#!/usr/bin/env python3
"""Signs in step on the real clock: the row of three signs and the twin of the
network test (tests/network/signs_row.py), each sending DDP to a receiver of
its own on loopback, for SECONDS (default 10), with BUSY niced busy loops
beside them (default none). A frame's column is found from what it shows,
among the renderer's pictures of that sign. Reports:

- how long after the start of the column it shows each frame arrives (the
  kernel's receive time), each sign's first frame aside, which comes as it
  starts, anywhere in a column: median, 90th and 99th percentile and worst,
  and the frames that came half a column or more late;
- at the middle of every column of the clock, the frame each sign shows as
  it arrived there: how often the row is continuous (each sign's right-most
  column is the next sign's left-most one a column earlier) and the twins
  show the same picture.

Usage: bench/signs-in-step.py [build directory] [seconds] [busy loops]"""
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'network'))
import netns  # noqa: E402
from signs_row import COLUMNS, INTERVAL, LEFT, MIDDLE, PAIRS, RIGHT, TWIN  # noqa: E402
from signs_row import Pictures, Receiver, column, start_sign  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else 'build'
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
busy = int(sys.argv[3]) if len(sys.argv) > 3 else 0
sign_program = os.path.join(build, 'sign', 'dotticker-sign')
render_program = os.path.join(build, 'render', 'dotticker-render')
for program in (sign_program, render_program):
    if not os.access(program, os.X_OK):
        sys.exit(f'signs-in-step: {program} is missing; build {build} first')


def shown_column(pictures, name, frame, arrival, epoch):
    """The column of the clock the frame shows: of the columns whose picture
    it is, the latest one the clock had reached when it arrived."""
    reached = (arrival - epoch) // INTERVAL
    candidates = [c for c in pictures.columns_of(name, frame) if c <= reached]
    return max(candidates) if candidates else None


def on_show(frames, moment):
    """The frame on show at a moment: the newest that had arrived."""
    shown = None
    for arrival, frame in frames:
        if arrival > moment:
            break
        shown = frame
    return shown


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    # An epoch a few seconds back, not on a whole second: the show is well under way.
    epoch = int(time.time() * 1000) - 7000 + 37
    last_column = int((time.time() * 1000 + (seconds + 30) * 1000 - epoch) // INTERVAL)
    work = tempfile.mkdtemp(prefix='dotticker-in-step-bench-')
    pictures = Pictures(render_program, last_column, work)
    shutil.rmtree(work)

    loops = [subprocess.Popen(['nice', '-n', '10', sys.executable, '-c', 'while True: pass'])
             for _ in range(busy)]
    receivers = {name: Receiver() for name in COLUMNS}
    environment = netns.environment()
    signs = {name: start_sign(sign_program, name, str(epoch), receivers[name].port, environment) for name in COLUMNS}
    try:
        started = time.monotonic()
        while time.monotonic() - started < seconds:
            ready, _, _ = select.select([receiver.socket for receiver in receivers.values()], [], [], 0.05)
            for receiver in receivers.values():
                if receiver.socket in ready:
                    receiver.read()
    finally:
        for process in list(signs.values()) + loops:
            process.terminate()
        for process in list(signs.values()) + loops:
            process.wait()

    lateness = []
    unknown = 0
    for name, receiver in receivers.items():
        for arrival, frame in receiver.frames[1:]:
            shown = shown_column(pictures, name, frame, arrival, epoch)
            if shown is None:
                unknown += 1
            else:
                lateness.append(arrival - (epoch + shown * INTERVAL))

    first = max(receiver.frames[0][0] for receiver in receivers.values())
    end = min(receiver.frames[-1][0] for receiver in receivers.values())
    # From the second column after every sign's first frame: the column before it has a frame too.
    middles = [epoch + (c + 0.5) * INTERVAL for c in range((int(first) - epoch) // INTERVAL + 2,
                                                            (int(end) - epoch) // INTERVAL)]
    row = twins = 0
    for middle in middles:
        now = {name: on_show(receivers[name].frames, middle) for name in COLUMNS}
        before = {name: on_show(receivers[name].frames, middle - INTERVAL) for name in COLUMNS}
        row += all(column(now[left], left, COLUMNS[left] - 1) == column(before[right], right, 0)
                   for left, right in PAIRS)
        twins += now[RIGHT] == now[TWIN]

    print(f'signs in step, {seconds:g} s on the real clock, {busy} niced busy loops beside them; '
          f'load average {os.getloadavg()[0]:.1f}')
    print('frames: ' + ', '.join(f'{name} {len(receiver.frames)}' for name, receiver in receivers.items()))
    print(f'arrival after the start of the column shown, ms: median {statistics.median(lateness):.1f}, '
          f'90th percentile {percentile(lateness, 0.9):.1f}, 99th {percentile(lateness, 0.99):.1f}, '
          f'worst {max(lateness):.1f}; {sum(late >= INTERVAL / 2 for late in lateness)} of {len(lateness)} '
          f'half a column or more late, {unknown} showing no column the clock had reached')
    print(f'middle of each column: the row continuous in {row} of {len(middles)}, '
          f'the twins the same in {twins} of {len(middles)}')
    print(f'(widths {COLUMNS[RIGHT]}, {COLUMNS[MIDDLE]} and {COLUMNS[LEFT]} dot columns, {INTERVAL} ms a column)')


if __name__ == '__main__':
    main()
