"""Fails on a link of README.md or docs/*.md to a file that does not exist or
to a heading that the file it names does not have, with GitHub's rules for a
heading's anchor. Links in code (fenced blocks and inline code) are text, and
links to other sites are not followed.

check_links.py SOURCE_DIR"""

import glob
import os
import re
import sys
import unicodedata

LINK = re.compile(r'!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(([^)\s]+)(?:\s+"[^"]*")?\)')
HEADING = re.compile(r'^(#{1,6})\s+(.*?)\s*#*\s*$')
INLINE_CODE = re.compile(r'(`+)(?:(?!\1).)+?\1')


def prose_lines(text):
    """The document's lines outside fenced code blocks, with their numbers."""
    fence = None
    for number, line in enumerate(text.split('\n'), 1):
        marker = re.match(r'^\s*(```|~~~)', line)
        if marker:
            if fence is None:
                fence = marker.group(1)
            elif marker.group(1) == fence:
                fence = None
            continue
        if fence is None:
            yield number, line


def anchor(heading):
    """GitHub's anchor of a heading: its text without markup, lowercase, each
    character that is no letter, digit, space, hyphen or underscore left out,
    spaces made hyphens."""
    text = re.sub(r'`([^`]*)`', r'\1', heading)
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', text)
    text = re.sub(r'[*_]{1,2}([^*_]+)[*_]{1,2}', r'\1', text)
    kept = ''.join(c for c in text.lower()
                   if c in ' -_' or unicodedata.category(c)[0] in 'LN')
    return kept.replace(' ', '-')


def anchors(path):
    """Every anchor of a Markdown file, a repeated heading's with -1, -2 …"""
    found = set()
    counts = {}
    with open(path, encoding='utf-8') as file:
        for _, line in prose_lines(file.read()):
            match = HEADING.match(line)
            if not match:
                continue
            base = anchor(match.group(2))
            count = counts.get(base, 0)
            counts[base] = count + 1
            found.add(base if count == 0 else f'{base}-{count}')
    return found


def broken_links(document):
    """(line number, target, why) for each link of the document that leads nowhere."""
    with open(document, encoding='utf-8') as file:
        text = file.read()
    here = os.path.dirname(document)
    for number, line in prose_lines(text):
        for match in LINK.finditer(INLINE_CODE.sub('', line)):
            target = match.group(1)
            if re.match(r'^[a-z][a-z0-9+.-]*:', target):
                continue
            path, _, fragment = target.partition('#')
            resolved = os.path.normpath(os.path.join(here, path)) if path else document
            if not os.path.exists(resolved):
                yield number, target, 'no such file'
            elif fragment:
                if not resolved.endswith('.md'):
                    yield number, target, 'an anchor in a file that is not Markdown'
                elif fragment not in anchors(resolved):
                    yield number, target, f'no heading with the anchor #{fragment} in {os.path.basename(resolved)}'


def main():
    source = sys.argv[1]
    documents = [os.path.join(source, 'README.md')] + sorted(glob.glob(os.path.join(source, 'docs', '*.md')))
    failures = 0
    for document in documents:
        for number, target, why in broken_links(document):
            print(f'{os.path.relpath(document, source)}:{number}: ({target}): {why}')
            failures += 1
    print(f'{len(documents)} documents checked, {failures} broken links')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
