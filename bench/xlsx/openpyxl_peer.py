#!/usr/bin/python3
"""The peer of xlsx_bench: openpyxl writes the same tables, cell for cell.

openpyxl_peer.py attribute HEADER LIST OUT
openpyxl_peer.py catalogue LINES OUT    (LINES: number TAB name TAB info TAB page, UTF-8)
"""
import sys

import openpyxl
from openpyxl.styles import Alignment, Border, Side
from openpyxl.utils import get_column_letter

CENTER = Alignment(horizontal="center")
LEFT = Alignment(horizontal="left")
S, R = "***##***", "***###***"


def lines_of(path):
    with open(path, encoding="gbk") as f:
        return [line.strip() for line in f]


def attribute(header_path, list_path, out):
    groups = {}  # name -> tags, in order of first appearance
    lines = lines_of(header_path)
    i = 0
    while i < len(lines) and lines[i] == S:
        name = lines[i + 1]
        i += 2
        tags = groups.setdefault(name, [])
        while i < len(lines) and lines[i] != S:
            if lines[i] not in tags:
                tags.append(lines[i])
            i += 1
        i += 1
    records = []
    lines = lines_of(list_path)
    i = 0
    while i < len(lines) and lines[i] == S:
        block = lines[i + 2]
        tags = groups.setdefault(block, [])
        i += 3
        while i < len(lines) and lines[i] == R:
            pairs = []
            i += 1
            while i < len(lines) and lines[i] != R:
                pairs.append((lines[i], lines[i + 1] if i + 1 < len(lines) else ""))
                if lines[i] not in tags:
                    tags.append(lines[i])
                i += 2
            records.append((block, pairs))
            i += 1
        i += 1
    start, offset = {}, 0
    index = {}
    for name, tags in groups.items():
        start[name] = offset
        index[name] = {t: k for k, t in enumerate(tags)}
        offset += len(tags)
    book = openpyxl.Workbook()
    ws = book.active
    ws.title = "第1页"
    ws.merge_cells(start_row=2, start_column=2, end_row=3, end_column=2)
    ws.cell(2, 2, "序号").alignment = CENTER
    for name, tags in groups.items():
        if not tags:
            continue
        c = 3 + start[name]
        if len(tags) > 1:
            ws.merge_cells(start_row=2, start_column=c, end_row=2, end_column=c + len(tags) - 1)
        ws.cell(2, c, name).alignment = CENTER
        for t, tag in enumerate(tags):
            ws.cell(3, c + t, tag).alignment = CENTER
    for row, (block, pairs) in enumerate(records, start=4):
        cell = ws.cell(row, 2, str(row - 3))
        cell.alignment = CENTER
        for tag, value in pairs:
            cell = ws.cell(row, 3 + start[block] + index[block][tag], value)
            cell.alignment = CENTER
    book.save(out)


def catalogue(lines_path, out):
    with open(lines_path, encoding="utf-8") as f:
        entries = [line.rstrip("\n").split("\t") for line in f]
    thin, medium = Side(style="thin"), Side(style="medium")
    book = openpyxl.Workbook()
    pages = (len(entries) + 47) // 48
    widths = [20, 50, 20, 10, 7, 20, 50, 20, 10]
    k = 0
    for p in range(1, pages + 1):
        ws = book.active if p == 1 else book.create_sheet()
        ws.title = "第%d页" % p
        ws.merge_cells("A1:I1")
        ws["A1"] = "目     录"
        ws["A1"].alignment = CENTER
        ws.merge_cells("E2:E26")
        for c0 in (1, 6):
            for d, title in enumerate(("图号", "图名", "信息", "页次")):
                cell = ws.cell(2, c0 + d, title)
                cell.alignment = CENTER
            for row in range(2, 27):
                for c in range(c0, c0 + 4):
                    ws.cell(row, c).border = Border(left=medium if c == c0 else thin, right=medium if c == c0 + 3 else thin,
                                                    top=medium if row == 2 else thin, bottom=medium if row == 26 else thin)
        for c0 in (1, 6):
            for row in range(3, 27):
                if k >= len(entries):
                    break
                no, name, info, page = entries[k]
                for d, (text, align) in enumerate(((no, CENTER), (name, LEFT), (info, LEFT), (page, CENTER))):
                    cell = ws.cell(row, c0 + d, text)
                    cell.alignment = align
                k += 1
        ws.row_dimensions[1].height = 35.0
        for row in range(2, 27):
            ws.row_dimensions[row].height = 25.0
        for c, w in enumerate(widths, start=1):
            ws.column_dimensions[get_column_letter(c)].width = w
    book.active = pages - 1
    book.save(out)


if __name__ == "__main__":
    if sys.argv[1] == "attribute":
        attribute(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        catalogue(sys.argv[2], sys.argv[3])
