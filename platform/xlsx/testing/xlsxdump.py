#!/usr/bin/python3
"""Prints what openpyxl reads of a workbook, one fact a line, TAB between fields:
S sheet active   M sheet range   R sheet row height   W sheet column width
C sheet cell type alignment rotation left top right bottom value"""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
active = book.active.title
for ws in book.worksheets:
    print("S", ws.title, int(ws.title == active), sep="\t")
    for area in sorted(str(r) for r in ws.merged_cells.ranges):
        print("M", ws.title, area, sep="\t")
    for row, dim in sorted(ws.row_dimensions.items()):
        if dim.height is not None:
            print("R", ws.title, row, "%g" % dim.height, sep="\t")
    for col, dim in sorted(ws.column_dimensions.items()):
        if dim.customWidth:
            print("W", ws.title, col, "%g" % dim.width, sep="\t")
    for row in ws.iter_rows():
        for cell in row:
            b = cell.border
            edges = [(side.style or "-") if side is not None else "-" for side in (b.left, b.top, b.right, b.bottom)]
            value = cell.value
            if value is None and not cell.has_style:
                continue
            print("C", ws.title, cell.coordinate, cell.data_type, cell.alignment.horizontal or "-",
                  int(cell.alignment.textRotation or 0), *edges, "" if value is None else value, sep="\t")
