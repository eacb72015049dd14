#!/usr/bin/python3
"""Writes the drawings of the new batch plot's end-to-end tests into a folder.

a.dxf  model space: two A3 frames, block "A3TK" (420 x 297 outline, an
       inner border, a title box with the attribute TITLE), titled
       "总平面图" at (0,0) and "立面图" at (500,0), each with a few lines
       and a circle inside.
b.dxf  one A1 frame, block "A1TK" (841 x 594), titled "剖面图".
huge.dxf   one A3 frame titled "巨字图" with a TEXT "█" 3e4 high (millimetres at
       1:10000) at (-1000,-1000) over it: plotted 1:1 its em is far past any
       font size.
empty.dxf  lines only, no frame.
broken.dxf not a drawing.
"""
import sys

import ezdxf


def frame_block(doc, name, width, height):
    block = doc.blocks.new(name)
    block.add_lwpolyline([(0, 0), (width, 0), (width, height), (0, height)], close=True)
    block.add_lwpolyline([(25, 5), (width - 5, 5), (width - 5, height - 5), (25, height - 5)], close=True)
    block.add_lwpolyline([(width - 185, 5), (width - 5, 5), (width - 5, 45), (width - 185, 45)], close=True)
    block.add_attdef("TITLE", (width - 175, 20), dxfattribs={"height": 7})


def add_frame(msp, name, at, title):
    ref = msp.add_blockref(name, at)
    ref.add_auto_attribs({"TITLE": title})
    x, y = at
    for i in range(5):
        msp.add_line((x + 40 + 20 * i, y + 60), (x + 200 + 20 * i, y + 200))
    msp.add_circle((x + 150, y + 150), 40)


def drawing(path, frames):
    doc = ezdxf.new("R2010")
    frame_block(doc, "A3TK", 420, 297)
    frame_block(doc, "A1TK", 841, 594)
    msp = doc.modelspace()
    for name, at, title in frames:
        add_frame(msp, name, at, title)
    doc.saveas(path)


def main(folder):
    drawing(folder + "/a.dxf", [("A3TK", (0, 0), "总平面图"), ("A3TK", (500, 0), "立面图")])
    drawing(folder + "/b.dxf", [("A1TK", (0, 0), "剖面图")])
    huge = ezdxf.new("R2010")
    frame_block(huge, "A3TK", 420, 297)
    add_frame(huge.modelspace(), "A3TK", (0, 0), "巨字图")
    huge.modelspace().add_text("\u2588", dxfattribs={"height": 3e4, "insert": (-1000, -1000)})
    huge.saveas(folder + "/huge.dxf")
    empty = ezdxf.new("R2010")
    empty.modelspace().add_line((0, 0), (100, 100))
    empty.saveas(folder + "/empty.dxf")
    with open(folder + "/broken.dxf", "w") as f:
        f.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n")


if __name__ == "__main__":
    main(sys.argv[1])
