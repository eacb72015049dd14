#!/usr/bin/python3
"""Writes the two drawings of plotcore_bench --content into FOLDER (ezdxf):

  content-50.dxf  50 A3 title frames (laid out as plotcore_bench plots them:
                  10 across, 5 up, 420 x 297 with gaps of 30), each holding
                  a 20-row ACAD_TABLE of three columns drawn by its anonymous
                  block, 10 multileaders with a text and a wipeout over four
                  lines drawn before it
  plain-50.dxf    the same frames with those replaced by lines and texts:
                  the table's block contents in model space, each multileader
                  as its leader lines and a text, the wipeout as its outline

usage: make_content_drawings.py FOLDER
"""
import os
import sys

import ezdxf
from ezdxf.math import Vec2
from ezdxf.render import mleader

COLUMNS, ROWS, WIDTH, HEIGHT, GAP = 10, 5, 420.0, 297.0, 30.0
TABLE_ROWS, ROW_HEIGHT, COLUMN_WIDTHS = 20, 8.0, (50.0, 50.0, 40.0)
LEADERS = 10


def origin(k):
    return ((k % COLUMNS) * (WIDTH + GAP), (k // COLUMNS) * (HEIGHT + GAP))


def table_parts(k):
    """The table's lines and texts, relative to its upper left corner."""
    width = sum(COLUMN_WIDTHS)
    lines = [((0, -r * ROW_HEIGHT), (width, -r * ROW_HEIGHT)) for r in range(TABLE_ROWS + 1)]
    x = 0.0
    for w in (0.0,) + COLUMN_WIDTHS:
        x += w
        lines.append(((x, 0), (x, -TABLE_ROWS * ROW_HEIGHT)))
    texts = []
    for r in range(TABLE_ROWS):
        x = 0.0
        for c, w in enumerate(COLUMN_WIDTHS):
            texts.append((f"{k + 1}-{r + 1}-{c + 1}" if c else f"修改 {r + 1}", (x + 2, -(r + 1) * ROW_HEIGHT + 2)))
            x += w
    return lines, texts


def common(msp, k):
    """What both drawings hold: the frame, and the lines the wipeout covers."""
    x, y = origin(k)
    msp.add_lwpolyline([(x, y), (x + WIDTH, y), (x + WIDTH, y + HEIGHT), (x, y + HEIGHT)], close=True)
    msp.add_lwpolyline([(x + 10, y + 10), (x + WIDTH - 10, y + 10), (x + WIDTH - 10, y + HEIGHT - 10),
                        (x + 10, y + HEIGHT - 10)], close=True)
    for i in range(4):
        msp.add_line((x + 20, y + 30 + 15 * i), (x + 160, y + 30 + 15 * i))


def leader_points(k, i):
    x, y = origin(k)
    tip = (x + 30 + 20 * i, y + 150)
    bend = (x + 40 + 20 * i, y + 200 + 5 * (i % 3))
    return tip, bend


def content(path):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    tables = {}
    for k in range(COLUMNS * ROWS):
        x, y = origin(k)
        common(msp, k)
        block = doc.blocks.new_anonymous_block(type_char="T")
        lines, texts = table_parts(k)
        for a, b in lines:
            block.add_line(a, b)
        for text, at in texts:
            block.add_text(text, height=3.5, dxfattribs={"insert": at})
        stand_in = msp.add_line((0, 0), (1, 1))
        tables[stand_in.dxf.handle] = (stand_in.dxf.owner, block, (x + 260, y + 280))
        for i in range(LEADERS):
            tip, bend = leader_points(k, i)
            ml = msp.add_multileader_mtext("Standard")
            ml.set_content(f"说明 {i + 1}", char_height=3.5)
            ml.add_leader_line(mleader.ConnectionSide.left, [Vec2(tip)])
            ml.build(insert=Vec2(bend))
        msp.add_wipeout([(x + 40, y + 40), (x + 120, y + 40), (x + 120, y + 80), (x + 40, y + 80)])
    doc.saveas(path)
    put_tables(path, tables)


def put_tables(path, tables):
    """ezdxf writes no ACAD_TABLE: each stand-in line is replaced by a table
    drawn by its block, in one pass over the file."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    tags = [(lines[i].strip(), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    out, i = [], 0
    while i < len(tags):
        if tags[i][0] == "0" and i + 1 < len(tags) and tags[i + 1][0] == "5" and tags[i + 1][1] in tables:
            handle = tags[i + 1][1]
            owner, block, (tx, ty) = tables[handle]
            groups = ["0", "ACAD_TABLE", "5", handle, "330", owner, "100", "AcDbEntity", "8", "0",
                      "100", "AcDbBlockReference", "2", block.name, "10", f"{tx}", "20", f"{ty}", "30", "0.0",
                      "100", "AcDbTable", "280", "0", "343", block.block_record_handle,
                      "11", "1.0", "21", "0.0", "31", "0.0", "90", "22",
                      "91", str(TABLE_ROWS), "92", str(len(COLUMN_WIDTHS)), "93", "0", "94", "0", "95", "0", "96", "0"]
            groups += [g for w in COLUMN_WIDTHS for g in ("142", f"{w}")]
            groups += [g for _ in range(TABLE_ROWS) for g in ("141", f"{ROW_HEIGHT}")]
            out += [f"{groups[j]}\n{groups[j + 1]}" for j in range(0, len(groups), 2)]
            i += 1
            while i < len(tags) and tags[i][0] != "0":
                i += 1
            continue
        out.append(f"{tags[i][0]}\n{tags[i][1]}")
        i += 1
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def plain(path):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for k in range(COLUMNS * ROWS):
        x, y = origin(k)
        common(msp, k)
        lines, texts = table_parts(k)
        tx, ty = x + 260, y + 280
        for (ax, ay), (bx, by) in lines:
            msp.add_line((tx + ax, ty + ay), (tx + bx, ty + by))
        for text, (ax, ay) in texts:
            msp.add_text(text, height=3.5, dxfattribs={"insert": (tx + ax, ty + ay)})
        for i in range(LEADERS):
            tip, bend = leader_points(k, i)
            msp.add_line(tip, bend)
            msp.add_line(bend, (bend[0] + 8, bend[1]))
            msp.add_text(f"说明 {i + 1}", height=3.5, dxfattribs={"insert": (bend[0] + 9, bend[1] - 1.75)})
        msp.add_lwpolyline([(x + 40, y + 40), (x + 120, y + 40), (x + 120, y + 80), (x + 40, y + 80)], close=True)
    doc.saveas(path)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    content(os.path.join(folder, "content-50.dxf"))
    plain(os.path.join(folder, "plain-50.dxf"))


if __name__ == "__main__":
    main(sys.argv[1])
