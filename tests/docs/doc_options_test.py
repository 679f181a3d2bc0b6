"""Every option that a command of the README or a guide gives one of the
programs is an option that program has: the commands in the documents' sh
blocks are read as a shell would split them (continued lines joined, the
fleet guide's fleet() standing for dotticker-fleet), and each --option given
to a program must be in its --help. So a renamed or removed option cannot
stay in a document unseen.

doc_options_test.py SOURCE_DIR DOTTICKER_RENDER DOTTICKER_SIGN DOTTICKER_FLEET DOTTICKER_MONITOR"""

import glob
import os
import re
import shlex
import subprocess
import sys

SOURCE = sys.argv[1]
PROGRAMS = {os.path.basename(path): path for path in sys.argv[2:6]}
# What ends a command on a line: the shell's operators.
OPERATORS = {'|', '||', '&&', ';', '&', '>', '>>', '<', '2>&1', '2>', '&>'}


def sh_blocks(path):
    with open(path, encoding='utf-8') as file:
        text = file.read()
    for match in re.finditer(r'^( *)```sh\n(.*?)^\1```$', text, re.M | re.S):
        yield match.group(2).replace('\\\n', ' ')


def invocations(block):
    """(program, its arguments) for each call of a program in a block; an
    array the block sets (show=(…)) stands for its words where it is used."""
    arrays = {}
    for line in block.split('\n'):
        line = line.replace('"$@"', '').replace('; }', ' ; }')
        array = re.match(r'^(\w+)=\((.*)\)$', line)
        if array:
            arrays[array.group(1)] = shlex.split(array.group(2))
            continue
        try:
            tokens = shlex.split(line, comments=True)
        except ValueError:
            raise SystemExit(f'cannot split: {line}')
        tokens = sum((arrays.get(token[2:-4], [token]) if re.match(r'^\$\{\w+\[@\]\}$', token) else [token]
                      for token in tokens), [])
        program = None
        for token in tokens + [';']:
            if token in OPERATORS or token.startswith('>'):
                if program:
                    yield program
                program = None
            elif program is not None:
                program[1].append(token)
            else:
                name = os.path.basename(token)
                if name == 'fleet' and tokens[0] != 'fleet()':
                    name = 'dotticker-fleet'
                if name in PROGRAMS:
                    program = (name, [])


def help_options(program):
    result = subprocess.run([PROGRAMS[program], '--help'], capture_output=True, text=True,
                            env=dict(os.environ, QT_QPA_PLATFORM='offscreen'), timeout=30)
    return set(re.findall(r'^\s+(?:-\w, )?(--[\w-]+)', result.stdout, re.M))


def main():
    known = {program: help_options(program) for program in PROGRAMS}
    documents = [os.path.join(SOURCE, 'README.md')] + sorted(glob.glob(os.path.join(SOURCE, 'docs', '*.md')))
    failures, checked = [], 0
    for document in documents:
        for block in sh_blocks(document):
            for program, arguments in invocations(block):
                for argument in arguments:
                    option = argument.split('=', 1)[0]
                    if not re.match(r'^--[a-z]', option):
                        continue
                    checked += 1
                    if option not in known[program]:
                        failures.append(f'{os.path.relpath(document, SOURCE)}: {program} has no option {option}')
    for failure in sorted(set(failures)):
        print('FAIL: ' + failure)
    print(f'{checked} options checked')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
