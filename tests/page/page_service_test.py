#!/usr/bin/env python3
"""The page as its unit runs it: from the packages' example config, under a
notification socket of the test's own, it says READY=1 once it serves and
feeds a watchdog of a second while its event loop turns. Then a config with
the page's password in it, readable by all: the page takes it, warns, and
never says it.
Usage: page_service_test.py FLEET_PROGRAM EXAMPLE_CONFIG"""
import os
import socket
import subprocess
import sys
import tempfile
import time

fleet, config = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as directory:
    path = os.path.join(directory, 'notify')
    notify = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    notify.bind(path)
    notify.settimeout(30)
    environment = dict(os.environ, NOTIFY_SOCKET=path, WATCHDOG_USEC='1000000', XDG_RUNTIME_DIR=directory)
    # The command line wins over the file: any free loopback port.
    page = subprocess.Popen([fleet, 'serve', '--config', config, '--listen', '127.0.0.1:0'],
                            env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        messages = []
        deadline = time.monotonic() + 60
        while messages.count(b'WATCHDOG=1') < 2 and time.monotonic() < deadline:
            messages.append(notify.recv(4096))
        serving = page.stdout.readline()
    except socket.timeout:
        serving = ''
    finally:
        page.terminate()
        errors = page.communicate(timeout=30)[1]
    failures = []
    if not serving.startswith('serving http://127.0.0.1:'):
        failures.append(f'the page does not serve: {serving!r}')
    if not messages or messages[0] != b'READY=1':
        failures.append(f'READY=1 is not the first message: {messages}')
    if messages.count(b'WATCHDOG=1') < 2:
        failures.append(f'the watchdog was not fed: {messages}')

    secret = os.path.join(directory, 'secret.conf')
    with open(secret, 'w', encoding='utf-8') as file:
        file.write('# readable by all\npassword = s3cret-word\n')
    os.chmod(secret, 0o644)
    page = subprocess.Popen([fleet, 'serve', '--config', secret, '--mqtt', 'mqtt://127.0.0.1', '--listen', '127.0.0.1:0'],
                            env=dict(os.environ, XDG_RUNTIME_DIR=directory),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    serving = page.stdout.readline()
    page.terminate()
    errors = page.communicate(timeout=30)[1]
    if not serving.startswith('serving http://127.0.0.1:'):
        failures.append(f'the page does not serve with a password in its config: {serving!r} {errors!r}')
    if f'{secret} holds a password and others may read it' not in errors or 's3cret-word' in errors:
        failures.append(f'no warning, or the secret said: {errors!r}')
    for failure in failures:
        print(failure)
    if failures:
        print('stderr:', errors)
    sys.exit(1 if failures else 0)
