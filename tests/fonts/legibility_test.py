#!/usr/bin/env python3
"""Legibility of the board's lines, read back by Tesseract.

Draws a table of Latin and Japanese lines at 8, 11, 12, 16 and 24 rows with
the board-text helper (one pixel per dot, enlarged), reads each picture with
tesseract and scores each script and row count by character accuracy,
1 - edit distance / length, over all its lines. Fails when a score is below
its goal; prints the table either way.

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
ROWS = [8, 11, 12, 16, 24]
SCALED_HEIGHT = int(os.environ.get("SCALED_HEIGHT", "48"))
# Goals: (Latin, Japanese) for 8 to 11 rows and for 12 rows and more.
SMALL_GOALS = (0.85, 0.75)
LARGE_GOALS = (0.95, 0.90)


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


def read_line(board_text, font, rows, line, japanese, folder):
    dots = os.path.join(folder, "dots.png")
    picture = os.path.join(folder, "line.png")
    command = [board_text, "--line", line, "--rows", str(rows), "--light", "#000000", "-o", dots]
    if font:
        command += ["--font", font]
    environment = dict(os.environ, XDG_RUNTIME_DIR=folder)
    subprocess.run(command, check=True, timeout=60, env=environment)
    # Enlarged to text some 48 pixels high and softened, so that the edges
    # of the dots do not read as strokes.
    scale = max(3, round(SCALED_HEIGHT / rows))
    subprocess.run(["convert", dots, "-scale", f"{scale * 100}%", "-blur", f"0x{scale / 2}", picture],
                   check=True, timeout=60)
    language = "jpn" if japanese else "eng"
    result = subprocess.run(["tesseract", picture, "stdout", "-l", language, "--psm", "7"],
                            check=True, timeout=60, capture_output=True, text=True)
    return result.stdout


def score(board_text, font, rows, lines, japanese, folder, misreadings):
    errors = 0
    length = 0
    for line in lines:
        expected = normalise(line, japanese)
        read = normalise(read_line(board_text, font, rows, line, japanese, folder), japanese)
        errors += min(edit_distance(expected, read), len(expected))
        length += len(expected)
        if read != expected:
            misreadings.append(f"{rows:2} rows: {expected!r} read as {read!r}")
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
            results[rows] = (score(arguments.board_text, arguments.font, rows, LATIN, False, folder, misreadings),
                             score(arguments.board_text, arguments.font, rows, JAPANESE, True, folder, misreadings))

    failures = []
    for rows, (latin, japanese) in results.items():
        goals = LARGE_GOALS if rows >= 12 else SMALL_GOALS
        if latin < goals[0]:
            failures.append(f"{rows} rows: Latin {latin:.2f} < {goals[0]}")
        if japanese < goals[1]:
            failures.append(f"{rows} rows: Japanese {japanese:.2f} < {goals[1]}")

    if arguments.markdown:
        print("| | " + " | ".join(f"{rows} rows" for rows in ROWS) + " |")
        print("| --- |" + " --- |" * len(ROWS))
        print("| Latin | " + " | ".join(f"{results[rows][0]:.2f}" for rows in ROWS) + " |")
        print("| Japanese | " + " | ".join(f"{results[rows][1]:.2f}" for rows in ROWS) + " |")
    else:
        for rows, (latin, japanese) in results.items():
            print(f"{rows:2} rows: Latin {latin:.3f}  Japanese {japanese:.3f}")
    for misreading in misreadings:
        print("  " + misreading)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print(f"{len(ROWS) * 2} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
