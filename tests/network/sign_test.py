#!/usr/bin/env python3
"""dotticker-sign headless, seen from the network, inside a network namespace
of the test's own:

- DDP: a receiver written from the public DDP packet description decodes
  every packet, checks its header fields (version, flags, sequence numbers,
  data type, destination, offsets and lengths, the push flag on the last
  packet of a frame only) and compares each pushed frame with the renderer's
  frames of the same show, wired as the mapping says.
- The same over IPv6, to [::1]:4048.
- Art-Net with --artnet-sync into a node written from the Art-Net 4
  description that shows universes only at ArtSync: ArtSync broadcast on the
  receiver's network, every frame shown whole and one of the renderer's.
- The frame-rate cap: a show ticking every 10 ms sent at most 20 frames a
  second still ends on its newest picture.
- A host that does not resolve and bad options end the program at once with
  one line and status 2; a send that fails later is reported once and the
  show goes on; SIGINT and SIGTERM end it with status 0.

Usage: sign_test.py DOTTICKER-SIGN DOTTICKER-RENDER"""

import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

from checks import fail, failures
import netns

SHOW = ['--line', 'TE', '--rows', '11', '--width', '300', '--interval', '40', '--loops', '1',
        '--light', '#FF8020', '--dark', '#102040', '--back', '#000000']
MAPPING = {'order': 'columns', 'serpentine': True, 'origin': 'top-right', 'color-order': 'grb'}
DDP_PORT = 4048
ARTNET_PORT = 6454


class DdpReceiver:
    """Decodes DDP packets: a 10-byte header (flags, sequence number, data
    type, destination id, 32-bit data offset, 16-bit data length, big-endian)
    and the data, which goes into the display buffer at the offset. A packet
    with the push flag shows the buffer: that is one frame."""

    VERSION_1 = 0x40
    PUSH = 0x01
    OTHER_FLAGS = 0x3E  # reserved, timecode, storage, reply, query: a sender of frames sets none
    RGB_8_BITS = 0x0B   # type 001 (RGB), 011 (8 bits an element)
    DEFAULT_OUTPUT = 1
    MAX_DATA = 1440

    def __init__(self, address):
        self.socket = socket.socket(socket.AF_INET6 if ':' in address else socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind((address, DDP_PORT))
        self.socket.settimeout(0.1)
        self.frames = []
        self.packets = 0
        self.errors = []
        self.buffer = bytearray()
        self.expected_offset = 0
        self.last_sequence = None

    def receive_until(self, done, limit):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            try:
                packet = self.socket.recv(65536)
            except socket.timeout:
                if done():
                    return True
                continue
            self.decode(packet)
        return False

    def error(self, message):
        if len(self.errors) < 5:
            self.errors.append(f'packet {self.packets}: {message}')

    def decode(self, packet):
        self.packets += 1
        if len(packet) < 10:
            return self.error(f'{len(packet)} bytes, shorter than the header')
        flags, sequence, data_type, destination = packet[0], packet[1], packet[2], packet[3]
        offset = int.from_bytes(packet[4:8], 'big')
        length = int.from_bytes(packet[8:10], 'big')
        data = packet[10:]
        if flags & 0xC0 != self.VERSION_1:
            self.error(f'version bits {flags >> 6}, expected 1')
        if flags & self.OTHER_FLAGS:
            self.error(f'flags {flags:#04x} beyond version and push')
        if not 1 <= sequence <= 15:
            self.error(f'sequence number {sequence}, expected 1 to 15')
        elif self.last_sequence is not None and sequence != self.last_sequence % 15 + 1:
            self.error(f'sequence number {sequence} after {self.last_sequence}')
        self.last_sequence = sequence
        if data_type != self.RGB_8_BITS:
            self.error(f'data type {data_type:#04x}, expected {self.RGB_8_BITS:#04x}')
        if destination != self.DEFAULT_OUTPUT:
            self.error(f'destination id {destination}, expected {self.DEFAULT_OUTPUT}')
        if length != len(data) or length > self.MAX_DATA or length % 3:
            self.error(f'data length field {length}, {len(data)} bytes of data')
        if offset != self.expected_offset:
            self.error(f'data offset {offset}, expected {self.expected_offset}')
        self.buffer[offset:offset + len(data)] = data
        self.expected_offset = offset + len(data)
        if flags & self.PUSH:
            self.frames.append(bytes(self.buffer))
            self.buffer = bytearray()
            self.expected_offset = 0


def frames_in_order(label, received, expected):
    """Every received frame must be an expected one, in show order. Returns
    the indexes matched."""
    matched = []
    at = 0
    for number, frame in enumerate(received):
        candidates = [index for index in range(at, len(expected)) if expected[index] == frame]
        if not candidates:
            fail(f'{label}: frame {number} received ({len(frame)} bytes) is none of the show\'s frames from {at} on')
            return matched
        at = candidates[0]
        matched.append(at)
    return matched


def run_sign(sign, arguments, **keywords):
    return subprocess.Popen([sign, '--headless'] + arguments, env=netns.environment(),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **keywords)


def stderr_when_ended(process, seconds, what):
    """The program's stderr once it has ended, or None after a failure when
    it is still running after the given seconds (it is killed then)."""
    try:
        return process.communicate(timeout=seconds)[1]
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        fail(f'{what}: still running after {seconds} s')
        return None


def check_ddp(sign, expected):
    receiver = DdpReceiver(netns.RECEIVER_ADDRESS)
    process = run_sign(sign, SHOW + ['--ddp', netns.RECEIVER_ADDRESS] + netns.mapping_options(MAPPING))
    if not receiver.receive_until(lambda: process.poll() is not None, 30):
        process.kill()
        fail('DDP: the one-pass show did not end within 30 s')
    receiver.receive_until(lambda: True, 0.3)
    output, errors = process.communicate()
    if process.returncode != 0 or errors:
        fail(f'DDP: exit status {process.returncode}, stderr {errors!r}')
    for message in receiver.errors:
        fail('DDP: ' + message)
    matched = frames_in_order('DDP', receiver.frames, expected)
    # 3300 bytes a frame: three packets, the last one pushed.
    if receiver.packets != 3 * len(receiver.frames):
        fail(f'DDP: {receiver.packets} packets for {len(receiver.frames)} frames, expected 3 each')
    if len(set(matched)) < 20:
        fail(f'DDP: only {len(set(matched))} different frames of the show arrived')
    print(f'DDP: {receiver.packets} packets, {len(receiver.frames)} frames, {len(set(matched))} different')


def check_ipv6(sign, expected):
    """The same show to the IPv6 loopback address, in brackets with a port."""
    try:
        receiver = DdpReceiver('::1')
    except OSError as error:
        print(f'IPv6: skipped, no IPv6 loopback here ({error})')
        return
    process = run_sign(sign, SHOW + ['--ddp', f'[::1]:{DDP_PORT}'] + netns.mapping_options(MAPPING))
    if not receiver.receive_until(lambda: process.poll() is not None, 30):
        process.kill()
        fail('IPv6: the one-pass show did not end within 30 s')
    receiver.receive_until(lambda: True, 0.3)
    errors = process.communicate()[1]
    if process.returncode != 0 or errors:
        fail(f'IPv6: exit status {process.returncode}, stderr {errors!r}')
    for message in receiver.errors:
        fail('IPv6: ' + message)
    matched = frames_in_order('IPv6', receiver.frames, expected)
    if len(set(matched)) < 20:
        fail(f'IPv6: only {len(set(matched))} different frames of the show arrived')
    print(f'IPv6: {receiver.packets} packets, {len(receiver.frames)} frames, {len(set(matched))} different')


class ArtNetNode:
    """Decodes Art-Net 4 packets: ArtDmx (ID "Art-Net", OpCode 0x5000 low
    byte first, protocol version 14, sequence, physical, SubUni, Net, a
    big-endian even length and the channels) and ArtSync (the same ID, OpCode
    0x5200, version 14, Aux1 and Aux2 0, 14 bytes). As a node in synchronous
    mode does, it holds each universe's channels and shows them all at the
    ArtSync: that is one frame."""

    IP_PKTINFO = 8  # Linux: the packet's destination address comes with it

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.setsockopt(socket.IPPROTO_IP, self.IP_PKTINFO, 1)
        self.socket.bind(('', ARTNET_PORT))
        self.socket.settimeout(0.1)
        self.held = {}
        self.frames = []
        self.sync_destinations = set()
        self.frame_sequence = None
        self.last_sequence = None
        self.errors = []

    def receive_until(self, done, limit):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            try:
                packet, ancillary, _, _ = self.socket.recvmsg(2048, socket.CMSG_SPACE(12))
            except socket.timeout:
                if done():
                    return True
                continue
            destination = None
            for level, kind, data in ancillary:
                if level == socket.IPPROTO_IP and kind == self.IP_PKTINFO:
                    destination = socket.inet_ntoa(data[8:12])
            self.decode(packet, destination)
        return False

    def error(self, message):
        if len(self.errors) < 5:
            self.errors.append(message)

    def decode(self, packet, destination):
        if packet[:8] != b'Art-Net\0' or len(packet) < 14:
            return self.error(f'not an Art-Net packet: {packet[:14].hex()}')
        opcode = int.from_bytes(packet[8:10], 'little')
        if packet[10:12] != bytes([0, 14]):
            self.error(f'protocol version {packet[10:12].hex()}')
        if opcode == 0x5200:
            if packet != b'Art-Net\0\x00\x52\x00\x0e\x00\x00':
                self.error(f'ArtSync {packet.hex()}')
            self.sync_destinations.add(destination)
            self.frames.append(b''.join(self.held[universe] for universe in sorted(self.held)))
            self.frame_sequence = None
            return None
        if opcode != 0x5000:
            return self.error(f'OpCode {opcode:#06x}')
        sequence, universe = packet[12], packet[14] | packet[15] << 8
        length = int.from_bytes(packet[16:18], 'big')
        if length != len(packet) - 18 or length % 2 or length > 512:
            self.error(f'universe {universe}: length {length}, {len(packet) - 18} channels')
        # One sequence number for the ArtDmx packets of a frame, the next for the next.
        if self.frame_sequence is None:
            if self.last_sequence is not None and sequence != self.last_sequence % 255 + 1:
                self.error(f'sequence {sequence} after {self.last_sequence}')
            self.frame_sequence = self.last_sequence = sequence
        elif sequence != self.frame_sequence:
            self.error(f'universe {universe}: sequence {sequence} in a frame of {self.frame_sequence}')
        self.held[universe] = packet[18:]


def check_artnet_sync(sign, expected):
    """Art-Net with ArtSync: the ArtSync is broadcast on the receiver's
    network, and every picture a node in synchronous mode shows is whole."""
    node = ArtNetNode()
    process = run_sign(sign, SHOW + ['--artnet', netns.RECEIVER_ADDRESS, '--artnet-sync']
                       + netns.mapping_options(MAPPING))
    if not node.receive_until(lambda: process.poll() is not None, 30):
        process.kill()
        fail('ArtSync: the one-pass show did not end within 30 s')
    node.receive_until(lambda: True, 0.3)
    errors = process.communicate()[1]
    if process.returncode != 0 or errors:
        fail(f'ArtSync: exit status {process.returncode}, stderr {errors!r}')
    for message in node.errors:
        fail('ArtSync: ' + message)
    if node.sync_destinations != {netns.BROADCAST_ADDRESS}:
        fail(f'ArtSync: sent to {node.sync_destinations}, expected {netns.BROADCAST_ADDRESS}')
    # The last universe's odd channel count is padded to an even length.
    size = len(expected[0])
    matched = frames_in_order('ArtSync', [frame[:size] for frame in node.frames], expected)
    if len(set(matched)) < 20:
        fail(f'ArtSync: only {len(set(matched))} different frames of the show arrived')
    print(f'ArtSync: {len(node.frames)} frames shown at ArtSync, {len(set(matched))} different, '
          f'ArtSync to {node.sync_destinations}')


def check_frame_rate_cap(sign, render, work):
    show = SHOW[:SHOW.index('--interval')] + ['--interval', '10'] + SHOW[SHOW.index('--interval') + 2:]
    frames, width, height = netns.rendered_frames(render, show, os.path.join(work, 'fast'))
    expected = [netns.expected_pixels(frame, width, height, {}) for frame in [frames[-1]] + frames]
    receiver = DdpReceiver(netns.RECEIVER_ADDRESS)
    started = time.monotonic()
    process = run_sign(sign, show + ['--ddp', netns.RECEIVER_ADDRESS, '--fps', '20'])
    if not receiver.receive_until(lambda: process.poll() is not None, 30):
        process.kill()
        fail('frame-rate cap: the show did not end within 30 s')
    elapsed = time.monotonic() - started
    receiver.receive_until(lambda: True, 0.3)
    process.communicate()
    frames_in_order('frame-rate cap', receiver.frames, expected)
    # No more than 20 a second (and the one the show starts with), so ticks were skipped.
    if len(receiver.frames) > 20 * elapsed + 2 or len(receiver.frames) >= len(frames):
        fail(f'frame-rate cap: {len(receiver.frames)} frames in {elapsed:.2f} s at --fps 20, '
             f'the show has {len(frames)}')
    if not receiver.frames or receiver.frames[-1] != expected[-1]:
        fail('frame-rate cap: the last frame sent is not the show\'s last picture')
    print(f'frame-rate cap: {len(receiver.frames)} of {len(frames)} frames in {elapsed:.2f} s')


BAD_COMMANDS = [
    (['--ddp', 'no-such-host.invalid', '--line', 'A'], "cannot resolve host 'no-such-host.invalid'"),
    (['--sacn', 'no-such-host.invalid:5568', '--line', 'A'], "cannot resolve host 'no-such-host.invalid'"),
    (['--ddp', '10.213.0.1:70000', '--line', 'A'], '--ddp'),
    (['--artnet', '10.213.0.1:6454', '--line', 'A'], '--artnet'),
    (['--line', 'A'], 'needs an LED output'),
    (['--ddp', '10.213.0.1', '--line', 'A', '--fps', '0'], '--fps'),
    (['--ddp', '10.213.0.1', '--line', 'A', '--origin', 'middle'], '--origin'),
    (['--ddp', '10.213.0.1', '--line', 'A', '--color-order', 'rbg'], '--color-order'),
    (['--ddp', '10.213.0.1', '--line', 'A', '--brightness', '1.5'], '--brightness'),
    (['--ddp', '10.213.0.1', '--line', 'A', '--priority', '201'], '--priority'),
    (['--ddp', '10.213.0.1', '--line', 'A', '--sacn-universe', '0'], '--sacn-universe'),
    (['--multicast', '--sacn', '10.213.0.1', '--line', 'A'], '--multicast'),
    (['--multicast', '--sacn-universe', '63999', '--width', '600', '--line', 'A'], '--sacn-universe'),
    (['--artnet', '10.213.0.1', '--artnet-universe', '32767', '--width', '600', '--line', 'A'], '--artnet-universe'),
    (['--ddp', '10.213.0.1', '--lines-file', '/nonexistent/lines.txt'], '/nonexistent/lines.txt'),
    (['--ddp', '10.213.0.1', '--line', 'A', '--fullscreen'], '--fullscreen'),
]


def check_bad_commands(sign):
    for arguments, expected in BAD_COMMANDS:
        process = run_sign(sign, arguments)
        errors = stderr_when_ended(process, 20, arguments)
        if errors is None:
            continue
        lines = errors.splitlines()
        if process.returncode != 2 or len(lines) != 1 or not lines[0].startswith('dotticker-sign: ') \
                or expected not in lines[0]:
            fail(f'{arguments}: exit status {process.returncode}, stderr {errors!r}; expected 2 and one line '
                 f'with {expected!r}')


def check_send_error_and_signals(sign):
    """A receiver that becomes unreachable: one line on stderr, the show goes
    on; then a signal ends it with status 0. The signal waits for that line,
    which comes from the running show, however long the sign took to start."""
    for name, number in (('SIGTERM', signal.SIGTERM), ('SIGINT', signal.SIGINT)):
        subprocess.run(['ip', 'link', 'set', 'veth1', 'up'], check=True)
        subprocess.run(['ip', 'route', 'replace', '10.213.0.0/24', 'dev', 'veth1', 'src', netns.SENDER_ADDRESS],
                       check=True)
        # An address of the veth pair's network that nobody has.
        process = run_sign(sign, ['--line', 'TEST', '--interval', '10', '--ddp', '10.213.0.9'])
        time.sleep(0.5)
        # The network goes away: every send fails from now on.
        subprocess.run(['ip', 'link', 'set', 'veth1', 'down'], check=True)
        ready, _, _ = select.select([process.stderr], [], [], 20)
        first = process.stderr.readline() if ready else ''
        if not first:
            ended = process.poll()
            process.kill()
            process.communicate()
            fail(f'{name}: no line about the failed send within 20 s'
                 + (f' (the sign ended with status {ended})' if ended is not None else ''))
            continue
        # Said once, the show goes on.
        time.sleep(0.5)
        if process.poll() is not None:
            fail(f'{name}: the sign ended when its receiver became unreachable (status {process.returncode})')
            continue
        process.send_signal(number)
        errors = stderr_when_ended(process, 10, f'{name}: the signalled sign')
        if errors is None:
            continue
        lines = (first + errors).splitlines()
        if process.returncode != 0:
            fail(f'{name}: exit status {process.returncode}, expected 0')
        # The system's reason, not a generic one.
        if len(lines) != 1 or 'DDP to 10.213.0.9:4048: Network is unreachable' not in lines[0]:
            fail(f'{name}: expected one line about the failed send, got {first + errors!r}')
        print(f'{name}: exit status {process.returncode}, reported: {lines}')
    subprocess.run(['ip', 'link', 'set', 'veth1', 'up'], check=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    sign, render = sys.argv[1:]
    netns.enter_namespace()
    netns.set_up_links()
    with tempfile.TemporaryDirectory(prefix='dotticker-sign-') as work:
        os.mkdir(os.path.join(work, 'show'))
        os.mkdir(os.path.join(work, 'fast'))
        frames, width, height = netns.rendered_frames(render, SHOW, os.path.join(work, 'show'))
        expected = [netns.expected_pixels(frame, width, height, MAPPING) for frame in [frames[-1]] + frames]
        check_ddp(sign, expected)
        check_ipv6(sign, expected)
        check_artnet_sync(sign, expected)
        check_frame_rate_cap(sign, render, work)
        check_bad_commands(sign)
        check_send_error_and_signals(sign)
    print(f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
