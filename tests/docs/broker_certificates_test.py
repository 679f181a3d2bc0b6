"""The fleet guide's commands that make the CA and the broker's certificate,
taken from the guide and run in a folder of the test's own: openssl must trust
the broker's certificate through ca.crt for the broker's name, and the
broker's key must be readable by its owner, the mosquitto user, alone.

broker_certificates_test.py FLEET_GUIDE"""

import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import docblocks  # noqa: E402

SKIP = 77
GUIDE = sys.argv[1]


def main():
    try:
        mosquitto = pwd.getpwnam('mosquitto').pw_uid
    except KeyError:
        print('SKIP: no mosquitto user (Debian\'s mosquitto package makes it)')
        return SKIP
    if os.getuid() != 0:
        print('SKIP: the commands give the key to the mosquitto user, which needs root')
        return SKIP
    block = docblocks.blocks(GUIDE, '### Make the CA and the broker\'s certificate')[0]
    directory = tempfile.mkdtemp(prefix='dotticker-certificates-')
    failures = []
    try:
        result = subprocess.run(['bash', '-e', '-u', '-c', block], cwd=directory, capture_output=True, text=True,
                                timeout=60)
        if result.returncode != 0:
            failures.append(f'the commands ended with {result.returncode}:\n{result.stderr}')
        else:
            verify = subprocess.run(['openssl', 'verify', '-CAfile', 'ca.crt', '-verify_hostname',
                                     'broker.station.example', 'broker.crt'],
                                    cwd=directory, capture_output=True, text=True)
            if verify.returncode != 0 or 'broker.crt: OK' not in verify.stdout:
                failures.append(f'openssl does not trust broker.crt for broker.station.example:\n'
                                f'{verify.stdout}{verify.stderr}')
            elsewhere = subprocess.run(['openssl', 'verify', '-CAfile', 'ca.crt', '-verify_hostname',
                                        'broker.elsewhere.example', 'broker.crt'],
                                       cwd=directory, capture_output=True, text=True)
            if elsewhere.returncode == 0:
                failures.append('broker.crt is trusted for a name it was not made for')
            key = os.stat(os.path.join(directory, 'broker.key'))
            if key.st_uid != mosquitto or stat.S_IMODE(key.st_mode) != 0o600:
                failures.append(f'broker.key belongs to uid {key.st_uid} with mode {oct(stat.S_IMODE(key.st_mode))}')
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    for failure in failures:
        print('FAIL: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
