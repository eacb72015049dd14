#!/usr/bin/python3
"""Writes the drawings of bench/plot: COUNT drawings plot-01.dxf ... of 50 A3
title frames each, in a grid of 10 across and 5 up (420 x 297, 30 between).

usage: make_plot_drawings.py FOLDER COUNT ENTITIES
Each frame is a reference of block "A3TK" (outline, inner border, title
box) with the attributes TITLE (Chinese) and NUMBER, and holds about
ENTITIES entities of its own: lines, polylines, circles, arcs and Chinese
texts.

Beside each drawing, plot-NN.geom: the same geometry in world coordinates
for the plain cairo program (cairo_floor.c), one item a line, the frame
block's contents placed at each reference:
  F x y                        a frame of 420 x 297 from (x, y)
  L colour x1 y1 x2 y2         a line
  P colour closed width n x1 y1 ... xn yn
  C colour x y r               a circle
  A colour x y r start end     an arc, counter-clockwise, degrees
  T colour x y height rotation text (UTF-8, to the end of the line)
colour is an index (1 red ... 7 black on paper).
"""
import math
import random
import sys

import ezdxf

COLUMNS, ROWS, WIDTH, HEIGHT, GAP = 10, 5, 420.0, 297.0, 30.0
TITLES = ["总平面图", "一层平面图", "二层平面图", "屋顶平面图", "立面图", "剖面图", "楼梯详图", "节点大样"]


def frame_block(doc):
    block = doc.blocks.new("A3TK")
    block.add_lwpolyline([(0, 0), (WIDTH, 0), (WIDTH, HEIGHT), (0, HEIGHT)], close=True)
    block.add_lwpolyline([(25, 5), (WIDTH - 5, 5), (WIDTH - 5, HEIGHT - 5), (25, HEIGHT - 5)], close=True,
                         dxfattribs={"const_width": 0.7})
    block.add_lwpolyline([(WIDTH - 185, 5), (WIDTH - 5, 5), (WIDTH - 5, 45), (WIDTH - 185, 45)], close=True)
    block.add_line((WIDTH - 185, 25), (WIDTH - 5, 25))
    block.add_text("设计单位", dxfattribs={"height": 3.5, "insert": (WIDTH - 180, 30)})
    block.add_attdef("TITLE", (WIDTH - 120, 30), dxfattribs={"height": 5})
    block.add_attdef("NUMBER", (WIDTH - 120, 10), dxfattribs={"height": 3.5})


def frame(msp, rng, drawing, k, entities):
    x0 = (k % COLUMNS) * (WIDTH + GAP)
    y0 = (k // COLUMNS) * (HEIGHT + GAP)
    ref = msp.add_blockref("A3TK", (x0, y0))
    ref.add_auto_attribs({"TITLE": TITLES[k % len(TITLES)] + str(k + 1), "NUMBER": "JS-%02d-%02d" % (drawing, k + 1)})

    def point():
        return x0 + 30 + rng.random() * (WIDTH - 40), y0 + 50 + rng.random() * (HEIGHT - 60)

    for i in range(entities):
        kind = i % 10
        if kind < 5:
            msp.add_line(point(), point(), dxfattribs={"color": 1 + i % 7})
        elif kind < 7:
            msp.add_lwpolyline([point() for _ in range(4)], dxfattribs={"color": 1 + i % 7})
        elif kind == 7:
            msp.add_circle(point(), 2 + rng.random() * 20)
        elif kind == 8:
            msp.add_arc(point(), 2 + rng.random() * 20, rng.random() * 360, rng.random() * 360)
        else:
            msp.add_text("房间%d" % i, dxfattribs={"height": 3, "insert": point(),
                                                 "rotation": math.degrees(rng.random())})


def write_geometry(doc, path):
    block = doc.blocks.get("A3TK")

    def colour(e):
        c = e.dxf.get("color", 256)
        return 7 if c in (0, 256) else c

    def item(e, dx, dy, out):
        t = e.dxftype()
        if t == "LINE":
            s, f = e.dxf.start, e.dxf.end
            out.append("L %d %.6f %.6f %.6f %.6f" % (colour(e), s.x + dx, s.y + dy, f.x + dx, f.y + dy))
        elif t == "LWPOLYLINE":
            pts = [(x + dx, y + dy) for x, y in e.get_points("xy")]
            out.append("P %d %d %.6f %d %s" % (colour(e), 1 if e.closed else 0, e.dxf.get("const_width", 0), len(pts),
                                                " ".join("%.6f %.6f" % p for p in pts)))
        elif t == "CIRCLE":
            c = e.dxf.center
            out.append("C %d %.6f %.6f %.6f" % (colour(e), c.x + dx, c.y + dy, e.dxf.radius))
        elif t == "ARC":
            c = e.dxf.center
            out.append("A %d %.6f %.6f %.6f %.6f %.6f" % (colour(e), c.x + dx, c.y + dy, e.dxf.radius,
                                                           e.dxf.start_angle, e.dxf.end_angle))
        elif t in ("TEXT", "ATTRIB"):
            p = e.dxf.insert
            out.append("T %d %.6f %.6f %.6f %.6f %s" % (colour(e), p.x + dx, p.y + dy, e.dxf.height,
                                                         e.dxf.get("rotation", 0), e.dxf.text))

    out = []
    for e in doc.modelspace():
        if e.dxftype() == "INSERT":
            x, y = e.dxf.insert.x, e.dxf.insert.y
            out.append("F %.6f %.6f" % (x, y))
            for b in block:
                if b.dxftype() != "ATTDEF":
                    item(b, x, y, out)
            for a in e.attribs:
                item(a, 0, 0, out)
        else:
            item(e, 0, 0, out)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    folder, count, entities = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    for d in range(1, count + 1):
        rng = random.Random(d)
        doc = ezdxf.new("R2010")
        frame_block(doc)
        msp = doc.modelspace()
        for k in range(COLUMNS * ROWS):
            frame(msp, rng, d, k, entities)
        doc.saveas("%s/plot-%02d.dxf" % (folder, d))
        write_geometry(doc, "%s/plot-%02d.geom" % (folder, d))


if __name__ == "__main__":
    main()
