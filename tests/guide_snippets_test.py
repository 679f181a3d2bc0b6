#!/usr/bin/env python3
"""Every code block of a guide that says where it comes from
(<!-- from PATH --> on the line before it) is, line for line, in that file.
Usage: guide_snippets_test.py SOURCE_DIR GUIDE..."""
import pathlib
import re
import sys

source = pathlib.Path(sys.argv[1])
failures = 0
checked = 0
for guide in sys.argv[2:]:
    text = (source / guide).read_text(encoding='utf-8')
    for match in re.finditer(r'<!-- from (\S+) -->\n```[a-z]*\n(.*?)```', text, re.S):
        path, block = match.group(1), match.group(2)
        checked += 1
        if block not in (source / path).read_text(encoding='utf-8'):
            failures += 1
            print(f'{guide}: the block from {path} is not in it:\n{block}')
if checked == 0:
    print('no block says where it comes from')
    failures += 1
sys.exit(1 if failures else 0)
