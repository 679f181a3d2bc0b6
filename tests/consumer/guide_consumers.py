"""Builds and runs the consumer program (main.cpp) against an installed
DotTicker the two ways the Qt guide's "Link the library to your program"
shows, with the guide's own lines: its CMake lines in a project that holds
nothing else but the program's name and sources, and its pkg-config commands
run by the shell as written, with the guide's example prefix /opt/dotticker
standing for the one installed into.

guide_consumers.py SOURCE_DIR PREFIX LIBRARY_DIR PKGCONFIG_DIR CONSUMER_DIR WORK_DIR CXX_COMPILER BUILD_TYPE"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'docs'))
from docblocks import blocks  # noqa: E402

HEADING = '## Link the library to your program'
GUIDE_PREFIX = '/opt/dotticker'

PROJECT_HEAD = '''cmake_minimum_required(VERSION 3.25)
project(GuideConsumer LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
add_executable(myprogram main.cpp)
'''


def run(command, **options):
    print('+', ' '.join(command), flush=True)
    subprocess.run(command, check=True, **options)


def one_block(guide, language):
    found = blocks(guide, HEADING, language)
    if len(found) != 1:
        raise SystemExit(f'{guide}: {len(found)} {language} blocks under "{HEADING}", expected one')
    return found[0]


def main():
    source_dir, prefix, library_dir, pkgconfig_dir, consumer_dir, work, cxx, build_type = sys.argv[1:]
    guide = os.path.join(source_dir, 'docs', 'qt.md')
    environment = dict(os.environ, LD_LIBRARY_PATH=library_dir)

    # CMake: the guide's lines after the program they link.
    project = os.path.join(work, 'cmake-project')
    shutil.rmtree(project, ignore_errors=True)
    os.makedirs(project)
    with open(os.path.join(project, 'CMakeLists.txt'), 'w', encoding='utf-8') as file:
        file.write(PROJECT_HEAD + one_block(guide, 'cmake'))
    shutil.copy(os.path.join(consumer_dir, 'main.cpp'), project)
    build = os.path.join(work, 'cmake-build')
    run(['cmake', '-S', project, '-B', build, f'-DCMAKE_PREFIX_PATH={prefix}',
         f'-DCMAKE_CXX_COMPILER={cxx}', f'-DCMAKE_BUILD_TYPE={build_type}'])
    run(['cmake', '--build', build])
    run([os.path.join(build, 'myprogram')], env=environment)

    # pkg-config: the guide's commands, in a folder that holds main.cpp. The
    # guide's prefix stands for this one: its pkg-config files and libraries
    # may lie under lib/ or lib/<multiarch>/, so each folder is put in whole.
    commands = one_block(guide, 'sh')
    for example in (GUIDE_PREFIX + '/lib/pkgconfig', GUIDE_PREFIX + '/lib'):
        if example not in commands:
            raise SystemExit(f'{guide}: the pkg-config commands no longer name {example}')
    commands = commands.replace(GUIDE_PREFIX + '/lib/pkgconfig', pkgconfig_dir)
    commands = commands.replace(GUIDE_PREFIX + '/lib', library_dir)
    commands = commands.replace('g++ ', cxx + ' ', 1)
    folder = os.path.join(work, 'pkgconfig')
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(os.path.join(consumer_dir, 'main.cpp'), folder)
    print(commands, flush=True)
    run(['bash', '-e', '-u', '-o', 'pipefail', '-c', commands], cwd=folder)


if __name__ == '__main__':
    main()
