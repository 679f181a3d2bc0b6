#!/usr/bin/env python3
"""Signs in step, seen from the network: four headless dotticker-sign
processes with one epoch, each sending DDP to a receiver of its own that
records every frame with its arrival time.

- A row of three signs of different widths, each offset by the sum of the
  widths to its right: at every column of the clock, the left sign's
  right-most column is the right sign's left-most column one tick earlier,
  for both pairs, and every frame of the two left signs is, pixel for pixel,
  the right sign's picture the widths and offsets say.
- A fourth sign like the right one, started later with the epoch written as
  an ISO 8601 time: the same picture at every column of the clock.
- The middle sign killed (SIGKILL) and started again: its first frame is the
  picture of the column the clock gives at its arrival.
- Every frame arrives just after a boundary of the clock's columns.

Frames are matched by time: a sign's frame on show at the middle of each of
the clock's columns (plus the link's delay) is compared. A frame may arrive
up to the link's jitter early and the jitter plus a busy machine's lag late;
all of that is well within half a column.

With --netem the signs run in a network namespace of the test's own whose
loopback delays every packet by tc netem (delay and jitter); a kernel without
netem reports SKIP. With --relay a relay of the test's own between each sign
and its receiver holds every packet for the same delay and jitter instead,
for machines whose kernel has no netem. Each run records for a few seconds.

Usage: signs_in_step_test.py [--netem | --relay] DOTTICKER-SIGN"""

import datetime
import heapq
import random
import select
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

from checks import fail, failures
import netns

INTERVAL = 100                 # milliseconds a column
ROWS = 8
RECORD_SECONDS = 4.5
SHOW = ['--line', '電光掲示板 DotTicker 12:34 東京行', '--rows', str(ROWS), '--interval', str(INTERVAL),
        '--light', '#FF4000', '--dark', '#100020', '--back', '#000000']
# The row, right to left: each sign's width in dot columns and its chain
# offset, the sum of the widths to its right.
RIGHT, MIDDLE, LEFT, TWIN = 'right', 'middle', 'left', 'twin'
RESTARTED = 'restarted'        # the middle sign started again, into a receiver of its own
COLUMNS = {RIGHT: 20, MIDDLE: 12, LEFT: 16, TWIN: 20}
OFFSETS = {RIGHT: 0, MIDDLE: 20, LEFT: 32, TWIN: 0}
# (left sign, right sign) of each neighbouring pair in the row.
PAIRS = [(MIDDLE, RIGHT), (LEFT, MIDDLE)]
NETEM_DELAY = 20               # milliseconds, with --netem
NETEM_JITTER = 8

SO_TIMESTAMPNS = 35            # Linux: the kernel's receive time of each datagram, as a timespec


class Receiver:
    """A DDP receiver on a port of its own: a packet's data goes into the
    frame at the packet's offset (bytes 4 to 7 of the 10-byte header, big
    endian), and the push flag (0x01 in byte 0) ends the frame. A frame's
    arrival is the kernel's time stamp of its last packet, so that this
    process, late to read on a busy machine, does not make it later."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
        self.socket.bind(('127.0.0.1', 0))
        self.port = self.socket.getsockname()[1]
        self.buffer = bytearray()
        self.frames = []       # (arrival in milliseconds since 1970, frame)

    def read(self):
        packet, ancillary, _, _ = self.socket.recvmsg(65536, 64)
        arrival = time.time() * 1000
        for level, kind, data in ancillary:
            if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                seconds, nanoseconds = struct.unpack('qq', data[:16])
                arrival = seconds * 1000 + nanoseconds / 1e6
        offset = int.from_bytes(packet[4:8], 'big')
        self.buffer[offset:offset + len(packet) - 10] = packet[10:]
        if packet[0] & 0x01:
            self.frames.append((arrival, bytes(self.buffer)))
            self.buffer = bytearray()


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


def start_sign(name, epoch, port):
    arguments = [sign_program, '--headless', '--ddp', f'127.0.0.1:{port}',
                 '--width', str(3 * COLUMNS[name]), '--chain-offset', str(OFFSETS[name]), '--epoch', epoch] + SHOW
    return subprocess.Popen(arguments, env=netns.environment(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)


def column(frame, name, index):
    """One dot column of a DDP frame: the strip runs along the rows from the top left."""
    width = COLUMNS[name]
    return b''.join(frame[3 * (row * width + index):3 * (row * width + index + 1)] for row in range(ROWS))


def columns(frame, name, count):
    return [column(frame, name, index) for index in range(count)]


class Timeline:
    """The frames of one run and the clock they are matched by."""

    def __init__(self, epoch, frames, delay, jitter):
        self.epoch = epoch
        self.frames = frames   # name: [(arrival, frame)]
        self.delay = delay
        self.early = jitter + 1
        # A frame may leave late on a busy machine, as long as it still
        # arrives before the middle of its column, where it could be taken
        # for the next one's.
        self.late = INTERVAL // 2 - 1

    def slot(self, arrival):
        """The column of the clock whose boundary a frame arriving then left
        after, and how long after it."""
        since = arrival - self.delay - self.epoch
        return int(since // INTERVAL), since % INTERVAL

    def on_show(self, name, slot):
        """The frame a sign shows in the middle of a column of the clock, as
        it arrived: the last one before then, sent in that column."""
        middle = self.epoch + self.delay + (slot + 0.5) * INTERVAL
        shown = None
        for arrival, frame in self.frames[name]:
            if arrival > middle:
                break
            if arrival > middle - INTERVAL:
                shown = frame
        return shown

    def slots(self):
        """The columns of the clock in which every sign had sent a frame before."""
        first = max(self.slot(frames[0][0])[0] for frames in self.frames.values()) + 1
        last = min(self.slot(frames[-1][0])[0] for frames in self.frames.values())
        return range(first, last)


def check_arrival_times(timeline, restarted):
    """Every frame leaves just after a boundary of the clock's columns, but
    for those of a sign's first column: it sends its picture as it starts,
    anywhere in a column, and again when the frame rate allows."""
    worst = 0
    for name, frames in timeline.frames.items():
        starts = [frames[0][0]]
        if name == MIDDLE:
            starts.append(restarted[0][0])
        for arrival, _ in frames:
            if any(start <= arrival < start + INTERVAL for start in starts):
                continue
            after = timeline.slot(arrival)[1]
            lateness = after if after < INTERVAL / 2 else after - INTERVAL
            worst = max(worst, abs(lateness))
            if not -timeline.early <= lateness <= timeline.late:
                fail(f'{name}: a frame arrived {lateness:.1f} ms from a column boundary, '
                     f'allowed {-timeline.early} to {timeline.late}')
                return
    print(f'arrival: every frame within {worst:.1f} ms of a column boundary')


def check_row(timeline):
    """At every column of the clock, each sign's right-most column is the
    next sign's left-most one a column earlier; and the whole picture of the
    middle and left signs is the right sign's, as the offsets say."""
    compared = lit = gaps = pictures = 0
    blank = bytes([0x10, 0x00, 0x20]) * ROWS   # a column of unlit dots
    for slot in timeline.slots():
        right_then = {name: timeline.on_show(name, slot - 1) for name in COLUMNS}
        now = {name: timeline.on_show(name, slot) for name in COLUMNS}
        for left_sign, right_sign in PAIRS:
            if now[left_sign] is None or right_then[right_sign] is None:
                gaps += 1
                continue
            end = column(now[left_sign], left_sign, COLUMNS[left_sign] - 1)
            if end != column(right_then[right_sign], right_sign, 0):
                fail(f'column {slot}: the {left_sign} sign\'s right-most column is not the {right_sign} '
                     f'sign\'s left-most one a column earlier')
                return
            compared += 1
            lit += end != blank
        for name in (MIDDLE, LEFT):
            # Column c of a sign W wide, offset C, is the right sign's column c
            # W + C - (the right sign's width) columns of the clock earlier.
            earlier = timeline.on_show(RIGHT, slot - (COLUMNS[name] + OFFSETS[name] - COLUMNS[RIGHT]))
            if now[name] is not None and earlier is not None:
                if columns(now[name], name, COLUMNS[name]) != columns(earlier, RIGHT, COLUMNS[name]):
                    fail(f'column {slot}: the {name} sign\'s picture is not the right sign\'s of '
                         f'{COLUMNS[name] + OFFSETS[name] - COLUMNS[RIGHT]} columns before')
                    return
                pictures += 1
    # The middle sign's restart leaves a gap of a few columns, nothing else does.
    if gaps > 2 * 10:
        fail(f'{gaps} sign pairs without a frame in a column of the clock')
    if compared < 2 * 25 or lit < 10 or pictures < 25:
        fail(f'only {compared} column pairs compared, {lit} of them lit, and {pictures} whole pictures')
    print(f'row: {compared} column pairs continuous, {lit} lit, {gaps} without a frame (the restart); '
          f'{pictures} whole pictures of the left signs are the right sign\'s')


def check_twin(timeline):
    compared = 0
    for slot in timeline.slots():
        right, twin = timeline.on_show(RIGHT, slot), timeline.on_show(TWIN, slot)
        if right is None or twin is None:
            fail(f'column {slot}: no frame of the right sign or of its twin')
            return
        if right != twin:
            fail(f'column {slot}: two signs of the same epoch show different pictures')
            return
        compared += 1
    if compared < 25:
        fail(f'only {compared} columns with both twins')
    print(f'same epoch: {compared} columns, the same picture')


def check_restart(timeline, restarted, restarted_at):
    """The restarted sign's first frame is the one the clock gives when it
    arrived: the right sign's picture of the column the offsets say, taking
    any column the arrival's tolerance allows."""
    arrival, frame = restarted[0]
    lag = COLUMNS[MIDDLE] + OFFSETS[MIDDLE] - COLUMNS[RIGHT]
    earliest = timeline.slot(arrival - timeline.late)[0]
    latest = timeline.slot(arrival + timeline.early)[0]
    pictures = [timeline.on_show(RIGHT, slot - lag) for slot in range(earliest, latest + 1)]
    if not any(picture is not None and columns(picture, RIGHT, COLUMNS[MIDDLE]) == columns(frame, MIDDLE, COLUMNS[MIDDLE])
               for picture in pictures):
        fail(f'the restarted sign\'s first frame, {arrival - restarted_at:.0f} ms after the restart, '
             f'is not the picture of column {earliest} to {latest}')
        return
    print(f'restart: the first frame, {arrival - restarted_at:.0f} ms after the restart, is in step')


def record(signs, receivers, seconds, until_restart, restart):
    """Receives every frame for the given seconds; calls restart once after
    until_restart seconds."""
    start = time.monotonic()
    restarted = False
    while time.monotonic() - start < seconds:
        if not restarted and time.monotonic() - start >= until_restart:
            restart()
            restarted = True
        ready, _, _ = select.select([receiver.socket for receiver in receivers.values()], [], [], 0.05)
        for receiver in receivers.values():
            if receiver.socket in ready:
                receiver.read()


def run(delay, jitter, relay=None):
    receivers = {name: Receiver() for name in list(COLUMNS) + [RESTARTED]}
    ports = {name: receiver.port for name, receiver in receivers.items()}
    if relay:
        relay = JitterRelay(receivers, delay, jitter)
        ports = relay.ports
        relay.start()
    # An epoch a few seconds back, not on a whole second: the show is well under way.
    epoch = int(time.time() * 1000) - 7000 + 37
    iso_epoch = datetime.datetime.fromtimestamp(epoch / 1000, datetime.timezone.utc).isoformat(
        timespec='milliseconds').replace('+00:00', 'Z')
    signs = {name: start_sign(name, str(epoch), ports[name]) for name in (RIGHT, MIDDLE, LEFT)}
    restarted_at = None

    def restart_middle():
        nonlocal restarted_at
        signs[MIDDLE].send_signal(signal.SIGKILL)
        signs[MIDDLE].wait()
        restarted_at = time.time() * 1000
        signs[MIDDLE] = start_sign(MIDDLE, str(epoch), ports[RESTARTED])

    try:
        record(signs, receivers, 0.7, 1e9, None)
        signs[TWIN] = start_sign(TWIN, iso_epoch, ports[TWIN])
        record(signs, receivers, RECORD_SECONDS, 1.5, restart_middle)
    finally:
        for process in signs.values():
            process.send_signal(signal.SIGTERM)
        for name, process in signs.items():
            try:
                errors = process.communicate(timeout=10)[1]
            except subprocess.TimeoutExpired:
                process.kill()
                errors = process.communicate()[1]
                fail(f'{name}: still running 10 s after SIGTERM')
            if process.returncode != 0 or errors:
                fail(f'{name}: exit status {process.returncode}, stderr {errors!r}')
        if relay:
            relay.stopping = True
            relay.join()

    frames = {name: receiver.frames for name, receiver in receivers.items()}
    restarted = frames.pop(RESTARTED)
    # Frames the killed sign sent may still arrive after the restart's first.
    frames[MIDDLE] = sorted(frames[MIDDLE] + restarted)
    for name, received in list(frames.items()) + [(RESTARTED, restarted)]:
        if len(received) < RECORD_SECONDS * 1000 / INTERVAL / 2:
            fail(f'{name}: only {len(received)} frames arrived')
            return
    print('frames: ' + ', '.join(f'{name} {len(received)}' for name, received in frames.items()))
    timeline = Timeline(epoch, frames, delay, jitter)
    check_arrival_times(timeline, restarted)
    check_row(timeline)
    check_twin(timeline)
    check_restart(timeline, restarted, restarted_at)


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
    global sign_program
    arguments = sys.argv[1:]
    mode = arguments.pop(0) if arguments[:1] in (['--netem'], ['--relay']) else None
    if len(arguments) != 1:
        print(__doc__)
        return 2
    sign_program = arguments[0]
    if mode == '--netem':
        netns.enter_namespace()
        set_up_netem()
        print(f'netem: every packet delayed {NETEM_DELAY} ms ± {NETEM_JITTER} ms')
        run(NETEM_DELAY, NETEM_JITTER)
    elif mode == '--relay':
        print(f'relay: every packet held {NETEM_DELAY} ms ± {NETEM_JITTER} ms')
        run(NETEM_DELAY, NETEM_JITTER, relay=True)
    else:
        run(0, 0)
    print('FAILED' if failures else 'PASSED')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
