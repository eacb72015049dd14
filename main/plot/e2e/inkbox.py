#!/usr/bin/python3
"""Prints the size in pixels (width height) of the box around every dark
pixel of page 1 of a PDF rendered with pdftoppm at the given resolution;
"0 0" for a blank page."""
import subprocess
import sys


def main(pdf, dpi):
    pgm = subprocess.run(["pdftoppm", "-gray", "-r", dpi, "-f", "1", "-l", "1", pdf],
                         check=True, capture_output=True).stdout
    # Binary PGM: P5, width, height, maximum, then the bytes.
    fields = []
    pos = 0
    while len(fields) < 4:
        while pgm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not pgm[pos:pos + 1].isspace():
            pos += 1
        fields.append(pgm[start:pos])
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    pixels = pgm[pos:pos + width * height]
    xs, ys = [], []
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        for x, value in enumerate(row):
            if value < 128:
                xs.append(x)
                ys.append(y)
    if not xs:
        print("0 0")
    else:
        print("%d %d" % (max(xs) - min(xs) + 1, max(ys) - min(ys) + 1))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
