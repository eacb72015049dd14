#!/usr/bin/python3
"""Writes the drawings the frame-search tests open, into the folder given, and
beside each drawing a truth file (JSON) of what it placed.

search.dxf  every kind of frame and near-frame (and a circle), in model space (slots 1000
            apart, row r at y = 1000 r, column c at x = 1000 c) and in the
            paper layouts Layout1 and Layout2 (with viewports); Layout3 holds
            nothing. An external reference at the relative path
            xrefs/xa3.dxf (with a block of its own), one whose file is
            missing, and a block nothing references.
grid.dxf    3 x 3 grids of frames for the reading orders: A3 blocks in model
            space, polylines in Layout1, four-line rectangles in Layout2.
ucs.dxf     frames drawn along a user coordinate system turned by 30 degrees,
            a 2 x 3 grid in that system; it is the drawing's current UCS.

The truth file: {"layouts": [tab order], "frames": [{"name", "kind", "layout",
"corners" (four world points around the rectangle), "row", "col" (grid cell,
rows from the bottom), "copies" (how often it is placed at that spot),
"found_by" (the searches that must find it)}]}. The searches:

  type0      block references, FrameType 0, FrameSize 0
  type0_a3   block references of 420 x 297 (FrameSize 1)
  type1      external references, FrameType 1, FrameSize 0
  type2      rectangular polylines, FrameType 2, FrameSize 0
  type3_a3   rectangles of single lines (and polyline pieces) of 420 x 297
  analysis   the frame-area analysis with its default settings
"""
import json
import math
import os
import sys

import ezdxf

A3 = (420.0, 297.0)
frames = []


def rect(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def turned(x, y, w, h, degrees):
    """A w x h rectangle turned about its first corner, moved so that its box
    starts at (x, y)."""
    a = math.radians(degrees)
    pts = [(px * math.cos(a) - py * math.sin(a), px * math.sin(a) + py * math.cos(a)) for px, py in rect(0, 0, w, h)]
    mx = min(p[0] for p in pts)
    my = min(p[1] for p in pts)
    return [(px - mx + x, py - my + y) for px, py in pts]


def note(name, kind, layout, corners, found_by, row=0, col=0, copies=1):
    frames.append({"name": name, "kind": kind, "layout": layout,
                   "corners": [[round(px, 9), round(py, 9)] for px, py in corners],
                   "row": row, "col": col, "copies": copies, "found_by": found_by})


def four_lines(space, corners, reverse_side=None, attribs=None):
    """The four sides of a rectangle as lines, counter-clockwise; one side can
    be drawn the other way round."""
    for k in range(4):
        a, b = corners[k], corners[(k + 1) % 4]
        if k == reverse_side:
            a, b = b, a
        space.add_line(a, b, dxfattribs=attribs or {})


def a3_block(doc, name, layer="0"):
    block = doc.blocks.new(name)
    attribs = {"layer": layer}
    block.add_lwpolyline(rect(0, 0, *A3), close=True, dxfattribs=attribs)
    four_lines(block, rect(25, 5, 390, 287), attribs=attribs)
    block.add_line((235, 5), (235, 45), dxfattribs=attribs)
    block.add_line((235, 45), (415, 45), dxfattribs=attribs)
    block.add_line((235, 25), (415, 25), dxfattribs=attribs)
    block.add_text("图框", dxfattribs={"insert": (240, 50), "height": 5, "layer": layer})
    block.add_attdef("TITLE", (240, 30), dxfattribs={"height": 3.5, "layer": layer})
    block.add_attdef("NO", (240, 10), dxfattribs={"height": 3.5, "layer": layer})
    return block


def insert_a3(space, name, at, scale=1.0, rotation=0.0, layer="0", title="图名"):
    ref = space.add_blockref(name, at, dxfattribs={"xscale": scale, "yscale": scale, "rotation": rotation,
                                                   "layer": layer})
    ref.add_auto_attribs({"TITLE": title, "NO": "01"})
    return ref


def many_block(doc, name, extra):
    """A 420 x 297 rectangle of lines and `extra` short horizontal lines inside."""
    block = doc.blocks.new(name)
    four_lines(block, rect(0, 0, *A3))
    for i in range(extra):
        y = 10 + i * 1.4
        block.add_line((20, y), (30, y))


def search(folder):
    os.makedirs(os.path.join(folder, "xrefs"), exist_ok=True)
    xdoc = ezdxf.new("R2010")
    xdoc.layers.add("BORDER", color=1)
    four_lines(xdoc.modelspace(), rect(0, 0, *A3), attribs={"layer": "BORDER"})
    four_lines(xdoc.modelspace(), rect(25, 5, 390, 287), attribs={"layer": "BORDER"})
    logo = xdoc.blocks.new("LOGO")
    logo.add_circle((0, 0), 5)
    xdoc.modelspace().add_blockref("LOGO", (400, 20))
    xdoc.saveas(os.path.join(folder, "xrefs", "xa3.dxf"))

    doc = ezdxf.new("R2010")
    doc.layers.add("BORDER", color=3)
    doc.layers.add("FRAMES", color=5)
    a3_block(doc, "A3")
    a3_block(doc, "A3L", layer="BORDER")
    nest1 = doc.blocks.new("NEST1")
    nest1.add_blockref("A3", (0, 0))
    nest2 = doc.blocks.new("NEST2")
    nest2.add_blockref("NEST1", (0, 0))
    empty = doc.blocks.new("EMPTYBLK")
    empty.add_circle((0, 0), 100)
    empty.add_text("没有线", dxfattribs={"insert": (0, 0), "height": 10})
    strip = doc.blocks.new("STRIP")
    four_lines(strip, rect(0, 0, 2000, 100))
    unused = doc.blocks.new("UNUSED")
    four_lines(unused, rect(0, 0, *A3))
    many_block(doc, "MANY", 197)
    many_block(doc, "MANY200", 196)
    doc.add_xref_def("xrefs/xa3.dxf", "XA3")
    doc.add_xref_def("missing/gone.dxf", "GONE")
    msp = doc.modelspace()
    model = "Model"

    # Row 0: block and external references.
    insert_a3(msp, "A3", (0, 0))
    note("B1", "block", model, rect(0, 0, *A3), ["type0", "type0_a3", "analysis"], 0, 0)
    insert_a3(msp, "A3", (1000, 0), scale=2)
    note("B2", "block", model, rect(1000, 0, 840, 594), ["type0", "analysis"], 0, 1)
    insert_a3(msp, "A3", (2297, 0), rotation=90)
    note("B3", "block", model, rect(2000, 0, 297, 420), ["type0", "analysis"], 0, 2)
    insert_a3(msp, "A3L", (3000, 0), layer="FRAMES")
    note("B4", "block", model, rect(3000, 0, *A3), ["type0", "type0_a3", "analysis"], 0, 3)
    msp.add_blockref("NEST2", (4000, 0))
    note("B5", "block", model, rect(4000, 0, *A3), ["type0", "type0_a3", "analysis"], 0, 4)
    msp.add_blockref("XA3", (5000, 0))
    note("X1", "xref", model, rect(5000, 0, *A3), ["type1", "analysis"], 0, 5)
    msp.add_blockref("GONE", (6000, 0))
    note("X2", "xref", model, rect(6000, 0, *A3), [], 0, 6)
    msp.add_blockref("EMPTYBLK", (7000, 0))
    note("E1", "block", model, rect(7000, 0, *A3), [], 0, 7)

    # Row 1: polylines.
    msp.add_lwpolyline(rect(0, 1000, *A3), close=True)
    note("P1", "polyline", model, rect(0, 1000, *A3), ["type2", "type3_a3", "analysis"], 1, 0)
    msp.add_lwpolyline(rect(1000, 1000, *A3) + [(1000, 1000)])
    note("P2", "polyline", model, rect(1000, 1000, *A3), ["type2", "type3_a3", "analysis"], 1, 1)
    msp.add_lwpolyline([(2000, 1000), (2210, 1000), (2420, 1000), (2420, 1297), (2000, 1297)], close=True)
    note("P3", "polyline", model, rect(2000, 1000, *A3), ["analysis"], 1, 2)
    arc = [(x, y, 0, 0, 0) for x, y in rect(3000, 1000, *A3)]
    arc[3] = (3000, 1297, 0, 0, 0.2)
    msp.add_lwpolyline(arc, format="xyseb", close=True)
    note("P4", "polyline", model, rect(3000, 1000, *A3), ["type2"], 1, 3)
    rotated = turned(4000, 1000, *A3, 10)
    msp.add_lwpolyline(rotated, close=True)
    note("P5", "polyline", model, rotated, ["analysis"], 1, 4)
    msp.add_polyline2d(rect(5000, 1000, *A3), close=True)
    note("P6", "polyline2d", model, rect(5000, 1000, *A3), ["analysis"], 1, 5)
    msp.add_lwpolyline([(6000, 1000), (6420, 1000), (6210, 1297)], close=True)
    note("T1", "polyline", model, [(6000, 1000), (6420, 1000), (6210, 1297), (6000, 1000)], [], 1, 6)
    msp.add_circle((7210, 1148), 100)

    # Row 2: rectangles of single lines.
    four_lines(msp, rect(0, 2000, *A3), reverse_side=1)
    note("L1", "lines", model, rect(0, 2000, *A3), ["type3_a3", "analysis"], 2, 0)
    four_lines(msp, rect(1000, 2000, *A3))
    four_lines(msp, rect(1000, 2000, *A3))
    note("L2", "lines", model, rect(1000, 2000, *A3), ["type3_a3", "analysis"], 2, 1)
    rotated = turned(2000, 2000, *A3, 30)
    four_lines(msp, rotated)
    note("L3", "lines", model, rotated, ["analysis"], 2, 2)
    overlap = rect(3000, 2000, *A3)
    msp.add_line((2999, 2000), (3421, 2000))
    msp.add_line((3420, 1999), (3420, 2298))
    msp.add_line((3421, 2297), (2999, 2297))
    msp.add_line((3000, 2298), (3000, 1999))
    note("L4", "lines", model, overlap, [], 2, 3)
    mixed = rect(4000, 2000, *A3)
    msp.add_line(mixed[0], mixed[1], dxfattribs={"layer": "BORDER", "color": 1})
    for k in range(1, 4):
        msp.add_line(mixed[k], mixed[(k + 1) % 4])
    note("L5", "lines", model, mixed, ["type3_a3", "analysis"], 2, 4)

    # Row 3: two frames at one place, a border inside a border, blocks of
    # 201 and 200 pieces, a strip.
    insert_a3(msp, "A3", (0, 3000))
    insert_a3(msp, "A3", (0, 3000))
    note("D1", "block", model, rect(0, 3000, *A3), ["type0", "type0_a3", "analysis"], 3, 0, copies=2)
    msp.add_lwpolyline(rect(1000, 3000, *A3), close=True)
    note("N1", "polyline", model, rect(1000, 3000, *A3), ["type2", "type3_a3", "analysis"], 3, 1)
    msp.add_lwpolyline(rect(1010, 3010, 400, 277), close=True)
    note("N2", "polyline", model, rect(1010, 3010, 400, 277), ["type2"], 3, 1)
    msp.add_blockref("MANY", (3000, 3000))
    note("M1", "block", model, rect(3000, 3000, *A3), ["type0", "type0_a3"], 3, 3)
    msp.add_blockref("MANY200", (4000, 3000))
    note("M2", "block", model, rect(4000, 3000, *A3), ["type0", "type0_a3", "analysis"], 3, 4)
    msp.add_blockref("STRIP", (6000, 3000))
    note("S1", "block", model, rect(6000, 3000, 2000, 100), ["type0"], 3, 6)

    # Paper layouts, each with a viewport onto model space.
    layout1 = doc.layouts.get("Layout1")
    layout1.add_viewport(center=(800, 500), size=(300, 200), view_center_point=(0, 0), view_height=300)
    insert_a3(layout1, "A3", (0, 0))
    note("PB1", "block", "Layout1", rect(0, 0, *A3), ["type0", "type0_a3", "analysis"], 0, 0)
    layout1.add_lwpolyline(rect(1000, 0, *A3), close=True)
    note("PP1", "polyline", "Layout1", rect(1000, 0, *A3), ["type2", "type3_a3", "analysis"], 0, 1)
    layout2 = doc.layouts.new("Layout2")
    layout2.add_viewport(center=(800, 500), size=(300, 200), view_center_point=(0, 0), view_height=300)
    four_lines(layout2, rect(0, 0, *A3))
    note("PL2", "lines", "Layout2", rect(0, 0, *A3), ["type3_a3", "analysis"], 0, 0)
    insert_a3(layout2, "A3", (1000, 0), scale=0.5)
    note("PB2", "block", "Layout2", rect(1000, 0, 210, 148.5), ["type0"], 0, 1)
    doc.layouts.new("Layout3")

    doc.saveas(os.path.join(folder, "search.dxf"))
    write_truth(folder, "search", ["Model", "Layout1", "Layout2", "Layout3"])


def grid(folder):
    doc = ezdxf.new("R2010")
    a3_block(doc, "A3")
    msp = doc.modelspace()
    layout1 = doc.layouts.get("Layout1")
    layout2 = doc.layouts.new("Layout2")
    for row in range(3):
        for col in range(3):
            x, y = col * 1000.0, row * 1000.0
            scale = 1.5 if (row + col) % 2 else 1.0
            insert_a3(msp, "A3", (x, y), scale=scale)
            note(f"G{row}{col}", "block", "Model", rect(x, y, 420 * scale, 297 * scale), ["type0", "analysis"], row, col)
            w, h = (594.0, 420.0) if (row + col) % 2 else A3
            layout1.add_lwpolyline(rect(x, y, w, h), close=True)
            note(f"Q{row}{col}", "polyline", "Layout1", rect(x, y, w, h), ["type2", "analysis"], row, col)
            four_lines(layout2, rect(x, y, *A3))
            note(f"R{row}{col}", "lines", "Layout2", rect(x, y, *A3), ["type3_a3", "analysis"], row, col)
    doc.saveas(os.path.join(folder, "grid.dxf"))
    write_truth(folder, "grid", ["Model", "Layout1", "Layout2"])


def ucs(folder):
    """Frames along a UCS turned by 30 degrees about the origin."""
    doc = ezdxf.new("R2010")
    a3_block(doc, "A3")
    a = math.radians(30)
    xdir = (math.cos(a), math.sin(a), 0)
    ydir = (-math.sin(a), math.cos(a), 0)
    doc.header["$UCSORG"] = (0, 0, 0)
    doc.header["$UCSXDIR"] = xdir
    doc.header["$UCSYDIR"] = ydir

    def world(u, v):
        return (u * xdir[0] + v * ydir[0], u * xdir[1] + v * ydir[1])

    msp = doc.modelspace()
    for row in range(2):
        for col in range(2):
            corners = [world(u, v) for u, v in rect(col * 1000.0, row * 1000.0, *A3)]
            msp.add_lwpolyline(corners, close=True)
            note(f"U{row}{col}", "polyline", "Model", corners, ["analysis"], row, col)
    corners = [world(u, v) for u, v in rect(2000.0, 0.0, *A3)]
    four_lines(msp, corners)
    note("U02", "lines", "Model", corners, ["analysis"], 0, 2)
    corners = [world(u, v) for u, v in rect(2000.0, 1000.0, *A3)]
    insert_a3(msp, "A3", corners[0], rotation=30)
    note("U12", "block", "Model", corners, ["type0", "analysis"], 1, 2)
    doc.saveas(os.path.join(folder, "ucs.dxf"))
    write_truth(folder, "ucs", ["Model", "Layout1"])


def write_truth(folder, name, layouts):
    with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
        json.dump({"layouts": layouts, "frames": frames}, f, ensure_ascii=False, indent=1)
    frames.clear()


def main():
    folder = sys.argv[1]
    search(folder)
    grid(folder)
    ucs(folder)


if __name__ == "__main__":
    main()
