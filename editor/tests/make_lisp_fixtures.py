#!/usr/bin/python3
"""Writes the drawings of the host's LISP tests into the folder given.

lisp.dxf  model space with one entity of each common kind on named layers
          (one of them Chinese): a line with extended data of the
          application "QOR", a text in the style "HZ", a paragraph text, a
          closed polyline with a bulge, a circle, an old-style polyline with
          three vertices, a block reference of "TB" with two attributes; a
          paper layout "Sheet1" with a line; a layer "UNUSED" and a block
          "SPARE" that nothing uses
multiline.dxf  (2018) a block reference of "NOTE" whose attribute "说明"
          embeds a multi-line text (its own text "-", the one shown
          "第一行\\P第二行")
"""
import sys

import ezdxf


def lisp(path):
    doc = ezdxf.new("R2010")
    doc.layers.add("墙", color=1)
    doc.layers.add("TEXT", color=7)
    doc.layers.add("FRAME", color=3)
    doc.styles.add("HZ", font="simsun.ttf")
    doc.appids.add("QOR")
    doc.layers.add("UNUSED", color=4)
    doc.blocks.new("SPARE").add_line((0, 0), (1, 1))
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "墙"})
    line.set_xdata("QOR", [(1000, "x"), (1040, 2.5)])
    msp.add_text("图号", dxfattribs={"layer": "TEXT", "style": "HZ", "height": 5, "insert": (10, 10)})
    msp.add_mtext("说明", dxfattribs={"layer": "TEXT", "char_height": 3, "insert": (10, 30)})
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (420, 0), (420, 297), (0, 297)], format="xyseb", close=True,
                       dxfattribs={"layer": "FRAME"})
    msp.add_circle((300, 100), 10, dxfattribs={"layer": "墙"})
    msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], dxfattribs={"layer": "FRAME"})
    block = doc.blocks.new("TB")
    block.add_line((0, 0), (10, 0))
    block.add_attdef("TAG1", (0, 0), dxfattribs={"height": 2})
    block.add_attdef("TAG2", (0, 5), dxfattribs={"height": 2})
    ref = msp.add_blockref("TB", (30, 60), dxfattribs={"layer": "FRAME"})
    ref.add_auto_attribs({"TAG1": "A", "TAG2": "图名"})
    sheet = doc.layouts.new("Sheet1")
    sheet.add_line((0, 0), (100, 100), dxfattribs={"layer": "墙"})
    doc.saveas(path)


def multiline(path):
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    block = doc.blocks.new("NOTE")
    block.add_line((0, 0), (100, 0))
    block.add_attdef("说明", (5, 12), text="-", dxfattribs={"height": 2.5})
    ref = msp.add_blockref("NOTE", (200, 100))
    value = ref.add_attrib("说明", "-", (205, 112), dxfattribs={"height": 2.5})
    shape = msp.add_mtext("第一行\\P第二行", dxfattribs={"char_height": 2.5, "width": 100, "insert": (205, 112)})
    value.set_mtext(shape)
    msp.delete_entity(shape)
    doc.saveas(path)


if __name__ == "__main__":
    lisp(sys.argv[1] + "/lisp.dxf")
    multiline(sys.argv[1] + "/multiline.dxf")
