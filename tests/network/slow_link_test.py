#!/usr/bin/env python3
"""dotticker-sign headless on a large sign over a 100 Mbit/s link, inside a
network namespace of the test's own whose sending end is limited by a token
bucket filter (tc tbf), seen by an E1.31 receiver written from ANSI E1.31-2016:

- 1000 × 100 dots (589 universes) at 10 frames a second, about a third of the
  link: every universe of every frame sent arrives, with one sequence number
  a frame, the next frame the next number, and at the end all three
  stream-termination packets of every universe arrive.
- The same at 40 frames a second with a synchronization universe, the link
  cut to 25 Mbit/s, which carries a quarter of that: frames are skipped whole
  (and the sign says so), a receiver that applies universes only at the
  synchronization packet never holds a frame made of two pictures, and every
  termination packet arrives. The sign has more frames than the link carries
  as long as it makes ten a second, however busy the machine.

Each run takes 20 frames and ends the sign; a busy machine makes that slower,
not shorter. Usage: slow_link_test.py DOTTICKER-SIGN"""

import signal
import socket
import struct
import subprocess
import sys
import time

from checks import fail, failures
import netns

PORT = 5568
UNIVERSES = 589                 # 1000 × 100 dots, 170 a universe
SYNC_UNIVERSE = 1000
FRAMES = 20                     # whole frames each run takes
FRAMES_LIMIT = 60               # seconds for them, however busy the machine
SHOW = ['--line', '電光掲示板 DotTicker', '--width', '3000', '--rows', '100']

ACN_PACKET_IDENTIFIER = b'ASC-E1.17\0\0\0'
VECTOR_ROOT_E131_DATA = 0x00000004
VECTOR_ROOT_E131_EXTENDED = 0x00000008
VECTOR_E131_DATA_PACKET = 0x00000002
VECTOR_E131_EXTENDED_SYNCHRONIZATION = 0x00000001
VECTOR_DMP_SET_PROPERTY = 0x02
STREAM_TERMINATED = 0x40


class E131Packets:
    """Every packet that reaches the port, kept raw while the sign sends (so
    that the receiver keeps up) and decoded afterwards."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        # Room for seconds of the link's traffic, in case this process falls behind.
        self.socket.setsockopt(socket.SOL_SOCKET, 33, 256 * 1024 * 1024)  # SO_RCVBUFFORCE
        self.socket.bind((netns.RECEIVER_ADDRESS, PORT))
        self.socket.settimeout(0.5)
        self.packets = []

    def receive_frames(self, count, limit):
        """Receives until the last universe of count frames has come; false
        when that took longer than the limit."""
        deadline = time.monotonic() + limit
        ends = 0
        while ends < count:
            if time.monotonic() > deadline:
                return False
            try:
                packet = self.socket.recv(2048)
            except socket.timeout:
                continue
            self.packets.append(packet)
            # The stream's end comes only after the sign is told to stop.
            ends += len(packet) >= 126 and struct.unpack_from('>H', packet, 113)[0] == UNIVERSES
        return True

    def receive_until_quiet(self, process, limit):
        """Receives until the process has ended and nothing came for half a
        second; False when that took longer than the limit."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            try:
                self.packets.append(self.socket.recv(2048))
            except socket.timeout:
                if process.poll() is not None:
                    return True
        return False


def decode(packet):
    """A data or synchronization packet as a dictionary, field by field;
    raises ValueError for a field that breaks the standard."""

    def check(condition, what):
        if not condition:
            raise ValueError(f'{what} ({len(packet)} bytes: {packet[:50].hex()}…)')

    check(len(packet) >= 49, 'shorter than a synchronization packet')
    preamble, postamble = struct.unpack_from('>HH', packet, 0)
    check(preamble == 0x0010 and postamble == 0, 'preamble and postamble sizes')
    check(packet[4:16] == ACN_PACKET_IDENTIFIER, 'ACN packet identifier')
    root_flags_length, root_vector = struct.unpack_from('>HI', packet, 16)
    check(root_flags_length == 0x7000 | (len(packet) - 16), 'root layer flags and length')
    cid = packet[22:38]
    framing_flags_length, framing_vector = struct.unpack_from('>HI', packet, 38)
    check(framing_flags_length == 0x7000 | (len(packet) - 38), 'framing layer flags and length')
    if root_vector == VECTOR_ROOT_E131_EXTENDED:
        check(framing_vector == VECTOR_E131_EXTENDED_SYNCHRONIZATION, 'extended framing vector')
        check(len(packet) == 49, 'synchronization packet length')
        sequence, sync_address, reserved = struct.unpack_from('>BHH', packet, 44)
        check(reserved == 0, 'reserved field')
        return {'kind': 'sync', 'cid': cid, 'sequence': sequence, 'sync_address': sync_address}
    check(root_vector == VECTOR_ROOT_E131_DATA, 'root vector')
    check(framing_vector == VECTOR_E131_DATA_PACKET, 'data framing vector')
    check(len(packet) >= 126, 'shorter than a data packet')
    priority, sync_address, sequence, options, universe = struct.unpack_from('>BHBBH', packet, 108)
    dmp_flags_length, dmp_vector, address_type, first, increment, count, start_code = \
        struct.unpack_from('>HBBHHHB', packet, 115)
    check(dmp_flags_length == 0x7000 | (len(packet) - 115), 'DMP layer flags and length')
    check(dmp_vector == VECTOR_DMP_SET_PROPERTY and address_type == 0xA1, 'DMP vector and address type')
    check(first == 0 and increment == 1, 'first property address and increment')
    check(count == len(packet) - 125 and start_code == 0, 'property value count and start code')
    check(options & ~STREAM_TERMINATED == 0, 'options')
    check(1 <= universe <= 63999, 'universe')
    return {'kind': 'data', 'cid': cid, 'sequence': sequence, 'sync_address': sync_address,
            'terminated': bool(options & STREAM_TERMINATED), 'universe': universe, 'slots': packet[126:]}


class SyncReceiver:
    """Holds each universe's newest data and, when its data names a
    synchronization universe, shows it only when that universe's
    synchronization packet comes: then the shown picture is every held
    universe at once. Without one, data is shown as it comes."""

    def __init__(self):
        self.held = {}            # universe: (sequence, slots)
        self.shown = []           # per synchronization: {universe: sequence}
        self.universe_sequences = {}
        self.sync_sequences = []
        self.frames = {}          # data sequence number: set of universes
        self.terminated = {}      # universe: termination packets
        self.errors = []

    def error(self, message):
        if len(self.errors) < 5:
            self.errors.append(message)

    def take(self, fields, sync_universe):
        if fields['kind'] == 'sync':
            if fields['sync_address'] != sync_universe:
                return self.error(f'synchronization packet for universe {fields["sync_address"]}')
            self.sync_sequences.append(fields['sequence'])
            self.shown.append({universe: sequence for universe, (sequence, _) in self.held.items()})
            return None
        universe = fields['universe']
        if fields['terminated']:
            self.terminated[universe] = self.terminated.get(universe, 0) + 1
            return None
        if fields['sync_address'] != sync_universe:
            self.error(f'universe {universe}: synchronization address {fields["sync_address"]}, '
                       f'expected {sync_universe}')
        # One sequence a universe: each packet the next number.
        last = self.universe_sequences.get(universe)
        if last is not None and fields['sequence'] != (last + 1) % 256:
            self.error(f'universe {universe}: sequence number {fields["sequence"]} after {last}')
        self.universe_sequences[universe] = fields['sequence']
        self.held[universe] = (fields['sequence'], fields['slots'])
        self.frames.setdefault(fields['sequence'], set()).add(universe)


def run(sign, label, fps, sync_universe):
    packets = E131Packets()
    # A tick for every frame the cap lets through, and more.
    arguments = [sign, '--headless', '--sacn', netns.RECEIVER_ADDRESS, '--fps', str(fps),
                 '--interval', str(500 // fps)] + SHOW
    if sync_universe:
        arguments += ['--sacn-sync', str(sync_universe)]
    process = subprocess.Popen(arguments, env=netns.environment(), stderr=subprocess.PIPE, text=True)
    started = time.monotonic()
    if not packets.receive_frames(FRAMES, FRAMES_LIMIT):
        fail(f'{label}: fewer than {FRAMES} frames within {FRAMES_LIMIT} s')
    process.send_signal(signal.SIGTERM)
    if not packets.receive_until_quiet(process, 20):
        process.kill()
        fail(f'{label}: the sign did not end within 20 s of SIGTERM')
    running = time.monotonic() - started
    errors = process.communicate()[1]

    receiver = SyncReceiver()
    cids = set()
    for number, packet in enumerate(packets.packets):
        try:
            fields = decode(packet)
        except ValueError as error:
            receiver.error(f'packet {number}: {error}')
            continue
        cids.add(fields['cid'])
        receiver.take(fields, sync_universe)
    for message in receiver.errors:
        fail(f'{label}: {message}')
    if len(cids) != 1:
        fail(f'{label}: {len(cids)} source CIDs, expected one')

    # Frames are told apart by their sequence number; the first and last may
    # wrap onto each other only after 256 frames, far beyond this run.
    frames = receiver.frames
    whole = [sequence for sequence, universes in frames.items() if len(universes) == UNIVERSES]
    for sequence, universes in sorted(frames.items()):
        if len(universes) != UNIVERSES:
            fail(f'{label}: frame {sequence}: {len(universes)} of {UNIVERSES} universes arrived')
            break
    if len(whole) < FRAMES:
        fail(f'{label}: only {len(whole)} whole frames')

    counts = [receiver.terminated.get(universe, 0) for universe in range(1, UNIVERSES + 1)]
    if counts != [3] * UNIVERSES:
        fail(f'{label}: {sum(counts)} of {3 * UNIVERSES} stream-termination packets arrived, '
             f'{sum(1 for count in counts if count == 3)} universes got all three')

    if sync_universe:
        torn = [shown for shown in receiver.shown if len(set(shown.values())) != 1 or len(shown) != UNIVERSES]
        if torn:
            fail(f'{label}: {len(torn)} of {len(receiver.shown)} pictures shown at a synchronization packet '
                 f'mix frames {sorted(set(torn[0].values()))} or miss universes ({len(torn[0])} held)')
        if len(receiver.shown) != len(frames):
            fail(f'{label}: {len(receiver.shown)} synchronization packets for {len(frames)} frames')
        wrong = [(a, b) for a, b in zip(receiver.sync_sequences, receiver.sync_sequences[1:]) if b != (a + 1) % 256]
        if wrong:
            fail(f'{label}: synchronization sequence number {wrong[0][1]} after {wrong[0][0]}')

    lines = errors.splitlines()
    skipped = [line for line in lines if 'skipped whole' in line]
    if fps > 10 and not skipped:
        fail(f'{label}: more frames than the link carries, and no frames reported skipped: {errors!r}')
    # A starved sender may skip a frame even at 10 frames a second; nothing else may be said.
    if [line for line in lines if line not in skipped]:
        fail(f'{label}: unexpected messages {errors!r}')
    # At once, then at most every ten seconds, and once more as the sign ends.
    if len(skipped) > 2 + running // 10:
        fail(f'{label}: skipped frames reported {len(skipped)} times in {running:.1f} s: {skipped}')
    if process.returncode != 0:
        fail(f'{label}: exit status {process.returncode}')
    print(f'{label}: {len(packets.packets)} packets, {len(whole)} whole frames of {len(frames)}, '
          f'{sum(counts)} termination packets, {len(receiver.shown)} synchronizations; stderr {lines}')


def limit_link(rate):
    """Traffic between the namespace's own addresses runs over its loopback:
    that is the link. About 100 ms of queue at the link's rate, so what the
    socket hands over is carried rather than dropped."""
    subprocess.run(['tc', 'qdisc', 'replace', 'dev', 'lo', 'root', 'tbf', 'rate', rate,
                    'burst', '64kb', 'latency', '100ms'], check=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    sign = sys.argv[1]
    netns.enter_namespace()
    netns.set_up_links()
    limit_link('100mbit')
    run(sign, '10 frames a second', 10, 0)
    limit_link('25mbit')
    run(sign, '40 frames a second, synchronized', 40, SYNC_UNIVERSE)
    # The filter held packets back: the link, not the sign, set the pace.
    statistics = subprocess.run(['tc', '-s', 'qdisc', 'show', 'dev', 'lo'], capture_output=True, text=True).stdout
    print(statistics)
    if ' overlimits 0 ' in statistics or 'overlimits' not in statistics:
        fail('the token bucket filter never held a packet back')
    print(f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
