#!/usr/bin/env python3
"""Draws the main window's decorative picture, a small LED sign, and the JPEG fixtures of the decoder's
tests (which also seed its fuzzer). Needs only python3 and cjpeg (libjpeg-turbo-progs).

Writes app/assets/decoration.jpg (200 x 150, baseline, three 8-bit components) and tests/jpeg/data/*.jpg.
Run from anywhere; the output is the same on every run."""

import pathlib
import subprocess
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent

# 5 x 7 dot glyphs, one string per row, for the letters the sign shows.
GLYPHS = {
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "D": ["XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."],
    "S": [".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."],
    "I": [".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."],
    "G": [".XXXX", "X....", "X....", "X..XX", "X...X", "X...X", ".XXXX"],
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
}

WIDTH, HEIGHT = 200, 150
FRAME = 10  # the sign's casing around the dot panel
PITCH = 6  # one LED every 6 pixels
RADIUS = 2.3
YELLOW, RED, UNLIT = (255, 230, 40), (255, 50, 30), (70, 14, 10)


def lit_dots():
    """Dot (column, row) -> colour: "LED" in yellow over "SIGN" in red, centred on the panel."""
    columns = (WIDTH - 2 * FRAME) // PITCH
    dots = {}
    for text, top, colour in (("LED", 2, YELLOW), ("SIGN", 12, RED)):
        left = (columns - (6 * len(text) - 1)) // 2
        for index, letter in enumerate(text):
            for row, line in enumerate(GLYPHS[letter]):
                for column, mark in enumerate(line):
                    if mark == "X":
                        dots[(left + 6 * index + column, top + row)] = colour
    return dots


def mix(low, high, amount):
    return tuple(round(a + (b - a) * amount) for a, b in zip(low, high))


def sign_pixel(x, y, dots):
    if x < FRAME or y < FRAME or x >= WIDTH - FRAME or y >= HEIGHT - FRAME:
        # Brushed-metal casing, lit from the top left.
        return mix((210, 214, 222), (70, 74, 84), (x + y) / (WIDTH + HEIGHT))
    panel_x, panel_y = x - FRAME, y - FRAME
    column, row = panel_x // PITCH, panel_y // PITCH
    centre_x, centre_y = column * PITCH + PITCH / 2 - 0.5, row * PITCH + PITCH / 2 - 0.5
    distance = ((panel_x - centre_x) ** 2 + (panel_y - centre_y) ** 2) ** 0.5
    background = mix((18, 18, 26), (6, 6, 10), panel_y / (HEIGHT - 2 * FRAME))
    colour = dots.get((column, row), UNLIT)
    if distance <= RADIUS:
        return colour
    if distance <= RADIUS + 1:
        return mix(colour, background, distance - RADIUS)
    return background


def gradient_pixel(x, y, width, height):
    return (round(255 * x / (width - 1)), round(255 * y / (height - 1)), 128)


def write_ppm(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            rows.extend(pixel(x, y))
    path.write_bytes(b"P6\n%d %d\n255\n" % (width, height) + bytes(rows))


def compress(ppm, jpeg, *options):
    jpeg.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["cjpeg", "-quality", "90", *options, "-outfile", str(jpeg), str(ppm)], check=True)
    print(f"wrote {jpeg.relative_to(ROOT)} ({jpeg.stat().st_size} bytes)")


def main():
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        sign = work / "sign.ppm"
        dots = lit_dots()
        write_ppm(sign, WIDTH, HEIGHT, lambda x, y: sign_pixel(x, y, dots))
        compress(sign, ROOT / "app/assets/decoration.jpg", "-baseline")

        # Small fixtures: quick to decode, and short seeds fuzz faster.
        small = work / "small.ppm"
        write_ppm(small, 32, 24, lambda x, y: gradient_pixel(x, y, 32, 24))
        data = ROOT / "tests/jpeg/data"
        compress(small, data / "small.jpg", "-baseline")
        compress(small, data / "rgb.jpg", "-baseline", "-rgb")
        compress(small, data / "grey.jpg", "-baseline", "-grayscale")
        compress(small, data / "progressive.jpg", "-progressive")


if __name__ == "__main__":
    main()
