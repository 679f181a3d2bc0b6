"""The README's command-line starts, taken from the README as they stand:

- the renderer's command writes its GIF;
- the live sign's two commands, the monitor and the sign, run on loopback in a
  network namespace of their own (the monitor listens on E1.31's fixed port):
  the monitor, given where to write its frames and how many, must end with
  them written and universe 1's packets counted;
- the fleet's lines are lines of the fleet guide's operator path, which
  operator_path runs whole;
- the live sign guide's monitor that writes ten frames as a GIF, run as it
  stands there with the guide's sign sending to it, must end with its GIF.

readme_commands_test.py README FLEET_GUIDE SIGN_GUIDE DOTTICKER_RENDER DOTTICKER_SIGN DOTTICKER_MONITOR"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'network'))
import netns  # noqa: E402
import docblocks  # noqa: E402

README, GUIDE, SIGN_GUIDE, RENDER, SIGN, MONITOR = (os.path.abspath(argument) for argument in sys.argv[1:7])
PROGRAMS = {os.path.basename(path): path for path in (RENDER, SIGN, MONITOR)}


def command(line):
    """A README line as arguments, its program from the build tree."""
    arguments = shlex.split(line)
    arguments[0] = PROGRAMS[arguments[0]]
    return arguments


def check_renderer(directory, environment):
    lines = docblocks.blocks(README, '### The renderer')[0].strip().split('\n')
    if len(lines) != 1:
        return [f'the renderer\'s start is not one command: {lines}']
    result = subprocess.run(command(lines[0]), cwd=directory, env=environment, capture_output=True,
                            text=True, timeout=120)
    written = os.path.join(directory, 'departures.gif')
    if result.returncode != 0:
        return [f'the renderer ended with {result.returncode}: {result.stderr}']
    with open(written, 'rb') as gif:
        if gif.read(6) != b'GIF89a':
            return ['the renderer\'s output is no GIF']
    return []


def check_live_sign(directory, environment):
    lines = docblocks.blocks(README, '### A live sign, seen in the monitor')[0].strip().split('\n')
    if len(lines) != 2 or not lines[0].endswith(' &'):
        return [f'the live sign\'s start is not a monitor in the background and a sign: {lines}']
    frames = os.path.join(directory, 'sign.png')
    monitor = subprocess.Popen(command(lines[0][:-2]) + ['--output', frames, '--frames', '3', '--timeout', '60'],
                               cwd=directory, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True)
    sign = subprocess.Popen(command(lines[1]), cwd=directory, env=environment, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    try:
        output, _ = monitor.communicate(timeout=90)
    finally:
        sign.terminate()
        sign_output, _ = sign.communicate(timeout=10)
    if monitor.returncode != 0:
        return [f'the monitor ended with {monitor.returncode}:\n{output}\nthe sign said:\n{sign_output}']
    written = sorted(name for name in os.listdir(directory) if name.startswith('sign-') and name.endswith('.png'))
    if len(written) != 3:
        return [f'the monitor wrote {written}, not three frames']
    counts = [line.split() for line in output.splitlines() if line.startswith('universe 1 ')]
    if not counts or int(counts[0][2]) == 0:
        return [f'the monitor counted no packets of universe 1:\n{output}']
    return []


def check_monitor_gif(directory, environment):
    watch, record = docblocks.blocks(SIGN_GUIDE, '## Watch a sign without hardware')[:2]
    signs = [line for line in watch.replace('\\\n', ' ').split('\n') if line.startswith('dotticker-sign ')]
    monitors = [line for line in record.replace('\\\n', ' ').split('\n') if line.startswith('dotticker-monitor ')]
    if len(signs) != 1 or len(monitors) != 1:
        return [f'the live sign guide shows {len(signs)} signs and {len(monitors)} monitors writing a GIF, '
                'not one each']
    monitor = subprocess.Popen(command(monitors[0]), cwd=directory, env=environment, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    sign = subprocess.Popen(command(signs[0]), cwd=directory, env=environment, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    try:
        output, _ = monitor.communicate(timeout=90)
    finally:
        sign.terminate()
        sign.communicate(timeout=10)
    gif = os.path.join(directory, 'sign.gif')
    if monitor.returncode != 0 or not os.path.exists(gif):
        return [f'the guide\'s monitor ended with {monitor.returncode} and no sign.gif:\n{output}']
    with open(gif, 'rb') as file:
        if file.read(6) != b'GIF89a':
            return ['the guide\'s monitor wrote no GIF']
    return []


def check_fleet_lines():
    readme = docblocks.blocks(README, '### A fleet and its page')[0].strip().split('\n')
    path = docblocks.blocks(GUIDE, '## A fleet on one machine, from scratch')[0].split('\n')
    return [f'the README\'s fleet line is not in the operator\'s path: {line}' for line in readme if line not in path]


def main():
    netns.enter_namespace()
    subprocess.run(['ip', 'link', 'set', 'lo', 'up'], check=True)
    directory = tempfile.mkdtemp(prefix='dotticker-readme-')
    runtime = os.path.join(directory, 'runtime')
    os.mkdir(runtime, 0o700)
    environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=runtime)
    try:
        failures = (check_renderer(directory, environment) + check_live_sign(directory, environment)
                    + check_monitor_gif(directory, environment) + check_fleet_lines())
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    for failure in failures:
        print('FAIL: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
