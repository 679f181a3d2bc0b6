#!/usr/bin/env python3
"""The operator's page's cost: dotticker-fleet serve with 50 signs on its wall
and one page watching, for each frame rate: the server's CPU per sign and the
bytes a second it sends the page.

The signs are their published states, retained on a Mosquitto of the
script's own (the server draws every board itself, so a real sign adds
nothing to its work): 64 × 16 dots, a dot column every 25 ms, in clock mode,
so every frame of every board is new. The page is a WebSocket client that
reads and counts what comes.

Usage: bench/page-scale.py [build directory] [signs] [seconds]"""

import base64
import json
import os
import socket
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else 'build'
signs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20
fleet = os.path.join(build, 'fleet', 'dotticker-fleet')
ticks_per_second = os.sysconf('SC_CLK_TCK')


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def cpu_seconds(pid):
    fields = open(f'/proc/{pid}/stat').read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks_per_second


def watch(url, duration):
    """Bytes received on the live feed during duration seconds, after a second to settle."""
    host, port = url.split('://')[1].strip('/').rsplit(':', 1)
    link = socket.create_connection((host, int(port)))
    key = base64.b64encode(os.urandom(16)).decode()
    link.sendall((f'GET /live HTTP/1.1\r\nHost: {host}:{port}\r\nOrigin: http://{host}:{port}\r\n'
                  f'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n'
                  'Sec-WebSocket-Version: 13\r\n\r\n').encode())
    link.settimeout(0.2)
    end = time.monotonic() + 1
    while time.monotonic() < end:
        try:
            link.recv(1 << 20)
        except socket.timeout:
            pass
    return link


def main():
    directory = tempfile.mkdtemp(prefix='dotticker-page-scale-')
    port = free_port()
    with open(os.path.join(directory, 'mosquitto.conf'), 'w') as config:
        config.write(f'{"user root" if os.getuid() == 0 else ""}\nallow_anonymous true\nlistener {port} 127.0.0.1\n')
    broker = subprocess.Popen(['mosquitto', '-c', os.path.join(directory, 'mosquitto.conf')],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    try:
        for index in range(signs):
            state = {'online': True, 'groups': [f'platform-{index // 4 + 1}'], 'line': 0, 'running': True,
                     'alert': '', 'error': '', 'lines': [f'{10 + index // 6}:{index % 60:02d} Rapid for Tokyo {index}'],
                     'litColor': '#FF3000', 'unlitColor': '#401000', 'gapColor': '#000000', 'interval': 25,
                     'rows': 16, 'looping': True, 'epoch': '2026-01-01T00:00:00.000Z'}
            subprocess.run(['mosquitto_pub', '-p', str(port), '-r', '-t', f'dotticker/sign/sign-{index}/state',
                            '-m', json.dumps(state)], check=True)
        print(f'{signs} signs of 64 × 16 dots, a column every 25 ms, clock mode; {seconds:.0f} s a rate')
        print('| frames a second | server CPU (one core) | per sign | to the page |')
        print('|---|---|---|---|')
        for rate in [5, 10, 20]:
            server = subprocess.Popen([fleet, 'serve', '--mqtt', f'mqtt://127.0.0.1:{port}', '--listen', '127.0.0.1:0',
                                       '--width', '192', '--fps', str(rate)], stdout=subprocess.PIPE, text=True)
            url = server.stdout.readline().split()[1]
            link = watch(url, 1)
            received = 0
            start_cpu, start = cpu_seconds(server.pid), time.monotonic()
            while time.monotonic() - start < seconds:
                try:
                    received += len(link.recv(1 << 20))
                except socket.timeout:
                    pass
            elapsed = time.monotonic() - start
            cpu = (cpu_seconds(server.pid) - start_cpu) / elapsed * 100
            print(f'| {rate} | {cpu:.1f} % | {cpu / signs:.2f} % | {received / elapsed / 1024:.0f} KiB/s |')
            link.close()
            server.terminate()
            server.wait(10)
    finally:
        broker.terminate()
        broker.wait(10)


if __name__ == '__main__':
    main()
