"""The renderer guide's commands, taken from the guide and run as they stand
there, each block in a folder of the test's own whose build/ is the build
tree and with the build's renderer on PATH:

- the show of the guide's picture must make docs/show.gif byte for byte;
- the video piped to ffmpeg must come out as a video file;
- the two commands shown failing must each end with status 2, the FIFO still
  a FIFO and no output left behind.

The block of ctest commands is left to ctest itself.

renderer_guide_test.py SOURCE_DIR BUILD_DIR DOTTICKER_RENDER"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import docblocks  # noqa: E402

SOURCE, BUILD, RENDER = (os.path.abspath(argument) for argument in sys.argv[1:4])
GUIDE = os.path.join(SOURCE, 'docs', 'renderer.md')


def run(block, environment):
    """Runs a block in a fresh folder; returns the folder and each command line's status."""
    folder = tempfile.mkdtemp(prefix='dotticker-renderer-')
    os.symlink(BUILD, os.path.join(folder, 'build'))
    os.mkdir(os.path.join(folder, 'docs'))
    statuses = []
    for line in block.strip().split('\n'):
        result = subprocess.run(['bash', '-o', 'pipefail', '-c', line], cwd=folder, env=environment,
                                capture_output=True, text=True, timeout=300)
        statuses.append((line, result.returncode, result.stderr))
    return folder, statuses


def main():
    runtime = tempfile.mkdtemp(prefix='dotticker-runtime-')
    environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=runtime,
                       PATH=os.path.dirname(RENDER) + os.pathsep + os.environ['PATH'])
    rendering = docblocks.blocks(GUIDE, '## Render a show')
    checking = docblocks.blocks(GUIDE, '## Check it yourself')
    if len(rendering) != 2 or len(checking) != 2:
        print(f'FAIL: the guide shows {len(rendering)} blocks under "Render a show" and {len(checking)} under '
              '"Check it yourself"; this test runs 2 and 1 (the ctest block is left out)')
        return 1
    failures = []
    folders = [runtime]
    try:
        folder, statuses = run(rendering[0].replace('\\\n', ' '), environment)
        folders.append(folder)
        if [status for _, status, _ in statuses] != [0]:
            failures.append(f'the picture\'s show failed: {statuses}')
        else:
            with open(os.path.join(folder, 'docs', 'show.gif'), 'rb') as made, \
                    open(os.path.join(SOURCE, 'docs', 'show.gif'), 'rb') as shown:
                if made.read() != shown.read():
                    failures.append('the picture\'s show does not make docs/show.gif as committed')

        if shutil.which('ffmpeg') is None:
            failures.append('no ffmpeg for the video (scripts/install-deps.sh installs it)')
        else:
            folder, statuses = run(rendering[1], environment)
            folders.append(folder)
            video = os.path.join(folder, 'show.mp4')
            if [status for _, status, _ in statuses] != [0] or not os.path.getsize(video):
                failures.append(f'the video did not come out: {statuses}')

        folder, statuses = run(checking[1], environment)
        folders.append(folder)
        for line, status, error in statuses:
            if status != 2 or not error.startswith('dotticker-render: '):
                failures.append(f'"{line}" ended with {status}, not 2 with its error: {error}')
        if not stat.S_ISFIFO(os.lstat(os.path.join(folder, 'fifo.gif')).st_mode):
            failures.append('fifo.gif is no longer a FIFO')
        left = sorted(set(os.listdir(folder)) - {'build', 'docs', 'fifo.gif'})
        if left:
            failures.append(f'the failed renders left {left}')
    finally:
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print('FAIL: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
