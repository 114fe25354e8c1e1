#!/usr/bin/env python3
"""The user guide's pictures are the screenshot tests' own: runs every screenshot test of a
build into a temporary folder, then either checks that each picture docs/user-guide.md shows is
one those tests still take, at the size they take it (--check), or copies them over the guide's
pictures (--update, through script/user-guide-pictures)."""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

SCREENSHOT_TESTS = "Screenshot|Readable"
PICTURE = re.compile(r"!\[[^\]]*\]\((user-guide/[^)\s]+\.png)\)")


def png_size(path):
    with open(path, "rb") as picture:
        head = picture.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG picture")
    return struct.unpack(">II", head[16:24])


def take_screenshots(build, folder):
    environment = dict(os.environ, ULMIRA_SCREENSHOT_DIR=folder, QT_QPA_PLATFORM="offscreen")
    run = subprocess.run(["ctest", "--test-dir", build, "-R", SCREENSHOT_TESTS, "-E", "UserGuide", "-j", "4"],
                         env=environment, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("the screenshot tests failed:\n" + run.stdout[-4000:])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--guide", required=True)
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--check", action="store_true")
    mode.add_argument("--update", action="store_true")
    arguments = parser.parse_args()

    docs = os.path.dirname(os.path.abspath(arguments.guide))
    with open(arguments.guide, encoding="utf-8") as guide:
        shown = sorted(set(PICTURE.findall(guide.read())))
    if not shown:
        sys.exit("the guide shows no pictures")

    with tempfile.TemporaryDirectory() as shots:
        take_screenshots(arguments.build, shots)
        problems = []
        for picture in shown:
            taken = os.path.join(shots, os.path.basename(picture))
            committed = os.path.join(docs, picture)
            if not os.path.exists(taken):
                problems.append(picture + ": no screenshot test takes it any more")
            elif arguments.update:
                os.makedirs(os.path.dirname(committed), exist_ok=True)
                shutil.copyfile(taken, committed)
            elif not os.path.exists(committed):
                problems.append(picture + ": missing; run script/user-guide-pictures")
            elif png_size(taken) != png_size(committed):
                problems.append(picture + ": %dx%d, the screen is %dx%d now; run script/user-guide-pictures"
                                % (png_size(committed) + png_size(taken)))
    for problem in problems:
        print(problem, file=sys.stderr)
    if not problems:
        print("%d pictures, all the screenshot tests' own" % len(shown))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
