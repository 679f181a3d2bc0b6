"""Helpers of the network tests: a network namespace of the test's own, the
renderer's frames as the expected board pictures, and the LED strip order the
mapping options describe, written out as a walk along the strip."""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# The two ends of the namespace's veth pair.
RECEIVER_ADDRESS = '10.213.0.1'
SENDER_ADDRESS = '10.213.0.2'
BROADCAST_ADDRESS = '10.213.0.255'


def enter_namespace():
    """Runs this script again inside a new network namespace holding only a
    loopback and a veth pair with private addresses, so nothing it sends can
    leave the machine. Returns when already inside; otherwise exits with the
    inner run's status, or with SKIP when no namespace can be made."""
    if os.environ.get('DOTTICKER_NETNS') == '1':
        return
    unshare = shutil.which('unshare')
    if unshare is None or subprocess.run([unshare, '--net', 'true'], capture_output=True).returncode != 0:
        print('SKIP: cannot create a network namespace (needs root or user namespaces)')
        sys.exit(SKIP)
    environment = dict(os.environ, DOTTICKER_NETNS='1')
    sys.exit(subprocess.run([unshare, '--net', sys.executable] + sys.argv, env=environment).returncode)


def set_up_links():
    commands = [
        'ip link set lo up',
        'ip link add veth0 type veth peer name veth1',
        f'ip addr add {RECEIVER_ADDRESS}/24 dev veth0',
        f'ip addr add {SENDER_ADDRESS}/24 dev veth1',
        'ip link set veth0 up',
        'ip link set veth1 up',
        # Multicast leaves through the sender's end and arrives at the receiver's,
        # which takes it although its source is an address of this namespace.
        'ip route add 239.255.0.0/16 dev veth1',
        'sysctl -q -w net.ipv4.conf.veth0.accept_local=1',
        'sysctl -q -w net.ipv4.conf.veth0.rp_filter=0',
        'sysctl -q -w net.ipv4.conf.all.rp_filter=0',
    ]
    for command in commands:
        result = subprocess.run(command.split(), capture_output=True, text=True)
        if result.returncode != 0:
            print(f'SKIP: cannot set up the namespace\'s network ({command}: {result.stderr.strip()})')
            sys.exit(SKIP)


def environment():
    """The environment of the programs under test: no screen, quiet Qt."""
    runtime = tempfile.mkdtemp(prefix='dotticker-runtime-')
    os.chmod(runtime, 0o700)
    return dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=runtime)


def rendered_frames(render, show_options, directory):
    """The renderer's frames of a show, each as raw RGB bytes, and their size."""
    subprocess.run([render] + show_options + ['-o', os.path.join(directory, 'frame.png')],
                   check=True, env=environment())
    probe = subprocess.run(['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-show_entries',
                            'stream=width,height', '-of', 'csv=p=0',
                            os.path.join(directory, 'frame-0001.png')],
                           check=True, capture_output=True, text=True)
    width, height = (int(value) for value in probe.stdout.strip().split(','))
    raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', os.path.join(directory, 'frame-%04d.png'),
                          '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
                         check=True, capture_output=True).stdout
    size = width * height * 3
    return [raw[start:start + size] for start in range(0, len(raw), size)], width, height


def strip_path(columns, rows, order, serpentine, origin):
    """The dots (column, row) in the order the strip passes them."""
    xs = list(range(columns))
    ys = list(range(rows))
    if origin.endswith('right'):
        xs.reverse()
    if origin.startswith('bottom'):
        ys.reverse()
    path = []
    if order == 'rows':
        for turn, y in enumerate(ys):
            run = xs[::-1] if serpentine and turn % 2 else xs
            path += [(x, y) for x in run]
    else:
        for turn, x in enumerate(xs):
            run = ys[::-1] if serpentine and turn % 2 else ys
            path += [(x, y) for y in run]
    return path


def expected_pixels(frame, width, height, mapping):
    """What an LED receiver should get for a board picture: for each dot along
    the strip the colour of its dot square, scaled and in the colour order."""
    columns, rows = width // 3, height // 3
    brightness = mapping.get('brightness', 1.0)
    order = {'rgb': (0, 1, 2), 'grb': (1, 0, 2), 'bgr': (2, 1, 0)}[mapping.get('color-order', 'rgb')]
    out = bytearray()
    for x, y in strip_path(columns, rows, mapping.get('order', 'rows'), mapping.get('serpentine', False),
                           mapping.get('origin', 'top-left')):
        at = ((3 * y + 1) * width + 3 * x + 1) * 3
        rgb = [int(value * brightness + 0.5) for value in frame[at:at + 3]]
        out += bytes(rgb[index] for index in order)
    return bytes(out)


def mapping_options(mapping):
    """The sign's command-line options for a mapping."""
    options = []
    for name, value in mapping.items():
        if value is True:
            options.append('--' + name)
        else:
            options += ['--' + name, str(value)]
    return options
