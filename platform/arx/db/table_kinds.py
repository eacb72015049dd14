#!/usr/bin/python3
"""Tables and their style in drawings ezdxf makes: ezdxf writes no
ACAD_TABLE and no TABLESTYLE, so their groups are put into the file in the
place of stand-ins ezdxf wrote (content_kinds.replace_entity).

TABLES: the tables of the annotation tests' table.dxf, of the style
Standard (margins 1.5; title 5 high, header and data 3.5; data at the top
left, the rest centred): at (20,90) four rows of 12, 9, 9, 9 and columns 40,
60, 50, the title "Revisions" merged over the three, a header "Rev Date By",
two rows of data, one text at the middle right, an empty cell filled in
colour 8 (its values in the cell-value form of 2007 on); at (130,10) two rows
of 10 and columns 30, 30 flowing up, title and header suppressed, the texts
in the form of 2004.

add_tables(doc, tables, with_blocks) puts stand-ins into a drawing (and
the tables' anonymous blocks, as the CAD program draws them, where asked);
put_tables(path, placed) writes the style and the tables over them once
the drawing is saved.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_kinds import replace_entity  # noqa: E402

# The tables of table.dxf: where each stands, how its rows flow, its
# row heights and column widths, and its cells by row: (text, overrides).
STYLE = {"margin": 1.5, "heights": {"data": 3.5, "title": 5.0, "header": 3.5},
         "alignment": {"data": 1, "title": 5, "header": 5}}
TABLES = [
    {"insert": (20, 90), "up": False, "suppress": False, "form": 2007,
     "rows": [12, 9, 9, 9], "columns": [40, 60, 50],
     "cells": [[("Revisions", {"span": 3}), None, None],
               [("Rev", {}), ("Date", {}), ("By", {})],
               [("A", {}), ("2026-12-24", {"alignment": 6}), ("F", {})],
               [("B", {}), ("2026-12-25", {}), ("", {"fill": 8})]]},
    {"insert": (130, 10), "up": True, "suppress": True, "form": 2004,
     "rows": [10, 10], "columns": [30, 30],
     "cells": [[("a1", {}), ("b1", {})], [("a2", {}), ("b2", {})]]},
]


def row_kind(table, row):
    if table["suppress"]:
        return "data"
    return "title" if row == 0 else "header" if row == 1 else "data"


def cell_box(table, row, col, span):
    """Left, right, bottom, top of a cell (with the columns it spans),
    from the table's insertion point."""
    left = sum(table["columns"][:col])
    right = left + sum(table["columns"][col:col + span])
    before, through = sum(table["rows"][:row]), sum(table["rows"][:row + 1])
    if table["up"]:
        return left, right, before, through
    return left, right, -through, -before


def draw_table(block, table):
    """The table's look as the CAD program puts it into its block: fills,
    each cell's left border and the one towards the row before (above, or
    below when the table flows up; the last row's and column's other ones
    too), the texts at their alignment inside the margins."""
    m = STYLE["margin"]
    rows, cols = len(table["rows"]), len(table["columns"])
    lines = []
    for r, row in enumerate(table["cells"]):
        for c, cell in enumerate(row):
            if cell is None:
                continue
            text, over = cell
            span = over.get("span", 1)
            x0, x1, y0, y1 = cell_box(table, r, c, span)
            if "fill" in over:
                block.add_solid([(x0, y1), (x1, y1), (x0, y0), (x1, y0)], dxfattribs={"color": over["fill"]})
            near, far = (y0, y1) if table["up"] else (y1, y0)
            lines += [((x0, near), (x1, near)), ((x0, y1), (x0, y0))]
            if r == rows - 1:
                lines.append(((x0, far), (x1, far)))
            if c + span == cols:
                lines.append(((x1, y1), (x1, y0)))
            if not text:
                continue
            kind = row_kind(table, r)
            align = over.get("alignment", STYLE["alignment"][kind])
            across, down = (align - 1) % 3, (align - 1) // 3
            x = (x0 + m, (x0 + x1) / 2, x1 - m)[across]
            y = (y1 - m, (y0 + y1) / 2, y0 + m)[down]
            block.add_mtext(text, dxfattribs={"insert": (x, y), "char_height": STYLE["heights"][kind],
                                               "attachment_point": align, "width": x1 - x0 - 2 * m})
    for a, b in lines:
        block.add_line(a, b)


def table_style_groups(handle, owner):
    groups = ["0", "TABLESTYLE", "5", handle, "102", "{ACAD_REACTORS", "330", owner, "102", "}", "330", owner,
              "100", "AcDbTableStyle", "280", "0", "3", "Standard", "70", "0", "71", "0",
              "40", str(STYLE["margin"]), "41", str(STYLE["margin"]), "280", "0", "281", "0"]
    for kind in ("data", "title", "header"):
        groups += ["7", "Standard", "140", str(STYLE["heights"][kind]), "170", str(STYLE["alignment"][kind]),
                   "62", "0", "63", "7", "283", "0", "90", "512", "91", "0", "1", ""]
        for k in range(6):
            groups += [str(274 + k), "-2", str(284 + k), "1", str(64 + k), "0"]
    return groups


def table_groups(table, handle, owner, style, block):
    """The ACAD_TABLE entity; without its block when block is None."""
    rows, cols = len(table["rows"]), len(table["columns"])
    x, y = table["insert"]
    groups = ["0", "ACAD_TABLE", "5", handle, "330", owner, "100", "AcDbEntity", "8", "0",
              "100", "AcDbBlockReference"]
    if block is not None:
        groups += ["2", block.name]
    groups += ["10", str(x), "20", str(y), "30", "0.0", "100", "AcDbTable", "280", "0", "342", style]
    if block is not None:
        groups += ["343", block.block_record_handle]
    groups += ["11", "1.0", "21", "0.0", "31", "0.0", "90", "22", "91", str(rows), "92", str(cols),
               "93", "0", "94", "0", "95", "0", "96", "0"]
    if table["up"]:
        groups += ["70", "1"]
    if table["suppress"]:
        groups += ["280", "1", "281", "1"]
    groups += [g for h in table["rows"] for g in ("141", str(h))]
    groups += [g for w in table["columns"] for g in ("142", str(w))]
    for row in table["cells"]:
        for cell in row:
            text, over = cell if cell is not None else ("", {})
            groups += ["171", "1", "172", "0", "173", "1" if cell is None else "0", "174", "0",
                       "175", str(over.get("span", 1)), "176", "1", "91", "0", "178", "0", "145", "0.0"]
            if "alignment" in over:
                groups += ["170", str(over["alignment"])]
            if "fill" in over:
                groups += ["63", str(over["fill"]), "283", "0"]  # (not "fill none")
            if table["form"] == 2004:
                groups += ["1", text]
            else:
                groups += ["92", "0", "301", "CELL_VALUE", "93", "6" if text else "7", "90", "4" if text else "0"]
                if text:
                    groups += ["1", text]
                groups += ["94", "0", "300", "", "302", text, "304", "ACVALUE_END"]
    return groups



def moved(tables, dx, dy):
    """The tables, each moved by (dx, dy)."""
    return [dict(t, insert=(t["insert"][0] + dx, t["insert"][1] + dy)) for t in tables]


def add_tables(doc, tables, with_blocks):
    """Stand-ins for the style and the tables (lines in model space), each
    table with its block where with_blocks (one flag per table) says."""
    styles = doc.rootdict["ACAD_TABLESTYLE"]
    holder = doc.objects.add_xrecord(owner=styles.dxf.handle)
    styles["Standard"] = holder
    places = []
    for table, with_block in zip(tables, with_blocks):
        block = None
        if with_block:
            block = doc.blocks.new_anonymous_block(type_char="T")
            draw_table(block, table)
        places.append((table, doc.modelspace().add_line((0, 0), (1, 1)), block))
    return styles.dxf.handle, holder.dxf.handle, places


def put_tables(path, placed):
    """Writes the style and the tables over their stand-ins in the saved
    drawing."""
    styles, style, places = placed
    replace_entity(path, style, table_style_groups(style, styles))
    for table, line, block in places:
        replace_entity(path, line.dxf.handle, table_groups(table, line.dxf.handle, line.dxf.owner, style, block))
