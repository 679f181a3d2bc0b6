#!/usr/bin/env python3
"""dotticker-monitor against the real dotticker-sign, on the loopback interface.

The sign runs headless on a clock of the test's own (libfaketime reads the
time from a file the test writes), standing still at a column where its line
is on the board, so that every frame it sends is the renderer's picture of
that column, however busy the machine: a frame sent late is the same frame.
The monitor listens on a free port it chooses and prints, and stops by
itself after the frames asked for.

- DDP, two packets a frame, wired in serpentine columns from the top right,
  GRB: the monitor's PNG frames (one pixel a LED) are the renderer's
  picture, dot for dot.
- E1.31 over four universes with a synchronization universe, wired in
  serpentine rows from the bottom left, BGR: the same, and the counts show
  every universe and the synchronization packets, nothing lost.
- A GIF of round dots: each dot's centre is its LED's colour, the gap black.
- Datagrams that are no DDP among the frames: refused and counted by reason,
  the frames still shown; stopped by SIGTERM, the monitor first takes what
  had come and writes it.
- No sender: after --timeout the monitor ends with status 1 and writes
  nothing; bad options end it with status 2 and one line.

With --namespace, in a network namespace of the test's own (SKIP where none
can be made), the protocols that keep to their standard ports:

- Art-Net with ArtSync, on port 6454;
- E1.31 multicast with synchronization: the monitor joins the universes'
  groups and the synchronization universe's on the loopback interface.

Usage: monitor_test.py [--namespace] DOTTICKER-MONITOR DOTTICKER-SIGN DOTTICKER-RENDER"""

import glob
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile

# The network tests' namespace helper.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'network'))
import netns  # noqa: E402

EPOCH = 1797238800000          # milliseconds since 1970
INTERVAL = 100                 # milliseconds a column
COLUMN = 30                    # the column of the clock the sign stands at
COLUMNS, ROWS = 40, 16
SHOW = ['--line', '電光 DotTicker', '--rows', str(ROWS), '--width', str(3 * COLUMNS), '--interval', str(INTERVAL),
        '--light', '#FF8020', '--dark', '#102040', '--back', '#000000']
WAIT_SECONDS = 120             # for a program to end, however busy the machine

failures = []


def fail(message):
    failures.append(message)
    print('FAIL: ' + message)


def environment():
    runtime = tempfile.mkdtemp(prefix='dotticker-runtime-')
    return dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=runtime)


def libfaketime():
    found = sorted(glob.glob('/usr/lib/*/faketime/libfaketimeMT.so.1'))
    return found[0] if found else None


def clock_environment(directory):
    """The sign's environment: its wall clock stands at the test's column;
    its timers keep the real monotonic clock."""
    path = os.path.join(directory, 'clock')
    now = EPOCH + COLUMN * INTERVAL + INTERVAL // 2
    with open(path, 'w') as file:
        file.write(f'{now // 1000}.{now % 1000:03d}5\n')
    result = environment()
    result.update(LD_PRELOAD=' '.join(filter(None, [libfaketime(), result.get('LD_PRELOAD')])),
                  FAKETIME_TIMESTAMP_FILE=path, FAKETIME_FMT='%s', FAKETIME_NO_CACHE='1',
                  FAKETIME_DONT_FAKE_MONOTONIC='1', NO_FAKE_STAT='1',
                  ASAN_OPTIONS=':'.join(filter(None, [result.get('ASAN_OPTIONS'), 'verify_asan_link_order=0'])))
    return result


def decode(path):
    """A picture file's frames as raw RGB bytes, and its size."""
    probe = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-show_entries',
                            'stream=width,height', '-of', 'csv=p=0', path],
                           check=True, capture_output=True, text=True)
    width, height = (int(value) for value in probe.stdout.strip().split(','))
    raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', path, '-fps_mode', 'passthrough', '-f', 'rawvideo',
                          '-pix_fmt', 'rgb24', '-'], check=True, capture_output=True).stdout
    size = width * height * 3
    return [raw[start:start + size] for start in range(0, len(raw), size)], width, height


def expected_dots(render, directory):
    """The renderer's picture of the clock's column, one RGB triple a dot:
    the colour of each 3 × 3 cell's dot square."""
    subprocess.run([render] + SHOW + ['--loops', '1000', '--frames', str(COLUMN), '-o',
                                      os.path.join(directory, 'render.png')], check=True, env=environment())
    frames, width, height = decode(os.path.join(directory, f'render-{COLUMN:04d}.png'))
    picture = frames[0]
    dots = bytearray()
    for row in range(height // 3):
        for column in range(width // 3):
            at = ((3 * row + 1) * width + 3 * column + 1) * 3
            dots += picture[at:at + 3]
    return bytes(dots)


class Monitor:
    """A headless monitor on a free port: the port comes from its first line."""

    def __init__(self, program, arguments, port=0):
        self.process = subprocess.Popen([program, '--port', str(port), '--columns', str(COLUMNS), '--rows', str(ROWS),
                                         '--timeout', str(WAIT_SECONDS)] + arguments,
                                        env=environment(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], WAIT_SECONDS)
        self.first_line = self.process.stdout.readline() if ready else ''
        self.port = int(self.first_line.rsplit(':', 1)[1].split(',')[0]) if ':' in self.first_line else None

    def finish(self, label):
        """Waits for the end; returns the counts it printed, or None after a failure."""
        try:
            output, errors = self.process.communicate(timeout=WAIT_SECONDS + 30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            fail(f'{label}: the monitor did not end')
            return None
        if self.process.returncode != 0 or errors:
            fail(f'{label}: the monitor ended with status {self.process.returncode}, stderr {errors!r}')
            return None
        return output


def run_sign(sign, arguments, work):
    return subprocess.Popen([sign, '--headless'] + SHOW + ['--epoch', str(EPOCH)] + arguments,
                            env=clock_environment(work), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def stop_sign(sign_process, label):
    sign_process.send_signal(signal.SIGTERM)
    try:
        errors = sign_process.communicate(timeout=30)[1]
    except subprocess.TimeoutExpired:
        sign_process.kill()
        sign_process.communicate()
        fail(f'{label}: the sign did not end after SIGTERM')
        return
    if sign_process.returncode != 0 or errors:
        fail(f'{label}: the sign ended with status {sign_process.returncode}, stderr {errors!r}')


def mapping_arguments(mapping):
    arguments = []
    for name, value in mapping.items():
        arguments += ['--' + name] if value is True else ['--' + name, value]
    return arguments


def check_frames(label, paths, expected):
    for path in paths:
        if not os.path.exists(path):
            fail(f'{label}: no {os.path.basename(path)}')
            continue
        frames, width, height = decode(path)
        if (width, height) != (COLUMNS, ROWS):
            fail(f'{label}: {os.path.basename(path)} is {width} × {height}, not {COLUMNS} × {ROWS}')
        elif frames[0] != expected:
            wrong = sum(frames[0][at:at + 3] != expected[at:at + 3] for at in range(0, len(expected), 3))
            fail(f'{label}: {os.path.basename(path)} differs from the sign\'s picture in {wrong} of '
                 f'{COLUMNS * ROWS} dots')


def check_sign_into_monitor(monitor, sign, work, expected, label, listen, sign_output, mapping, extra_checks, port=0):
    """The sign sends to the monitor until the monitor has two frames; each
    must be the sign's picture."""
    stem = os.path.join(work, label)
    watcher = Monitor(monitor, listen + ['--dot-size', '1', '--output', stem + '.png', '--frames', '2']
                      + mapping_arguments(mapping), port)
    if watcher.port is None:
        fail(f'{label}: the monitor said {watcher.first_line!r} first, not where it listens')
        watcher.process.kill()
        watcher.process.communicate()
        return
    sign_process = run_sign(sign, sign_output(watcher.port) + mapping_arguments(mapping), work)
    counts = watcher.finish(label)
    stop_sign(sign_process, label)
    if counts is None:
        return
    check_frames(label, [f'{stem}-0001.png', f'{stem}-0002.png'], expected)
    if os.path.exists(f'{stem}-0003.png'):
        fail(f'{label}: more frames written than --frames 2')
    extra_checks(label, counts)
    print(f'{label}: {watcher.first_line.strip()}; two frames, each the sign\'s picture')
    print(counts)


def count_rows(counts):
    """The counts' rows by name: packets, frames, out of order, lost, sync."""
    rows = {}
    for line in counts.splitlines()[1:]:
        words = line.split()
        # The name may end in a number ("universe 1"): the five counts are the last five numbers in a row.
        for at in range(1, len(words) - 4):
            if all(word.isdigit() for word in words[at:at + 5]) and not (at + 5 < len(words) and words[at + 5].isdigit()):
                rows[' '.join(words[:at])] = [int(word) for word in words[at:at + 5]]
                break
    return rows


def check_ddp_counts(label, counts):
    rows = count_rows(counts)
    if len(rows) != 1:
        fail(f'{label}: expected one sender\'s row, got {counts!r}')
        return
    packets, frames, out_of_order, lost, sync = next(iter(rows.values()))
    # 640 LEDs: 1440 bytes and 480 more, the second packet pushed.
    if packets < 2 * frames or frames < 2 or out_of_order or lost:
        fail(f'{label}: counts {counts!r}')


def check_e131_counts(label, counts):
    rows = count_rows(counts)
    names = [f'universe {universe}' for universe in range(1, 5)] + ['sync universe 9']
    if list(rows) != names:
        fail(f'{label}: rows {list(rows)}, expected {names}')
        return
    for name in names[:4]:
        packets, frames, out_of_order, lost, sync = rows[name]
        if packets < 2 or frames < 2 or out_of_order or lost:
            fail(f'{label}: {name}: {rows[name]}')
    if rows['sync universe 9'][4] < 1:
        fail(f'{label}: no synchronization packet counted: {counts!r}')
    if '"dotticker-sign" ' not in counts:
        fail(f'{label}: the source name is not in the counts: {counts!r}')


def check_gif(monitor, sign, work, expected):
    """Round dots of six pixels: each dot's centre is its LED's colour, the gap black."""
    path = os.path.join(work, 'round.gif')
    watcher = Monitor(monitor, ['--protocol', 'ddp', '--dot-size', '6', '--shape', 'round', '--output', path,
                                '--frames', '2'])
    if watcher.port is None:
        fail(f'GIF: the monitor said {watcher.first_line!r} first')
        watcher.process.kill()
        watcher.process.communicate()
        return
    sign_process = run_sign(sign, ['--ddp', f'127.0.0.1:{watcher.port}'], work)
    counts = watcher.finish('GIF')
    stop_sign(sign_process, 'GIF')
    if counts is None:
        return
    frames, width, height = decode(path)
    if (width, height) != (6 * COLUMNS, 6 * ROWS) or len(frames) != 2:
        fail(f'GIF: {len(frames)} frames of {width} × {height}')
        return
    for number, frame in enumerate(frames):
        for dot in range(COLUMNS * ROWS):
            column, row = dot % COLUMNS, dot // COLUMNS
            centre = ((6 * row + 2) * width + 6 * column + 2) * 3
            gap = ((6 * row + 5) * width + 6 * column + 5) * 3
            if frame[centre:centre + 3] != expected[3 * dot:3 * dot + 3] or frame[gap:gap + 3] != b'\0\0\0':
                fail(f'GIF: frame {number + 1}, dot {column}, {row} is not the sign\'s')
                return
    print('GIF: two frames of round dots, each the sign\'s picture')


def check_refused_and_stop(monitor, work):
    """Datagrams that are no DDP among two frames sent by the test; then
    SIGTERM: what had come is taken, counted and written."""
    stem = os.path.join(work, 'stopped')
    watcher = Monitor(monitor, ['--protocol', 'ddp', '--dot-size', '1', '--output', stem + '.png'])
    if watcher.port is None:
        fail(f'stop: the monitor said {watcher.first_line!r} first')
        watcher.process.kill()
        watcher.process.communicate()
        return
    leds = COLUMNS * ROWS
    frames = [bytes([index, 0, 0]) * leds for index in (7, 200)]

    def ddp(flags, offset, length, data):
        # Flags, sequence number (not used), RGB of 8 bits, the display; offset and length.
        return bytes([flags, 0, 0x0B, 1]) + offset.to_bytes(4, 'big') + length.to_bytes(2, 'big') + data

    # Two too short, two of another version (the second a frame's bytes alone),
    # one whose length passes its end; frame 1 in two packets, the second
    # pushed, and frame 2 in one.
    datagrams = [b'', b'\x40' * 9, b'\x00' * 20, frames[0][:1440],
                 ddp(0x40, 0, 1440, frames[0][:1440]), ddp(0x41, 1440, 480, frames[0][1440:]),
                 ddp(0x41, 1440, 2000, frames[1][1440:]), ddp(0x41, 0, 1920, frames[1])]
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
        for datagram in datagrams:
            sender.sendto(datagram, ('127.0.0.1', watcher.port))
    watcher.process.send_signal(signal.SIGTERM)
    counts = watcher.finish('stop')
    if counts is None:
        return
    expected_refused = '5 refused: 1 data length past the packet\'s end, 2 not DDP version 1, 2 shorter than the header'
    if expected_refused not in counts:
        fail(f'stop: expected {expected_refused!r} in the counts, got {counts!r}')
    for number, frame in enumerate(frames, start=1):
        path = f'{stem}-{number:04d}.png'
        if not os.path.exists(path) or decode(path)[0][0] != frame:
            fail(f'stop: frame {number} not written as sent')
    print(f'stop: {counts}')


def check_failures(monitor, work):
    path = os.path.join(work, 'nothing.png')
    process = subprocess.run([monitor, '--protocol', 'ddp', '--port', '0', '--output', path, '--frames', '1',
                              '--timeout', '1'], env=environment(), capture_output=True, text=True,
                             timeout=WAIT_SECONDS)
    lines = process.stderr.splitlines()
    if process.returncode != 1 or lines != ['dotticker-monitor: only 0 of 1 frames came',
                                            f'dotticker-monitor: no frame came: nothing written to \'{path}\'']:
        fail(f'no sender: status {process.returncode}, stderr {process.stderr!r}')
    if glob.glob(os.path.join(work, 'nothing*')) or glob.glob(os.path.join(work, '.nothing*')):
        fail(f'no sender: something written: {os.listdir(work)}')

    for arguments, expected in ((['--protocol', 'ddp', '--columns', '0'], '--columns'), (['--protocol', 'ddp', '--output', 'x.jpg'], '.png'),
                                (['--protocol', 'ddp', 'extra'], 'extra')):
        process = subprocess.run([monitor] + arguments, env=environment(), capture_output=True, text=True,
                                 timeout=WAIT_SECONDS)
        lines = process.stderr.splitlines()
        if process.returncode != 2 or len(lines) != 1 or not lines[0].startswith('dotticker-monitor: ') \
                or expected not in lines[0]:
            fail(f'{arguments}: status {process.returncode}, stderr {process.stderr!r}')
    for words, expected in (('--help', 'Usage:'), ('--version', 'dotticker-monitor ')):
        process = subprocess.run([monitor, words], env=dict(environment(), QT_QPA_PLATFORM=''), capture_output=True,
                                 text=True, timeout=WAIT_SECONDS)
        if process.returncode != 0 or not process.stdout.startswith(expected):
            fail(f'{words}: status {process.returncode}, output {process.stdout[:80]!r}')


def check_artnet_counts(label, counts):
    rows = count_rows(counts)
    names = [f'universe {universe}' for universe in range(0, 4)] + ['ArtSync']
    if list(rows) != names or rows['ArtSync'][4] < 1 or any(rows[name][2] or rows[name][3] for name in names):
        fail(f'{label}: counts {counts!r}')


def in_namespace(monitor, sign, work, expected):
    """Art-Net and E1.31 multicast use their standard ports: in a network
    namespace of the test's own, where nobody else listens, with a loopback
    interface that takes multicast."""
    for command in ('ip link set lo up', 'ip link set lo multicast on', 'ip route add 239.255.0.0/16 dev lo'):
        result = subprocess.run(command.split(), capture_output=True, text=True)
        if result.returncode != 0:
            print(f'SKIP: cannot set up the namespace\'s loopback ({command}: {result.stderr.strip()})')
            sys.exit(netns.SKIP)
    mapping = {'order': 'columns', 'origin': 'bottom-right'}
    check_sign_into_monitor(monitor, sign, work, expected, 'Art-Net', ['--protocol', 'artnet'],
                            lambda port: ['--artnet', '127.0.0.1', '--artnet-sync'], mapping, check_artnet_counts,
                            port=6454)
    check_sign_into_monitor(monitor, sign, work, expected, 'E1.31 multicast',
                            ['--protocol', 'sacn', '--multicast', '--interface', 'lo'],
                            lambda port: ['--multicast', '--sacn-sync', '9'], mapping, check_e131_counts, port=5568)


def main():
    arguments = sys.argv[1:]
    namespace = arguments[:1] == ['--namespace']
    if namespace:
        arguments.pop(0)
    if len(arguments) != 3:
        print(__doc__)
        return 2
    monitor, sign, render = arguments
    if namespace:
        netns.enter_namespace()
    missing = [tool for tool in ('ffmpeg', 'ffprobe') if not shutil.which(tool)]
    if libfaketime() is None:
        missing.append('libfaketime')
    if missing:
        print('FAIL: missing ' + ', '.join(missing) + ' (scripts/install-deps.sh installs them)')
        return 1
    with tempfile.TemporaryDirectory(prefix='dotticker-monitor-') as work:
        expected = expected_dots(render, work)
        if len(set(expected[at:at + 3] for at in range(0, len(expected), 3))) < 2:
            fail('the renderer\'s picture of the column has no text on it')
        if namespace:
            in_namespace(monitor, sign, work, expected)
            print(f'{len(failures)} failures')
            return 1 if failures else 0
        ddp_mapping = {'order': 'columns', 'serpentine': True, 'origin': 'top-right', 'color-order': 'grb'}
        check_sign_into_monitor(monitor, sign, work, expected, 'DDP', ['--protocol', 'ddp'],
                                lambda port: ['--ddp', f'127.0.0.1:{port}'], ddp_mapping, check_ddp_counts)
        e131_mapping = {'serpentine': True, 'origin': 'bottom-left', 'color-order': 'bgr'}
        check_sign_into_monitor(monitor, sign, work, expected, 'E1.31', ['--protocol', 'sacn'],
                                lambda port: ['--sacn', f'127.0.0.1:{port}', '--sacn-sync', '9'], e131_mapping,
                                check_e131_counts)
        check_gif(monitor, sign, work, expected)
        check_refused_and_stop(monitor, work)
        check_failures(monitor, work)
    print(f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
