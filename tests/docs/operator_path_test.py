"""The operator's path of the fleet guide ("A fleet on one machine, from
scratch"), run as it stands there: in a network namespace of its own, with a
home of its own and the build tree's programs on PATH. It must end without an
error; then both signs' states must show the group's line and the alert, and
the page must answer on 127.0.0.1:8080. Everything the block started is
stopped at the end.

operator_path_test.py FLEET_GUIDE DOTTICKER_SIGN DOTTICKER_FLEET"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'network'))
import netns  # noqa: E402
import docblocks  # noqa: E402

GUIDE, SIGN, FLEET = (os.path.abspath(argument) for argument in sys.argv[1:4])


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.2)


def stop_group(process):
    """Ends the block's shell and every process it left running in the background."""
    for sig, seconds in ((signal.SIGTERM, 10), (signal.SIGKILL, 5)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            return
        def gone():
            try:
                os.killpg(process.pid, 0)
                process.poll()
                return False
            except ProcessLookupError:
                return True
        if wait_for(gone, seconds):
            return


def main():
    netns.enter_namespace()
    subprocess.run(['ip', 'link', 'set', 'lo', 'up'], check=True)
    block = docblocks.blocks(GUIDE, '## A fleet on one machine, from scratch')[0]
    home = tempfile.mkdtemp(prefix='dotticker-operator-')
    runtime = os.path.join(home, 'runtime')
    os.mkdir(runtime, 0o700)
    path = os.pathsep.join([os.path.dirname(SIGN), os.path.dirname(FLEET), os.environ['PATH']])
    environment = dict(os.environ, HOME=home, PATH=path, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=runtime)
    output = open(os.path.join(home, 'block.log'), 'w')
    shell = subprocess.Popen(['bash', '-e', '-u', '-c', block], cwd=home, env=environment,
                             stdout=output, stderr=subprocess.STDOUT, start_new_session=True)
    trial = os.path.join(home, 'dotticker-trial')
    failures = []
    try:
        try:
            status = shell.wait(120)
        except subprocess.TimeoutExpired:
            status = 'still running after 120 s'
        if status != 0:
            failures.append(f'the block ended with {status}')
        else:
            def rows():
                result = subprocess.run(
                    [FLEET, 'list', '--mqtt', 'mqtt://127.0.0.1:1884', '--mqtt-user', 'operator',
                     '--mqtt-password-file', os.path.join(trial, 'operator.password')],
                    capture_output=True, text=True, env=environment, timeout=30)
                lines = result.stdout.splitlines()
                alert = 'alert: ただいま運転を見合わせています'
                shown = [line for line in lines if ' online ' in line and '10:42' in line and alert in line]
                return lines if len(shown) == 2 else None
            if not wait_for(rows, 60):
                failures.append('the two signs never both showed the group\'s line and the alert')

            def page():
                try:
                    with urllib.request.urlopen('http://127.0.0.1:8080/', timeout=5) as response:
                        return response.status == 200 and b'<html' in response.read().lower()
                except OSError:
                    return False
            if not wait_for(page, 30):
                failures.append('the page did not answer on http://127.0.0.1:8080/')
    finally:
        stop_group(shell)
        output.close()
    if failures:
        for name in ('block.log', 'dotticker-trial/mosquitto.log', 'dotticker-trial/p1-north.log',
                     'dotticker-trial/p1-south.log'):
            file = os.path.join(home, name)
            if os.path.exists(file):
                print(f'--- {name}\n' + open(file, errors='replace').read())
        for failure in failures:
            print('FAIL: ' + failure)
    shutil.rmtree(home, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
