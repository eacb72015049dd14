#!/usr/bin/python3
"""Writes the drawings of multileaders, multilines and tolerances that the
annotation tests read and draw, into the folder given (all made by ezdxf).
Each lies inside a border (0,0)-(200,100), the drawing's extents.

mleader.dxf  a text multileader "Note A" 5 high at (100,60), its leader from
             (40,20) to the landing; a block multileader whose content, the
             block MARK (a circle of radius 5 about its base), stands at
             (160,30), its leader from (130,80), in red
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


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    multileaders(folder + "/mleader.dxf")


main()
