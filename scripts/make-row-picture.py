#!/usr/bin/env python3
"""Draws docs/signs-in-step.gif: a row of three signs of different widths, each rendered on its own by
dotticker-render with its chain offset (the sum of the widths to its right), put side by side with a
casing between them, so the text runs from the right sign through the middle one into the left one.
Needs ffmpeg.

Usage: make-row-picture.py [DOTTICKER-RENDER] (default build/render/dotticker-render)"""

import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
SHOW = ['--line', '電光掲示板 東京行 12:34 発 DotTicker', '--rows', '16', '--interval', '40',
        '--light', '#FF5000', '--dark', '#301008', '--back', '#101010', '--scale', '2']
# Right to left: each sign's width in dot columns and its chain offset.
SIGNS = [('right', 40, 0), ('middle', 24, 40), ('left', 32, 64)]
CASING = 12          # output pixels of casing between and around the signs
CASING_COLOR = '0x3A3A3A'


def main():
    render = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / 'build' / 'render' / 'dotticker-render')
    with tempfile.TemporaryDirectory() as directory:
        inputs = []
        for name, columns, offset in SIGNS:
            subprocess.run([render] + SHOW + ['--width', str(3 * columns), '--chain-offset', str(offset),
                                              '-o', f'{directory}/{name}.png'], check=True)
            inputs += ['-framerate', '25', '-i', f'{directory}/{name}-%04d.png']
        # Left, middle, right, each in its casing; a sign whose show has ended keeps its last
        # frame, the clear board, until the left one has drained too.
        pads = ''.join(f'[{index}]pad=iw+{2 * CASING}:ih+{2 * CASING}:{CASING}:{CASING}:{CASING_COLOR}[s{index}];'
                       for index in range(3))
        graph = (pads + '[s2][s1][s0]hstack=inputs=3,split[a][b];'
                 '[a]palettegen=max_colors=8:reserve_transparent=0[p];[b][p]paletteuse=dither=none')
        subprocess.run(['ffmpeg', '-v', 'error', '-y'] + inputs +
                       ['-filter_complex', graph, '-loop', '0', str(ROOT / 'docs' / 'signs-in-step.gif')],
                       check=True)


if __name__ == '__main__':
    main()
