#!/usr/bin/env python3
"""Signs in step, seen from the network: four headless dotticker-sign
processes with one epoch and one clock, each sending DDP to a receiver of
its own.

The clock is the test's: the signs read the time through libfaketime from a
file the test writes, so it stands still until the test moves it on, a
column or several at a time, to a column's first, second, middle or last
millisecond, from before the epoch on past where every sign of the row has
text. After each move the test waits until every sign has sent the new
column's picture, and it compares every frame that arrives with the
renderer's picture of that sign at a column of the clock:

- A row of three signs of different widths, each offset by the sum of the
  widths to its right, and a fourth like the right one, started later with
  the epoch written as an ISO 8601 time: every frame of each is its picture
  at the column the clock stands at or, until the sign has read a move, at an
  earlier column the clock stood at, never earlier than a frame the sign sent
  before it (the DDP sequence numbers tell which left first, for frames that
  a delay or a busy machine brings out of order). The pictures make one row:
  at every column each sign's right-most column is the next sign's left-most
  one a column earlier, and the middle and left signs' pictures are the right
  sign's of the columns before that the widths and offsets say.
- A sign's first frame is the picture of the clock's column, also for the
  middle sign killed (SIGKILL) and started again.

What a frame shows depends on the clock alone, not on when it arrives, so a
busy machine makes the test slower, never wrong. How soon after a column's
boundary frames arrive on the real clock is a benchmark's figure
(bench/signs-in-step.py).

With --netem the signs run in a network namespace of the test's own whose
loopback delays every packet by tc netem (delay and jitter); a kernel without
netem reports SKIP. With --relay a relay of the test's own between each sign
and its receiver holds every packet for the same delay and jitter instead,
for machines whose kernel has no netem.

Usage: signs_in_step_test.py [--netem | --relay] DOTTICKER-SIGN DOTTICKER-RENDER"""

import glob
import heapq
import os
import random
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from checks import fail, failures
import netns
from signs_row import COLUMNS, LEFT, MIDDLE, OFFSETS, PAIRS, RIGHT, ROWS, TWIN, UNLIT, INTERVAL
from signs_row import Pictures, Receiver, column, columns, start_sign

EPOCH = 1797238800037          # milliseconds since 1970, not on a whole second
ISO_EPOCH = '2026-12-14T09:00:00.037Z'   # the same instant
FIRST_COLUMN = -2              # before the epoch: every board is clear
# The clock's moves, in columns: mostly one, the next tick, and now and then
# several, a tick that comes late. Each new column is stood at one of its
# milliseconds in turn.
MOVES = [1, 1, 2, 1, 7] * 12
MILLISECONDS = [0, 99, 50, 1]
TWIN_AFTER = 4                 # moves before the twin starts
RESTART_AFTER = 33             # moves before the middle sign is killed and started again
RESTARTED = 'restarted'        # the middle sign started again, into a receiver of its own
WAIT_SECONDS = 30              # for a sign to show a move, however busy the machine
HOLD_SECONDS = 0.5             # the clock's last column held, for any frame still to come
NETEM_DELAY = 20               # milliseconds, with --netem and --relay
NETEM_JITTER = 8


def libfaketime():
    found = sorted(glob.glob('/usr/lib/*/faketime/libfaketimeMT.so.1'))
    return found[0] if found else None


class Clock:
    """The signs' clock: libfaketime gives them the time written in a file,
    which stands still until it is written again. Written whole, by a rename,
    so that a sign never reads half of it."""

    def __init__(self, directory):
        self.path = os.path.join(directory, 'clock')
        self.history = []      # the columns it has stood at, the newest last

    def set(self, clock_column, millisecond):
        now = EPOCH + clock_column * INTERVAL + millisecond
        with open(self.path + '.new', 'w') as file:
            # Half a millisecond into it: libfaketime reads the seconds as a
            # floating-point number, which would make 0.437 s 436.999999 ms.
            file.write(f'{now // 1000}.{now % 1000:03d}5\n')
        os.replace(self.path + '.new', self.path)
        self.history.append(clock_column)

    @property
    def column(self):
        return self.history[-1]

    def environment(self):
        """The environment of a sign on this clock. Only the wall clock is
        the test's: the sign's timers keep the real monotonic clock."""
        environment = netns.environment()
        environment.update(LD_PRELOAD=' '.join(filter(None, [libfaketime(), environment.get('LD_PRELOAD')])),
                           FAKETIME_TIMESTAMP_FILE=self.path, FAKETIME_FMT='%s', FAKETIME_NO_CACHE='1',
                           FAKETIME_DONT_FAKE_MONOTONIC='1', NO_FAKE_STAT='1',
                           # A sanitized build's runtime is not first among the preloaded libraries.
                           ASAN_OPTIONS=':'.join(filter(None, [environment.get('ASAN_OPTIONS'),
                                                               'verify_asan_link_order=0'])))
        return environment


def sent_after(sequence, earlier):
    """Whether a packet of this DDP sequence number left after one of the
    earlier number: the numbers run 1 to 15 and round again, and packets
    overtake one another by a few at most."""
    return 1 <= (sequence - earlier) % 15 <= 7


class Follower:
    """One sign seen through its receiver, each frame compared as it comes:
    it must be the sign's picture at a column the clock has stood at since
    the sign started, the clock's column now or, until the sign has read a
    move, an earlier one; and it must not show an earlier column than a frame
    the sign sent before it. The packets' sequence numbers tell which left
    first, for frames that a delay, or a busy machine, brings out of order."""

    def __init__(self, label, name, process, receiver, pictures, clock):
        self.label = label     # for messages
        self.name = name       # its place in the row
        self.process = process
        self.receiver = receiver
        self.pictures = pictures
        self.clock = clock
        self.started = len(clock.history) - 1   # the clock's move it started at
        self.shown = set()     # the columns of the clock its frames have shown
        self.latest = None     # the last frame sent: its sequence number, the earliest column it may show
        self.frames = 0
        self.unread = 0        # frames of a column the clock had left

    def showing(self, clock_column):
        return clock_column in self.shown

    def take(self, sequence, frame):
        self.frames += 1
        now = self.clock.column
        # A picture may be that of several columns, such as the clear board.
        shown = {c for c in self.clock.history[self.started:] if frame == self.pictures.at(self.name, c)}
        if not shown:
            columns_of = self.pictures.columns_of(self.name, frame)
            what = (f'the picture of column {", ".join(map(str, columns_of[:3]))}' if columns_of
                    else f'no column\'s picture up to column {len(self.pictures.frames[self.name])}')
            first = 'its first frame, ' if self.frames == 1 else ''
            fail(f'{self.label}: {first}with the clock at column {now}, a frame that is {what}')
            return
        if self.latest is None or sent_after(sequence, self.latest[0]):
            if self.latest is not None and max(shown) < self.latest[1]:
                fail(f'{self.label}: a frame of column {max(shown)} sent after one of column {self.latest[1]}')
            self.latest = (sequence, min(shown))
        self.shown |= shown
        self.unread += now not in shown


def read_frames(followers, seconds):
    """Hands every frame that comes within the seconds to its follower."""
    sockets = {follower.receiver.socket: follower for follower in followers}
    ready, _, _ = select.select(list(sockets), [], [], max(seconds, 0))
    for ready_socket in ready:
        sent = sockets[ready_socket].receiver.read()
        if sent is not None:
            sockets[ready_socket].take(*sent)


def wait_until_shown(followers):
    """Reads frames until every sign has shown the clock's column; false
    after a failure or when one has not within WAIT_SECONDS."""
    now = followers[0].clock.column
    deadline = time.monotonic() + WAIT_SECONDS
    while not failures:
        waiting = [follower for follower in followers if not follower.showing(now)]
        if not waiting:
            return True
        if time.monotonic() > deadline:
            for follower in waiting:
                ended = follower.process.poll()
                fail(f'{follower.label}: no frame of column {now} within {WAIT_SECONDS} s of the clock '
                     f'reaching it; its frames have shown up to column {max(follower.shown, default=None)}'
                     + (f' (it ended with status {ended})' if ended is not None else ''))
            return False
        read_frames(followers, min(0.05, deadline - time.monotonic()))
    return False


class JitterRelay(threading.Thread):
    """Forwards every datagram from a port of its own to a receiver's, each
    held for the delay plus a jitter drawn evenly from -jitter to +jitter, as
    netem does."""

    def __init__(self, receivers, delay, jitter):
        super().__init__(daemon=True)
        self.delay, self.jitter = delay / 1000, jitter / 1000
        self.links = {}        # the relay's socket: the receiver's port
        self.ports = {}        # receiver name: the relay's port for it
        for name, receiver in receivers.items():
            relay = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            relay.bind(('127.0.0.1', 0))
            self.links[relay] = receiver.port
            self.ports[name] = relay.getsockname()[1]
        self.random = random.Random(22)
        self.stopping = False

    def run(self):
        held = []              # (due, order, receiver's port, packet)
        order = 0
        while not self.stopping:
            wait = max(0.0, held[0][0] - time.monotonic()) if held else 0.05
            ready, _, _ = select.select(list(self.links), [], [], min(wait, 0.05))
            for relay in ready:
                packet = relay.recv(65536)
                due = time.monotonic() + self.delay + self.random.uniform(-self.jitter, self.jitter)
                heapq.heappush(held, (due, order, self.links[relay], packet))
                order += 1
            while held and held[0][0] <= time.monotonic():
                _, _, port, packet = heapq.heappop(held)
                next(iter(self.links)).sendto(packet, ('127.0.0.1', port))


def check_row(pictures, first, last):
    """The pictures the signs must show make one row: at every column of
    the clock each sign's right-most column is the next sign's left-most one
    a column earlier, and the whole picture of the middle and left signs is
    the right sign's of as many columns before as the widths and offsets
    say."""
    lit = 0
    for clock_column in range(first, last + 1):
        for left_sign, right_sign in PAIRS:
            end = column(pictures.at(left_sign, clock_column), left_sign, COLUMNS[left_sign] - 1)
            if end != column(pictures.at(right_sign, clock_column - 1), right_sign, 0):
                fail(f'column {clock_column}: the {left_sign} sign\'s right-most column is not the {right_sign} '
                     f'sign\'s left-most one a column earlier')
                return
            lit += end != UNLIT * ROWS
        for name in (MIDDLE, LEFT):
            # Column c of a sign W wide, offset C, is the right sign's column c
            # W + C - (the right sign's width) columns of the clock earlier.
            lag = COLUMNS[name] + OFFSETS[name] - COLUMNS[RIGHT]
            if columns(pictures.at(name, clock_column), name, COLUMNS[name]) \
                    != columns(pictures.at(RIGHT, clock_column - lag), RIGHT, COLUMNS[name]):
                fail(f'column {clock_column}: the {name} sign\'s picture is not the right sign\'s of {lag} '
                     f'columns before')
                return
    if lit < last - first + 1:
        fail(f'only {lit} lit columns where the signs meet in {last - first + 1} columns of the clock')
    print(f'row: columns {first} to {last} of the clock, the signs\' pictures continuous, {lit} lit where they meet')


def stop(followers):
    for follower in followers:
        follower.process.send_signal(signal.SIGTERM)
    for follower in followers:
        try:
            errors = follower.process.communicate(timeout=10)[1]
        except subprocess.TimeoutExpired:
            follower.process.kill()
            errors = follower.process.communicate()[1]
            fail(f'{follower.label}: still running 10 s after SIGTERM')
        if follower.process.returncode != 0 or errors:
            fail(f'{follower.label}: exit status {follower.process.returncode}, stderr {errors!r}')


def kill(process):
    """SIGKILL, and the shared memory libfaketime then leaves behind, which
    would trouble a later process with the same id."""
    process.send_signal(signal.SIGKILL)
    process.communicate()
    for leftover in (f'/dev/shm/faketime_shm_{process.pid}', f'/dev/shm/sem.faketime_sem_{process.pid}'):
        if os.path.exists(leftover):
            os.remove(leftover)


def run(sign, render, delay, jitter, relay=False):
    work = tempfile.mkdtemp(prefix='dotticker-in-step-')
    followers = []
    relay_thread = None
    try:
        last_column = FIRST_COLUMN + sum(MOVES)
        pictures = Pictures(render, last_column, work)
        check_row(pictures, FIRST_COLUMN, last_column)
        if failures:
            return

        receivers = {name: Receiver() for name in list(COLUMNS) + [RESTARTED]}
        ports = {name: receiver.port for name, receiver in receivers.items()}
        if relay:
            relay_thread = JitterRelay(receivers, delay, jitter)
            ports = relay_thread.ports
            relay_thread.start()
        clock = Clock(work)
        clock.set(FIRST_COLUMN, MILLISECONDS[-1])
        environment = clock.environment()

        def follow(label, name, epoch):
            process = start_sign(sign, name, epoch, ports[label], environment)
            return Follower(label, name, process, receivers[label], pictures, clock)

        followers += [follow(name, name, str(EPOCH)) for name in (RIGHT, MIDDLE, LEFT)]
        if not wait_until_shown(followers):
            return
        for move, columns_forward in enumerate(MOVES, start=1):
            clock.set(clock.column + columns_forward, MILLISECONDS[move % len(MILLISECONDS)])
            if not wait_until_shown(followers):
                return
            if move == TWIN_AFTER:
                followers.append(follow(TWIN, TWIN, ISO_EPOCH))
            if move == RESTART_AFTER:
                middle = next(follower for follower in followers if follower.name == MIDDLE)
                kill(middle.process)
                followers[followers.index(middle)] = follow(RESTARTED, MIDDLE, str(EPOCH))
            if not wait_until_shown(followers):
                return
        deadline = time.monotonic() + HOLD_SECONDS
        while time.monotonic() < deadline and not failures:
            read_frames(followers, deadline - time.monotonic())
    finally:
        stop(followers)
        if relay_thread:
            relay_thread.stopping = True
            relay_thread.join()
        shutil.rmtree(work, ignore_errors=True)

    if not failures:
        print(f'clock: {len(MOVES)} moves, columns {FIRST_COLUMN} to {clock.column}; twin from column '
              f'{clock.history[TWIN_AFTER]}, middle restarted at column {clock.history[RESTART_AFTER]}')
        for follower in followers:
            print(f'{follower.label}: {follower.frames} frames, each its picture at a column of the clock, '
                  f'{follower.unread} of them of a column the clock had left')


def set_up_netem():
    commands = [['ip', 'link', 'set', 'lo', 'up'],
                ['tc', 'qdisc', 'add', 'dev', 'lo', 'root', 'netem', 'delay', f'{NETEM_DELAY}ms', f'{NETEM_JITTER}ms']]
    for command in commands:
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            print(f'SKIP: {" ".join(command)}: {result.stderr.strip()} (a kernel without the netem queueing '
                  f'discipline, sch_netem, cannot delay packets)')
            sys.exit(netns.SKIP)


def main():
    arguments = sys.argv[1:]
    mode = arguments.pop(0) if arguments[:1] in (['--netem'], ['--relay']) else None
    if len(arguments) != 2:
        print(__doc__)
        return 2
    sign, render = arguments
    missing = [tool for tool in ('ffmpeg', 'ffprobe') if not shutil.which(tool)]
    if libfaketime() is None:
        missing.append('libfaketime')
    if missing:
        print('FAIL: missing ' + ', '.join(missing) + ' (scripts/install-deps.sh installs them)')
        return 1
    if mode == '--netem':
        netns.enter_namespace()
        set_up_netem()
        print(f'netem: every packet delayed {NETEM_DELAY} ms ± {NETEM_JITTER} ms')
        run(sign, render, NETEM_DELAY, NETEM_JITTER)
    elif mode == '--relay':
        print(f'relay: every packet held {NETEM_DELAY} ms ± {NETEM_JITTER} ms')
        run(sign, render, NETEM_DELAY, NETEM_JITTER, relay=True)
    else:
        run(sign, render, 0, 0)
    print('FAILED' if failures else 'PASSED')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
