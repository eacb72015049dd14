"""Writes multileaders whose first leader line has settings of its own (from
2010: its override flags, group 93, and the settings they name), one DXF file
a case, into FOLDER:

  same-*.dxf  the line's own settings are its multileader's (its colour; its
              type, line type and weight; its arrowhead and the arrowhead's
              size)
  own-*.dxf   one differs (a red line, a weight of 0.50 mm, another
              arrowhead, an arrowhead twice the size), or the flags name a
              setting of no known meaning

Each is ezdxf's text multileader "Note" at (60,50) with two leader lines of
one leader, from (20,10) through (30,40) and from (20,70), drawn green,
dashed and 0.35 mm wide, its arrowhead the block DOTMARK (the block TICK is
the other arrowhead).

Usage: mleader_lines.py FOLDER
"""
import io
import os
import sys

import ezdxf
from ezdxf.math import Vec2
from ezdxf.render import mleader

folder = sys.argv[1]
doc = ezdxf.new("R2018", setup=True)
dot = doc.blocks.new("DOTMARK")
dot.add_circle((0, 0), 0.5)
tick = doc.blocks.new("TICK")
tick.add_line((0, 0), (-1, 0.5))
note = doc.modelspace().add_multileader_mtext("Standard")
note.set_content("Note", char_height=5)
note.add_leader_line(mleader.ConnectionSide.left, [Vec2(20, 10), Vec2(30, 40)])
note.add_leader_line(mleader.ConnectionSide.left, [Vec2(20, 70)])
note.build(insert=Vec2(60, 50))
RED, GREEN = -1023410175, -1023410173  # 0xC3000001, 0xC3000003: indexes 1 and 3
ml = note.multileader
ml.dxf.arrow_head_handle = dot.block_record_handle
ml.dxf.leader_line_color = GREEN
ml.dxf.leader_linetype_handle = doc.linetypes.get("DASHED").dxf.handle
ml.dxf.leader_lineweight = 35
own = ml.dxf
# The arrowhead's size drawn (the context's) is the multileader's own.
assert ml.context.arrow_head_size == own.arrow_head_size and ml.context.scale == 1
text = io.StringIO()
doc.write(text)
drawing = text.getvalue()
# ezdxf ends each leader line with its colour (by block).
line_end = f" 92\n{ml.context.leaders[0].lines[0].color}\n305\n"
assert drawing.count(line_end) == 2
cases = {
    "same-colour": [(92, own.leader_line_color), (93, 2)],
    "same-line": [(170, own.leader_type), (92, own.leader_line_color), (340, own.leader_linetype_handle),
                  (171, own.leader_lineweight), (93, 1 | 4 | 8)],
    "same-arrow": [(92, own.leader_line_color), (40, own.arrow_head_size), (341, own.arrow_head_handle),
                   (93, 16 | 32)],
    "own-colour": [(92, RED), (93, 2)],
    "own-weight": [(92, own.leader_line_color), (171, 50), (93, 8)],
    "own-arrow": [(92, own.leader_line_color), (341, tick.block_record_handle), (93, 32)],
    "own-arrowsize": [(92, own.leader_line_color), (40, 2 * own.arrow_head_size), (93, 16)],
    "own-unknown": [(92, own.leader_line_color), (93, 64)],
}
for name, groups in cases.items():
    tail = "".join(f"{code:>3}\n{value}\n" for code, value in groups) + "305\n"
    with open(os.path.join(folder, name + ".dxf"), "w") as out:
        out.write(drawing.replace(line_end, tail, 1))
