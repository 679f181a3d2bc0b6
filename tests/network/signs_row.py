"""The row of signs in step that the network test and the benchmark run:
three headless signs of different widths, each offset by the sum of the
widths to its right, and a twin of the right one, each sending DDP to a
receiver of its own on loopback; and the renderer's picture of each sign at
every column of the clock, as the DDP frame the sign sends for it."""

import os
import socket
import struct
import subprocess
import time

import netns

INTERVAL = 100                 # milliseconds a column
ROWS = 8
SHOW = ['--line', '電光掲示板 DotTicker 12:34 東京行', '--rows', str(ROWS), '--interval', str(INTERVAL),
        '--light', '#FF4000', '--dark', '#100020', '--back', '#000000']
UNLIT = bytes([0x10, 0x00, 0x20])
# The row, right to left: each sign's width in dot columns and its chain
# offset, the sum of the widths to its right. The twin is like the right one.
RIGHT, MIDDLE, LEFT, TWIN = 'right', 'middle', 'left', 'twin'
COLUMNS = {RIGHT: 20, MIDDLE: 12, LEFT: 16, TWIN: 20}
OFFSETS = {RIGHT: 0, MIDDLE: 20, LEFT: 32, TWIN: 0}
# (left sign, right sign) of each neighbouring pair in the row.
PAIRS = [(MIDDLE, RIGHT), (LEFT, MIDDLE)]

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
        """Reads one packet; returns the frame it ended, if it ended one, with
        that packet's sequence number (byte 1, 1 to 15 and round again)."""
        packet, ancillary, _, _ = self.socket.recvmsg(65536, 64)
        arrival = time.time() * 1000
        for level, kind, data in ancillary:
            if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                seconds, nanoseconds = struct.unpack('qq', data[:16])
                arrival = seconds * 1000 + nanoseconds / 1e6
        offset = int.from_bytes(packet[4:8], 'big')
        self.buffer[offset:offset + len(packet) - 10] = packet[10:]
        if not packet[0] & 0x01:
            return None
        frame = bytes(self.buffer)
        self.frames.append((arrival, frame))
        self.buffer = bytearray()
        return packet[1], frame


def start_sign(program, name, epoch, port, environment):
    """A headless sign of the row, sending DDP to the port on loopback; epoch
    as --epoch takes it."""
    arguments = [program, '--headless', '--ddp', f'127.0.0.1:{port}', '--width', str(3 * COLUMNS[name]),
                 '--chain-offset', str(OFFSETS[name]), '--epoch', epoch] + SHOW
    return subprocess.Popen(arguments, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)


def column(frame, name, index):
    """One dot column of a DDP frame: the strip runs along the rows from the top left."""
    width = COLUMNS[name]
    return b''.join(frame[3 * (row * width + index):3 * (row * width + index + 1)] for row in range(ROWS))


def columns(frame, name, count):
    return [column(frame, name, index) for index in range(count)]


class Pictures:
    """What each sign of the row sends at every column of the clock up to a
    last one: the renderer's frame of the sign's width and chain offset
    (frame k is the picture after the k-th tick of the clock), the clear
    board before the epoch."""

    def __init__(self, render, last_column, directory):
        self.frames = {}
        for name in (RIGHT, MIDDLE, LEFT):
            folder = os.path.join(directory, name)
            os.mkdir(folder)
            rendered, width, height = netns.rendered_frames(
                render, SHOW + ['--width', str(3 * COLUMNS[name]), '--chain-offset', str(OFFSETS[name]),
                                '--loops', '1000', '--frames', str(last_column)], folder)
            self.frames[name] = [netns.expected_pixels(frame, width, height, {}) for frame in rendered]
        self.frames[TWIN] = self.frames[RIGHT]

    def at(self, name, clock_column):
        if clock_column < 1:
            return UNLIT * (COLUMNS[name] * ROWS)
        return self.frames[name][clock_column - 1]

    def columns_of(self, name, frame):
        """The columns of the clock whose picture the frame is."""
        return [index + 1 for index, picture in enumerate(self.frames[name]) if picture == frame]
