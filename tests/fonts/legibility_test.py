#!/usr/bin/env python3
"""Legibility of the board's lines, read back by Tesseract.

Draws a table of Latin and Japanese lines at 8 to 24 rows with the board-text
helper (one pixel per dot), enlarges each picture, reads it with tesseract
and scores each script and row count by character accuracy, 1 - edit
distance / length, over all its lines. Every line is read softened, as dots
seen from afar run together; Latin is read crisp as well, each dot a sharp
square as seen close up, where letters four dots wide fall apart. Fails when
a score is below its goal; prints the table either way.

    legibility_test.py BOARD_TEXT [--font NAME|FILE] [--markdown]
"""

import argparse
import os
import subprocess
import sys
import tempfile

LATIN = [
    "Tokyo 12:34",
    "Shinagawa 08:15",
    "Yokohama Track 3",
    "Welcome aboard",
    "Next stop Osaka 17:50",
    "Shin-Osaka 6:42 Platform 14",
]
JAPANESE = [
    "東京駅",
    "電光掲示板",
    "まもなく発車します",
    "つぎは品川です",
    "新宿 渋谷 池袋",
    "大阪行き 快速",
    "カタカナ ホーム",
    "名古屋 京都 新大阪",
]
SCALED_HEIGHT = int(os.environ.get("SCALED_HEIGHT", "48"))
# The readings of a row count: (name, lines, Japanese, softened).
READINGS = [
    ("Latin", LATIN, False, True),
    ("Latin crisp", LATIN, False, False),
    ("Japanese", JAPANESE, True, True),
]
# The row counts read and the goal of each reading there: the step of 0.05
# below what the faces that scripts/install-deps.sh installs read, so that a
# choice of faces that reads worse fails. 8 rows have Latin five dots wide
# only (misc-fixed 5 x 8); 9 to 11 rows six (6 x 9, 6 x 10).
GOALS = {
    8: (0.95, 0.75, 0.75),
    9: (0.95, 0.85, 0.70),
    10: (0.95, 0.85, 0.70),
    11: (0.95, 0.90, 0.80),
    12: (0.95, 0.95, 0.95),
    16: (0.95, 0.95, 0.95),
    24: (0.95, 0.95, 0.90),
}
ROWS = list(GOALS)


def edit_distance(a, b):
    previous = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        current = [i]
        for j, y in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (x != y)))
        previous = current
    return previous[-1]


def normalise(text, japanese):
    # Tesseract spaces out Japanese characters; Latin keeps single spaces.
    if japanese:
        return "".join(text.split())
    return " ".join(text.split())


def read_line(board_text, font, rows, line, japanese, softened, folder):
    dots = os.path.join(folder, "dots.png")
    picture = os.path.join(folder, "line.png")
    command = [board_text, "--line", line, "--rows", str(rows), "--light", "#000000", "-o", dots]
    if font:
        command += ["--font", font]
    environment = dict(os.environ, XDG_RUNTIME_DIR=folder)
    subprocess.run(command, check=True, timeout=60, env=environment)
    # Enlarged to text some 48 pixels high; softened, the edges of the dots
    # no longer read as strokes.
    scale = max(3, round(SCALED_HEIGHT / rows))
    softening = ["-blur", f"0x{scale / 2}"] if softened else []
    subprocess.run(["convert", dots, "-scale", f"{scale * 100}%"] + softening + [picture],
                   check=True, timeout=60)
    language = "jpn" if japanese else "eng"
    result = subprocess.run(["tesseract", picture, "stdout", "-l", language, "--psm", "7"],
                            check=True, timeout=60, capture_output=True, text=True)
    return result.stdout


def score(board_text, font, rows, reading, folder, misreadings):
    name, lines, japanese, softened = reading
    errors = 0
    length = 0
    for line in lines:
        expected = normalise(line, japanese)
        read = normalise(read_line(board_text, font, rows, line, japanese, softened, folder), japanese)
        errors += min(edit_distance(expected, read), len(expected))
        length += len(expected)
        if read != expected:
            misreadings.append(f"{rows:2} rows, {name}: {expected!r} read as {read!r}")
    return 1 - errors / length


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("board_text")
    parser.add_argument("--font", default="")
    parser.add_argument("--markdown", action="store_true")
    arguments = parser.parse_args()

    results = {}
    misreadings = []
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o700)
        for rows in ROWS:
            results[rows] = [score(arguments.board_text, arguments.font, rows, reading, folder, misreadings)
                             for reading in READINGS]

    failures = []
    for rows, scores in results.items():
        for (name, *_), value, goal in zip(READINGS, scores, GOALS[rows]):
            if value < goal:
                failures.append(f"{rows} rows: {name} {value:.3f} < {goal}")

    if arguments.markdown:
        print("| | " + " | ".join(f"{rows} rows" for rows in ROWS) + " |")
        print("| --- |" + " --- |" * len(ROWS))
        for index, (name, *_) in enumerate(READINGS):
            print(f"| {name} | " + " | ".join(f"{results[rows][index]:.2f}" for rows in ROWS) + " |")
    else:
        for rows, scores in results.items():
            print(f"{rows:2} rows: " + "  ".join(f"{name} {value:.3f}" for (name, *_), value in zip(READINGS, scores)))
    for misreading in misreadings:
        print("  " + misreading)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print(f"{len(ROWS) * len(READINGS)} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
