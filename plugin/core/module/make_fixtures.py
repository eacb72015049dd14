#!/usr/bin/python3
"""Writes the DXF drawings the module's tests open, into the folder given.

drawing.dxf  model space with lines, a closed polyline, a text, a block
             reference with attributes (one visible tag twice, one hidden),
             a block holding another block's reference (for exploding in
             depth), layers 0, WALL and Steel; a paper layout "Sheet1"
parts.dxf    a drawing whose block BOLT (a circle and a line on layer STEEL,
             colour 5) the tests import into another drawing
"""
import sys

import ezdxf


def drawing(path):
    doc = ezdxf.new("R2010")
    doc.layers.add("WALL", color=1)
    doc.layers.add("Steel", color=5)
    msp = doc.modelspace()
    msp.add_line((10, 10), (90, 10), dxfattribs={"layer": "Steel"})
    msp.add_line((10, 20), (90, 20), dxfattribs={"layer": "WALL"})
    msp.add_lwpolyline([(200, 0), (300, 0), (300, 100), (200, 100)], close=True)
    msp.add_text("图号 A1", dxfattribs={"layer": "WALL", "height": 5, "insert": (20, 30)})

    title = doc.blocks.new("TITLE")
    title.add_line((0, 0), (100, 0))
    title.add_attdef("DWGNO", (0, 5), dxfattribs={"height": 2.5})
    title.add_attdef("SECRET", (0, 10), dxfattribs={"height": 2.5})
    ref = msp.add_blockref("TITLE", (500, 0))
    ref.add_attrib("SECRET", "hidden", (500, 10)).dxf.flags = 1
    ref.add_attrib("DWGNO", "A-01", (500, 5))
    ref.add_attrib("DWGNO", "A-02", (500, 8))

    inner = doc.blocks.new("INNER")
    inner.add_line((0, 0), (10, 0))
    inner.add_line((0, 0), (0, 10))
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (0, 0))
    outer.add_circle((20, 0), 5)
    msp.add_blockref("OUTER", (700, 0))

    doc.layouts.new("Sheet1")
    doc.saveas(path)


def parts(path):
    doc = ezdxf.new("R2010")
    doc.layers.add("STEEL", color=5)
    bolt = doc.blocks.new("BOLT")
    bolt.add_circle((0, 0), 4, dxfattribs={"layer": "STEEL"})
    bolt.add_line((-6, 0), (6, 0), dxfattribs={"layer": "STEEL"})
    doc.modelspace().add_blockref("BOLT", (0, 0))
    doc.saveas(path)


def main():
    folder = sys.argv[1]
    drawing(folder + "/drawing.dxf")
    parts(folder + "/parts.dxf")


if __name__ == "__main__":
    main()
