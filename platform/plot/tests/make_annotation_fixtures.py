#!/usr/bin/python3
"""Writes the drawings of multileaders, multilines and tolerances that the
annotation tests read and draw, into the folder given (all made by ezdxf).
Each lies inside a border (0,0)-(200,100), the drawing's extents.

mleader.dxf  a text multileader "Note A" 5 high at (100,60), its leader from
             (40,20) to the landing; a block multileader whose content, the
             block MARK (a circle of radius 5 about its base), stands at
             (160,30), its leader from (130,80), in red
mline.dxf    multilines of the style Standard (elements at +0.5 and -0.5) scaled
             10: an open one (20,20)-(100,20)-(100,80) justified on its
             top element; and, of a style FILLED (elements at +0.5 in red and
             -0.5 in blue, square and round caps, miters, a fill in colour 8),
             a closed one round (130,20)-(180,20)-(180,70)-(130,70) and an
             open one (120,90)-(190,90) justified on its middle
tolerance.dxf  feature control frames of the dimension style FRAMES (text 5
             high, gap 1.25, frames in colour 3): at (20,60) two rows, a
             position symbol with a diameter, 0.5 and the maximum material
             symbol, datums A and B, then parallelism 0.1 to A; at (120,30)
             one row, flatness 0.05, turned a quarter turn
"""
import os
import sys

import ezdxf
from ezdxf.math import Vec2
from ezdxf.render import mleader


def border(msp):
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 100), (0, 100)], close=True)


def multileaders(path):
    doc = ezdxf.new("R2018", setup=True)
    msp = doc.modelspace()
    border(msp)
    text = msp.add_multileader_mtext("Standard")
    text.set_content("Note A", char_height=5, alignment=mleader.TextAlignment.left)
    text.add_leader_line(mleader.ConnectionSide.left, [Vec2(40, 20)])
    text.build(insert=Vec2(100, 60))
    mark = doc.blocks.new("MARK")
    mark.add_circle((0, 0), 5)
    block = msp.add_multileader_block("Standard")
    block.set_content(name="MARK", alignment=mleader.BlockAlignment.center_extents)
    block.add_leader_line(mleader.ConnectionSide.top, [Vec2(130, 80)])
    block.build(insert=Vec2(160, 30))
    block.multileader.dxf.color = 1
    doc.saveas(path)


def multilines(path):
    doc = ezdxf.new("R2018", setup=True)
    msp = doc.modelspace()
    border(msp)
    msp.add_mline([(20, 20), (100, 20), (100, 80)], dxfattribs={"style_name": "Standard", "scale_factor": 10})
    style = doc.mline_styles.new("FILLED")
    style.elements.append(0.5, 1)
    style.elements.append(-0.5, 5)
    style.dxf.flags = 1 | 2 | 16 | 256 | 64 | 1024  # fill, miters, square and round caps
    style.dxf.fill_color = 8
    closed = msp.add_mline([(130, 20), (180, 20), (180, 70), (130, 70)], close=True,
                           dxfattribs={"style_name": "FILLED", "scale_factor": 8, "justification": 1})
    assert closed.is_closed
    msp.add_mline([(120, 90), (190, 90)], dxfattribs={"style_name": "FILLED", "scale_factor": 6, "justification": 1})
    doc.saveas(path)


def tolerances(path):
    doc = ezdxf.new("R2018", setup=True)
    msp = doc.modelspace()
    border(msp)
    frames = doc.dimstyles.new("FRAMES")
    frames.dxf.dimtxt = 5
    frames.dxf.dimgap = 1.25
    frames.dxf.dimclrd = 3
    msp.new_entity("TOLERANCE", dxfattribs={
        "dimstyle": "FRAMES", "insert": (20, 60),
        "content": "{\\Fgdt;j}%%v{\\Fgdt;n}0.5{\\Fgdt;m}%%vA%%vB^J{\\Fgdt;f}%%v0.1%%vA"})
    msp.new_entity("TOLERANCE", dxfattribs={
        "dimstyle": "FRAMES", "insert": (120, 30), "x_axis_vector": (0, 1, 0), "content": "{\\Fgdt;c}%%v0.05"})
    doc.saveas(path)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    multileaders(folder + "/mleader.dxf")
    multilines(folder + "/mline.dxf")
    tolerances(folder + "/tolerance.dxf")


main()
