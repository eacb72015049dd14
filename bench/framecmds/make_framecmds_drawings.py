#!/usr/bin/python3
"""Writes N drawings (cmds-001.dxf …) of F A3 block frames each ("A3TK",
420 x 297, 500 apart), with a few lines and a circle inside each frame.

usage: make_framecmds_drawings.py FOLDER N F"""
import sys

import ezdxf


def main(folder, count, frames):
    for d in range(1, count + 1):
        doc = ezdxf.new("R2010")
        block = doc.blocks.new("A3TK")
        block.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
        block.add_lwpolyline([(25, 5), (415, 5), (415, 292), (25, 292)], close=True)
        msp = doc.modelspace()
        for f in range(frames):
            x = 500 * f
            msp.add_blockref("A3TK", (x, 0))
            for i in range(5):
                msp.add_line((x + 40 + 20 * i, 60), (x + 200 + 20 * i, 200))
            msp.add_circle((x + 150, 150), 40)
        doc.saveas("%s/cmds-%03d.dxf" % (folder, d))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
