#!/usr/bin/python3
"""Prints what a split drawing holds: its entities' types in order, then
the first INSERT's position rounded to three decimals ("-" when none)."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
types = [e.dxftype() for e in msp]
inserts = [e for e in msp if e.dxftype() == "INSERT"]
where = "%.3f %.3f" % (inserts[0].dxf.insert.x, inserts[0].dxf.insert.y) if inserts else "-"
print(" ".join(types))
print(where)
