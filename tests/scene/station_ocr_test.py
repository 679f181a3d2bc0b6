#!/usr/bin/env python3
"""The station board read back by Tesseract, as a passer-by reads it.

Renders frames of examples/scenes/station.json from a fixed start, takes each zone that stands still (the clock, the departure
times, destinations and platforms, the countdown) as one pixel a dot, black
on white, enlarges and softens it as dots seen from afar run together, and
reads it with tesseract. The face's colon and full stop are small marks of
a dot or two that Tesseract takes for other characters, so they match any
one character; every other character must read exactly. The Japanese words
are left out: at 11 rows they are for people, not for Tesseract.

    station_ocr_test.py DOTTICKER_RENDER STATION_JSON
"""

import json
import os
import re
import subprocess
import sys
import tempfile

START = "2026-12-14T10:39:20+09:00"
# Frame k is the board k seconds after the start; the ninth shows the first
# departure's countdown.
FRAMES = 9
SCALE = 5        # pixels a dot each way when read
# (frame, zone, what it shows): zones by their place in the file; the words
# not in Latin letters are not read.
EXPECTED = [
    (1, 1, "10:39:21"),
    (1, 2, "10:42"),
    (1, 3, "Tokyo 東京"),
    (1, 4, "Pl. 3"),
    (1, 5, "10:50"),
    (1, 7, "Pl. 14"),
    (1, 8, "10:58"),
    (1, 9, "Osaka 大阪 delayed"),
    (1, 10, "Pl. 2"),
    (9, 1, "10:39:29"),
    (9, 3, "in 2 min"),
]


def word(expected):
    return re.compile("".join("." if character in ":." else re.escape(character) for character in expected))


def reads_as(read, expected):
    """Whether the words expected appear in the words read, in order, with
    other words (the Japanese ones) between them."""
    words = iter(read.split())
    latin = [wanted for wanted in expected.split() if wanted.isascii()]
    return all(any(word(wanted).fullmatch(found) for found in words) for wanted in latin)


def read_zone(frame, area, folder):
    x, y, columns, rows = area
    picture = os.path.join(folder, "zone.png")
    # Each dot's middle pixel tells whether it is lit; lit dots go black.
    subprocess.run(["convert", frame, "-crop", f"{3 * columns}x{3 * rows}+{3 * x}+{3 * y}", "+repage",
                    "-sample", "33.3333%", "-colorspace", "gray", "-threshold", "35%", "-negate",
                    "-bordercolor", "white", "-border", "4", "-scale", f"{SCALE * 100}%",
                    "-blur", f"0x{SCALE / 2}", picture], check=True, timeout=60)
    result = subprocess.run(["tesseract", picture, "stdout", "-l", "eng", "--psm", "7"],
                            check=True, timeout=60, capture_output=True, text=True)
    return " ".join(result.stdout.split())


def main():
    render, station = sys.argv[1:3]
    with open(station, encoding="utf-8") as file:
        zones = [(zone["x"], zone["y"], zone["columns"], zone["rows"]) for zone in json.load(file)["zones"]]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder)
        subprocess.run([render, "--scene", station, "--frames", str(FRAMES), "--interval", "1000",
                        "--start", START, "-o", os.path.join(folder, "frame.png")],
                       check=True, timeout=120, env=environment)
        for frame, zone, expected in EXPECTED:
            read = read_zone(os.path.join(folder, f"frame-{frame:04}.png"), zones[zone], folder)
            matched = reads_as(read, expected)
            print(f"frame {frame}, zone {zone}: {expected!r} read as {read!r}{'' if matched else '  FAIL'}")
            if not matched:
                failures.append(expected)
    print("station board OCR:", f"failed ({len(failures)} fields)" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
