#!/usr/bin/env python3
"""dotticker-sign runs short shows headless into OLA's daemon over E1.31
(unicast and multicast) and Art-Net, once for each mapping option. OLA's own
client reads back every DMX update of the universes; each must be, channel for
channel, a board picture of the renderer's frames of the same show wired as
the mapping says, in the order of the show, and several frames must arrive.
The multicast run and one Art-Net run also send synchronization (E1.31
synchronization packets, ArtSync), which olad does not honour: it must still
take every universe as it comes.

Everything happens in a network namespace of the test's own: olad (which
refuses to run as root and ignores loopback interfaces) runs as the olad user,
with a configuration directory of its own that enables only the E1.31 and
Art-Net plugins, on one end of a veth pair with private addresses.

Usage: olad_test.py DOTTICKER-SIGN DOTTICKER-RENDER"""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

from checks import fail, failures
import netns

SHOW = ['--line', 'TE', '--rows', '11', '--width', '60', '--interval', '60', '--loops', '1',
        '--light', '#FF8020', '--dark', '#102040', '--back', '#000000']
# A picture of 20 × 11 dots: 660 channels, so two universes of 510 and 150.
E131_UNIVERSES = (1, 2)
ARTNET_UNIVERSES = (10, 11)
UNIVERSE_SLOTS = 510

MAPPINGS = [
    {},
    {'order': 'columns', 'serpentine': True, 'origin': 'bottom-right', 'color-order': 'grb'},
    {'order': 'rows', 'serpentine': True, 'origin': 'top-right', 'color-order': 'bgr', 'brightness': 0.5},
    {'order': 'columns', 'origin': 'bottom-left'},
    {'order': 'rows', 'origin': 'bottom-left', 'serpentine': True, 'brightness': 0.25},
]

PLUGINS = ['artnet', 'dummy', 'e131', 'espnet', 'ftdidmx', 'gpio', 'karate', 'kinet', 'milinst', 'opendmx',
           'openpixelcontrol', 'osc', 'pathport', 'renard', 'sandnet', 'shownet', 'spi', 'stageprofi',
           'uartdmx', 'usbdmx', 'usbserial']


def start_olad(directory):
    for plugin in PLUGINS:
        with open(os.path.join(directory, f'ola-{plugin}.conf'), 'w') as conf:
            if plugin in ('e131', 'artnet'):
                conf.write(f'enabled = true\nip = {netns.RECEIVER_ADDRESS}\n')
            else:
                conf.write('enabled = false\n')
    olad_user = pwd.getpwnam('olad')
    for name in [directory] + [os.path.join(directory, entry) for entry in os.listdir(directory)]:
        os.chown(name, olad_user.pw_uid, olad_user.pw_gid)
    log = open(os.path.join(directory, 'olad.log'), 'w')
    olad = subprocess.Popen(['runuser', '-u', 'olad', '--', 'olad', '-c', directory, '--no-http', '-l', '3'],
                            stdout=log, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        devices = subprocess.run(['ola_dev_info'], capture_output=True, text=True)
        if 'E1.31' in devices.stdout and 'ArtNet' in devices.stdout:
            return olad, devices.stdout
        time.sleep(0.2)
    olad.kill()
    raise RuntimeError('olad did not come up; see ' + log.name)


def device_id(devices, name):
    for line in devices.splitlines():
        if line.startswith('Device ') and name in line:
            return line.split()[1].rstrip(':')
    raise RuntimeError(f'olad has no {name} device:\n{devices}')


def patch_inputs(devices):
    for name, universes in (('E1.31', E131_UNIVERSES), ('ArtNet', ARTNET_UNIVERSES)):
        for port, universe in enumerate(universes):
            subprocess.run(['ola_patch', '-d', device_id(devices, name), '-p', str(port), '-i',
                            '-u', str(universe)], check=True)


class DmxRecorder:
    """Every DMX update of the universes, in the order OLA hands them out."""

    def __init__(self, universes):
        from ola.ClientWrapper import ClientWrapper
        from ola.OlaClient import OlaClient
        self.wrapper = ClientWrapper()
        self.updates = []
        client = self.wrapper.Client()
        for universe in universes:
            client.RegisterUniverse(universe, OlaClient.REGISTER,
                                    lambda data, universe=universe: self.updates.append((universe, bytes(data))))

    def record_while(self, process, limit):
        """Records until the process has ended and a moment after; kills it
        past the time limit."""
        self.updates = []
        deadline = time.monotonic() + limit

        def check():
            if process.poll() is not None or time.monotonic() > deadline:
                self.wrapper.AddEvent(300, self.wrapper.Stop)
            else:
                self.wrapper.AddEvent(20, check)

        self.wrapper.AddEvent(20, check)
        self.wrapper.Run()
        if process.poll() is None:
            process.kill()
            process.wait()
            return False
        return True


def check_updates(label, updates, universes, expected_frames):
    """Each update must be the universe's share of one expected frame, frames
    in show order; returns how many different frames were seen."""
    latest = {universe: 0 for universe in universes}
    seen = set()
    for universe, data in updates:
        index = universes.index(universe)
        start = index * UNIVERSE_SLOTS
        matches = [number for number in range(latest[universe], len(expected_frames))
                   if data == expected_frames[number][start:start + UNIVERSE_SLOTS]]
        if not matches:
            first = expected_frames[latest[universe]][start:start + UNIVERSE_SLOTS]
            channel = next((c for c in range(max(len(data), len(first)))
                            if c >= len(data) or c >= len(first) or data[c] != first[c]), None)
            fail(f'{label}: universe {universe} got {len(data)} channels matching no frame from '
                 f'{latest[universe]} on (first difference to that frame at channel {channel})')
            return len(seen)
        latest[universe] = matches[0]
        seen.add(matches[0])
    return len(seen)


def run_case(sign, recorder, label, output, universes, mapping, frames, width, height):
    # The sign shows the empty board before the first tick: the renderer's
    # last frame, after the drain, is that board too.
    expected = [netns.expected_pixels(frame, width, height, mapping) for frame in [frames[-1]] + frames]
    command = [sign, '--headless'] + SHOW + output + netns.mapping_options(mapping)
    process = subprocess.Popen(command, env=netns.environment(), stderr=subprocess.PIPE, text=True)
    if not recorder.record_while(process, 30):
        fail(f'{label}: the sign did not end its one-pass show within 30 s')
        return
    errors = process.stderr.read()
    if process.returncode != 0 or errors:
        fail(f'{label}: exit status {process.returncode}, stderr {errors!r}')
    for universe in universes:
        if not any(update[0] == universe for update in recorder.updates):
            fail(f'{label}: nothing arrived in universe {universe}')
    frames_seen = check_updates(label, recorder.updates, list(universes), expected)
    # The show has 33 frames; at 60 ms a tick nearly all reach OLA.
    if frames_seen < 10:
        fail(f'{label}: only {frames_seen} different frames arrived')
    print(f'{label}: {len(recorder.updates)} updates, {frames_seen} frames matched')


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    sign, render = sys.argv[1:]
    if os.geteuid() != 0:
        print('SKIP: the test runs olad as the olad user, which needs root')
        return netns.SKIP
    missing = [tool for tool in ('olad', 'ola_patch', 'ola_dev_info', 'runuser', 'ffmpeg') if not shutil.which(tool)]
    try:
        pwd.getpwnam('olad')
        import ola.ClientWrapper  # noqa: F401
    except (KeyError, ImportError) as error:
        missing.append(str(error))
    if missing:
        print('FAIL: missing ' + ', '.join(missing) + ' (scripts/install-deps.sh installs ola and ola-python)')
        return 1
    netns.enter_namespace()
    netns.set_up_links()

    work = tempfile.mkdtemp(prefix='dotticker-olad-')
    olad = None
    try:
        frames, width, height = netns.rendered_frames(render, SHOW, work)
        os.chmod(work, 0o755)
        config = os.path.join(work, 'olad')
        os.mkdir(config)
        olad, devices = start_olad(config)
        patch_inputs(devices)
        recorder = DmxRecorder(E131_UNIVERSES + ARTNET_UNIVERSES)

        receiver = netns.RECEIVER_ADDRESS
        for mapping in MAPPINGS:
            run_case(sign, recorder, f'E1.31 {mapping}', ['--sacn', receiver], E131_UNIVERSES,
                     mapping, frames, width, height)
        # A receiver that does not honour synchronization (olad does not)
        # still takes every universe of a synchronized stream.
        run_case(sign, recorder, 'E1.31 multicast', ['--multicast', '--priority', '150', '--sacn-sync', '100'],
                 E131_UNIVERSES, MAPPINGS[1], frames, width, height)
        for mapping, sync in ((MAPPINGS[0], []), (MAPPINGS[2], ['--artnet-sync'])):
            run_case(sign, recorder, f'Art-Net {mapping} {sync}',
                     ['--artnet', receiver, '--artnet-universe', str(ARTNET_UNIVERSES[0])] + sync,
                     ARTNET_UNIVERSES, mapping, frames, width, height)
        if olad.poll() is not None:
            fail(f'olad ended during the test (status {olad.returncode})')
    finally:
        if olad is not None and olad.poll() is None:
            olad.terminate()
            try:
                olad.wait(10)
            except subprocess.TimeoutExpired:
                olad.kill()
        if failures:
            print('olad log: ' + os.path.join(work, 'olad', 'olad.log'))
        else:
            shutil.rmtree(work, ignore_errors=True)
    print(f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
