"""The code blocks of a Markdown document, taken as the reader sees them."""

import re


def blocks(path, heading, language='sh'):
    """The code blocks of one language in the section under a heading (up to
    the next heading of the same or a higher level), in their order."""
    with open(path, encoding='utf-8') as file:
        lines = file.read().split('\n')
    level = len(heading) - len(heading.lstrip('#'))
    try:
        start = lines.index(heading)
    except ValueError:
        raise SystemExit(f'{path} has no heading "{heading}"')
    # A block may be indented, in a list item: its lines lose the fence's indent.
    found, block, fence, indent = [], None, False, 0
    for line in lines[start + 1:]:
        if line.lstrip().startswith('```'):
            if not fence and line.strip() == '```' + language:
                block, indent = [], len(line) - len(line.lstrip())
            elif fence and block is not None:
                found.append('\n'.join(block) + '\n')
                block = None
            fence = not fence
            continue
        if not fence:
            match = re.match(r'^(#+) ', line)
            if match and len(match.group(1)) <= level:
                break
        elif block is not None:
            block.append(line[indent:])
    if not found:
        raise SystemExit(f'{path} shows no {language} block under "{heading}"')
    return found
