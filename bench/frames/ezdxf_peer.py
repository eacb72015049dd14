#!/usr/bin/python3
"""The frame benchmark's peer: reads the drawing with ezdxf and finds its
A3 frames (420 x 297) the way a script would, with queries: references of
blocks whose line box is a frame, closed four-vertex polylines that are
rectangles, and rectangles of four lines through a dictionary of end points.
Prints "read=<s> search=<s> blocks=<n> polylines=<n> lines=<n>".

usage: ezdxf_peer.py DRAWING
"""
import sys
import time
from collections import defaultdict

import ezdxf

W, H, TOL = 420.0, 297.0, 1e-4


def is_frame_box(x0, y0, x1, y1):
    return abs((x1 - x0) - W) <= TOL and abs((y1 - y0) - H) <= TOL


def line_box(block):
    xs, ys = [], []
    for e in block.query("LINE LWPOLYLINE"):
        pts = [e.dxf.start, e.dxf.end] if e.dxftype() == "LINE" else [(p[0], p[1]) for p in e.get_points("xy")]
        for p in pts:
            xs.append(p[0])
            ys.append(p[1])
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def search(doc):
    found = {"blocks": 0, "polylines": 0, "lines": 0}
    frames = {}
    for block in doc.blocks:
        if block.is_any_layout:
            continue
        box = line_box(block)
        if box and is_frame_box(*box):
            frames[block.name] = box
    for layout in doc.layouts:
        for ref in layout.query("INSERT"):
            box = frames.get(ref.dxf.name)
            if box and abs(ref.dxf.xscale) == 1 and abs(ref.dxf.yscale) == 1:
                found["blocks"] += 1
        for pl in layout.query("LWPOLYLINE"):
            pts = pl.get_points("xy")
            if pl.closed and len(pts) == 4:
                xs = sorted(p[0] for p in pts)
                ys = sorted(p[1] for p in pts)
                if is_frame_box(xs[0], ys[0], xs[3], ys[3]) and all(
                        min(abs(p[0] - xs[0]), abs(p[0] - xs[3])) <= TOL and min(abs(p[1] - ys[0]), abs(p[1] - ys[3])) <= TOL
                        for p in pts):
                    found["polylines"] += 1
        ends = defaultdict(list)
        lines = []
        for line in layout.query("LINE"):
            s, e = line.dxf.start, line.dxf.end
            a, b = (round(s.x, 4), round(s.y, 4)), (round(e.x, 4), round(e.y, 4))
            lines.append((a, b))
            ends[a].append(len(lines) - 1)
            ends[b].append(len(lines) - 1)

        def joined(p, q):
            return any(set(lines[i]) == {p, q} for i in ends.get(p, ()))

        for a, b in lines:
            if a[1] != b[1] or abs(abs(a[0] - b[0]) - W) > TOL:
                continue
            left, right = min(a, b), max(a, b)
            top_left, top_right = (left[0], round(left[1] + H, 4)), (right[0], round(right[1] + H, 4))
            if joined(left, top_left) and joined(right, top_right) and joined(top_left, top_right):
                found["lines"] += 1
    return found


def main():
    start = time.perf_counter()
    doc = ezdxf.readfile(sys.argv[1])
    read = time.perf_counter() - start
    start = time.perf_counter()
    found = search(doc)
    elapsed = time.perf_counter() - start
    print(f"read={read:.3f} search={elapsed:.3f} blocks={found['blocks']} polylines={found['polylines']} "
          f"lines={found['lines']}")


if __name__ == "__main__":
    main()
