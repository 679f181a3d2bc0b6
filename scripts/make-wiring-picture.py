#!/usr/bin/env python3
"""Draws docs/wiring-order.png: the order in which an LED strip runs through a matrix of 6 x 4 dots for
some of dotticker-sign's mapping options, each dot numbered by its place on the strip, the first one
ringed. The order comes from the network tests' own description of the mapping options. Needs
ImageMagick's convert and the IPA Gothic font (fonts-ipafont-gothic).

Run from anywhere; the output is the same on every run."""

import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / 'tests' / 'network'))
from netns import strip_path  # noqa: E402

FONT = '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf'
COLUMNS, ROWS = 6, 4
PITCH = 34
PANEL_WIDTH, PANEL_HEIGHT = COLUMNS * PITCH + 90, ROWS * PITCH + 56
PANELS = [
    ('--order rows (the default)', 'rows', False, 'top-left'),
    ('--order rows --serpentine', 'rows', True, 'top-left'),
    ('--order columns --serpentine', 'columns', True, 'top-left'),
    ('--serpentine --origin bottom-right', 'rows', True, 'bottom-right'),
]
STRIP = '#d04000'


def panel(left, top, title, order, serpentine, origin):
    """ImageMagick drawing primitives of one panel."""
    path = strip_path(COLUMNS, ROWS, order, serpentine, origin)
    centre = [(left + 20 + PITCH * x + PITCH // 2, top + 40 + PITCH * y + PITCH // 2) for x, y in path]
    lines = [f"fill black stroke none font-size 14 text {left + 20},{top + 24} '{title}'",
             f"fill none stroke '{STRIP}' stroke-width 2 polyline "
             + ' '.join(f'{x},{y}' for x, y in centre)]
    for number, (x, y) in enumerate(centre):
        ring = f"stroke '{STRIP}' stroke-width 3" if number == 0 else 'stroke none'
        lines.append(f"fill '#ffe8d0' {ring} circle {x},{y} {x + 11},{y}")
        lines.append(f"fill black stroke none font-size 12 text {x - (7 if number > 9 else 3)},{y + 4} '{number}'")
    return lines


def main():
    width, height = 2 * PANEL_WIDTH, 2 * PANEL_HEIGHT
    drawing = [f"font '{FONT}'"]
    for index, (title, order, serpentine, origin) in enumerate(PANELS):
        drawing += panel(PANEL_WIDTH * (index % 2), PANEL_HEIGHT * (index // 2), title, order, serpentine, origin)
    subprocess.run(['convert', '-size', f'{width}x{height}', 'xc:white', '-draw', '\n'.join(drawing),
                    '-depth', '8', '-strip', str(ROOT / 'docs' / 'wiring-order.png')], check=True)


if __name__ == '__main__':
    main()
