"""The scenes guide's pictures: the commands under "The examples", taken from
the guide and run as they stand there in a folder of the test's own (the
examples and the build tree linked in, the build's renderer on PATH), must
make docs/station.gif and docs/shop.gif byte for byte.

scenes_guide_test.py SOURCE_DIR BUILD_DIR DOTTICKER_RENDER"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import docblocks  # noqa: E402

SOURCE, BUILD, RENDER = (os.path.abspath(argument) for argument in sys.argv[1:4])
GUIDE = os.path.join(SOURCE, 'docs', 'scenes.md')
PICTURES = ['docs/station.gif', 'docs/shop.gif']


def main():
    blocks = docblocks.blocks(GUIDE, '## The examples')
    if len(blocks) != 1:
        print(f'FAIL: the guide shows {len(blocks)} blocks under "The examples"; this test runs 1')
        return 1
    folder = tempfile.mkdtemp(prefix='dotticker-scenes-')
    failures = []
    try:
        os.symlink(BUILD, os.path.join(folder, 'build'))
        os.symlink(os.path.join(SOURCE, 'examples'), os.path.join(folder, 'examples'))
        os.mkdir(os.path.join(folder, 'docs'))
        environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=folder,
                           PATH=os.path.dirname(RENDER) + os.pathsep + os.environ['PATH'])
        for line in blocks[0].strip().split('\n'):
            result = subprocess.run(['bash', '-o', 'pipefail', '-c', line], cwd=folder, env=environment,
                                    capture_output=True, text=True, timeout=300)
            if result.returncode != 0:
                failures.append(f'{line!r} ended with status {result.returncode}: {result.stderr.strip()}')
        for picture in PICTURES:
            made = os.path.join(folder, picture)
            if not os.path.exists(made):
                failures.append(f'the guide\'s commands do not make {picture}')
                continue
            with open(made, 'rb') as made_file, open(os.path.join(SOURCE, picture), 'rb') as shown:
                if made_file.read() != shown.read():
                    failures.append(f'the guide\'s command does not make {picture} as committed')
    finally:
        shutil.rmtree(folder)
    for failure in failures:
        print('FAIL:', failure)
    print('scenes guide pictures:', 'failed' if failures else 'passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
