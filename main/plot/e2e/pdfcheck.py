#!/usr/bin/python3
"""Prints what the new plot's tests check of a PDF, read with pypdf.

pdfcheck.py outline FILE   one line per outline entry: depth, title and the
                           1-based page it points at ("  " per level).
pdfcheck.py pages FILE     one line per page: its paper in millimetres, the
                           short side first (whichever way it is turned).
"""
import sys

from pypdf import PdfReader


def outline(reader):
    def walk(items, depth):
        for item in items:
            if isinstance(item, list):
                walk(item, depth + 1)
            else:
                print("  " * depth + item.title + "@" + str(reader.get_destination_page_number(item) + 1))

    walk(reader.outline, 0)


def pages(reader):
    for page in reader.pages:
        w = float(page.mediabox.width) * 25.4 / 72
        h = float(page.mediabox.height) * 25.4 / 72
        print("%.0f x %.0f" % (min(w, h), max(w, h)))


if __name__ == "__main__":
    reader = PdfReader(sys.argv[2])
    {"outline": outline, "pages": pages}[sys.argv[1]](reader)
