#!/usr/bin/python3
"""Writes the drawings of the new batch plot's end-to-end cases into a folder.

Frames are references of block "A3TK" (420 x 297) or "A1TK" (841 x 594):
outline, inner border, title box, and the attribute TITLE unless said
otherwise; each holds a circle and a text "内容<title>" so that a page shows
which frame it is.

grid.dxf      four A3 frames in two rows and two columns, 500 apart across
              and 400 up, titled by where they sit ("左上", "右上", "左下",
              "右下") and added in the order 右下, 左上, 左下, 右上.
sizes.dxf     an A3 frame "小图" at (0,0) and an A1 frame "大图" at (1000,0).
one.dxf       one A3 frame "总平面图".
textbox.dxf   two A3 frames of block "A3TB" (no attribute), each with a
              TEXT in its title box, 120 left of and 20 above its lower
              right corner: "一层平面图" at (0,0) and "A/B 立面图" at (500,0).
layouts.dxf   an A3 frame "模型图" in model space; paper layouts "布局1",
              "布局2" and "封面" (in this order), each with a border
              and the text "纸面<layout name>".
longname.dxf  one A3 frame whose TITLE has 300 characters.
"""
import sys

import ezdxf

SIZES = {"A3TK": (420, 297), "A1TK": (841, 594), "A3TB": (420, 297)}


def frame_block(doc, name, attribute=True):
    width, height = SIZES[name]
    block = doc.blocks.new(name)
    block.add_lwpolyline([(0, 0), (width, 0), (width, height), (0, height)], close=True)
    block.add_lwpolyline([(25, 5), (width - 5, 5), (width - 5, height - 5), (25, height - 5)], close=True)
    block.add_lwpolyline([(width - 185, 5), (width - 5, 5), (width - 5, 45), (width - 185, 45)], close=True)
    if attribute:
        block.add_attdef("TITLE", (width - 175, 20), dxfattribs={"height": 7})


def new_drawing(*blocks):
    doc = ezdxf.new("R2010")
    for name in blocks:
        frame_block(doc, name, name != "A3TB")
    return doc


def add_frame(msp, name, at, title):
    ref = msp.add_blockref(name, at)
    if name != "A3TB":
        ref.add_auto_attribs({"TITLE": title})
    x, y = at
    msp.add_circle((x + 150, y + 150), 40)
    msp.add_text("内容" + title, dxfattribs={"height": 10, "insert": (x + 60, y + 240)})


def grid(folder):
    doc = new_drawing("A3TK")
    msp = doc.modelspace()
    for title, at in [("右下", (500, 0)), ("左上", (0, 400)), ("左下", (0, 0)), ("右上", (500, 400))]:
        add_frame(msp, "A3TK", at, title)
    doc.saveas(folder + "/grid.dxf")


def sizes(folder):
    doc = new_drawing("A3TK", "A1TK")
    msp = doc.modelspace()
    add_frame(msp, "A3TK", (0, 0), "小图")
    add_frame(msp, "A1TK", (1000, 0), "大图")
    doc.saveas(folder + "/sizes.dxf")


def one(folder):
    doc = new_drawing("A3TK")
    add_frame(doc.modelspace(), "A3TK", (0, 0), "总平面图")
    doc.saveas(folder + "/one.dxf")


def textbox(folder):
    doc = new_drawing("A3TB")
    msp = doc.modelspace()
    for title, x in [("一层平面图", 0), ("A/B 立面图", 500)]:
        add_frame(msp, "A3TB", (x, 0), title)
        msp.add_text(title, dxfattribs={"height": 7, "insert": (x + 420 - 120, 20)})
    doc.saveas(folder + "/textbox.dxf")


def layouts(folder):
    doc = new_drawing("A3TK")
    add_frame(doc.modelspace(), "A3TK", (0, 0), "模型图")
    doc.layouts.rename("Layout1", "布局1")
    doc.layouts.new("布局2")
    doc.layouts.new("封面")
    for name in ["布局1", "布局2", "封面"]:
        paper = doc.layouts.get(name)
        paper.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")
        paper.add_lwpolyline([(10, 10), (410, 10), (410, 287), (10, 287)], close=True)
        paper.add_text("纸面" + name, dxfattribs={"height": 12, "insert": (60, 150)})
    doc.saveas(folder + "/layouts.dxf")


def longname(folder):
    doc = new_drawing("A3TK")
    add_frame(doc.modelspace(), "A3TK", (0, 0), "长" * 300)
    doc.saveas(folder + "/longname.dxf")


def main(folder):
    for write in (grid, sizes, one, textbox, layouts, longname):
        write(folder)


if __name__ == "__main__":
    main(sys.argv[1])
