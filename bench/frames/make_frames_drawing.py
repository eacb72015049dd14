#!/usr/bin/python3
"""Writes the frame benchmark's drawing: 50 A3 frames (420 x 297) - 20 block
references, 15 closed polylines, 15 rectangles of four lines - in model
space (30) and two paper layouts (10 each), and N other lines (default
200,000) of lengths 1 to 1000 at any angle, away from the frames, in model
space. Beside it, <drawing>.counts: what each search must find.

usage: make_frames_drawing.py DRAWING [--lines N]
"""
import math
import random
import sys

import ezdxf

W, H = 420.0, 297.0


def rect(x, y):
    return [(x, y), (x + W, y), (x + W, y + H), (x, y + H)]


def main():
    path = sys.argv[1]
    lines = int(sys.argv[sys.argv.index("--lines") + 1]) if "--lines" in sys.argv else 200000
    rng = random.Random(13)
    doc = ezdxf.new("R2010")
    block = doc.blocks.new("A3")
    block.add_lwpolyline(rect(0, 0), close=True)
    for a, b in [((25, 5), (415, 5)), ((415, 5), (415, 292)), ((415, 292), (25, 292)), ((25, 292), (25, 5))]:
        block.add_line(a, b)
    block.add_attdef("NO", (240, 10), dxfattribs={"height": 3.5})
    spaces = [(doc.modelspace(), 30), (doc.layouts.get("Layout1"), 10), (doc.layouts.new("Layout2"), 10)]
    counts = {"blocks": 0, "polylines": 0, "lines": 0}
    for space, n in spaces:
        for i in range(n):
            x, y = (i % 10) * 600.0, (i // 10) * 500.0
            kind = "blocks" if i % 10 < 4 else "polylines" if i % 10 < 7 else "lines"
            if kind == "blocks":
                ref = space.add_blockref("A3", (x, y))
                ref.add_auto_attribs({"NO": str(i)})
            elif kind == "polylines":
                space.add_lwpolyline(rect(x, y), close=True)
            else:
                c = rect(x, y)
                for k in range(4):
                    space.add_line(c[k], c[(k + 1) % 4])
            counts[kind] += 1
    msp = doc.modelspace()
    for _ in range(lines):
        x, y = rng.uniform(0, 1e6), rng.uniform(-1e6, -2000)
        length, angle = rng.uniform(1, 1000), rng.uniform(0, 2 * math.pi)
        msp.add_line((x, y), (x + length * math.cos(angle), y + length * math.sin(angle)))
    doc.saveas(path)
    with open(path + ".counts", "w") as f:
        for key, value in counts.items():
            f.write(f"{key}={value}\n")


if __name__ == "__main__":
    main()
