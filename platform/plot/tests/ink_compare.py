#!/usr/bin/python3
"""Compares the ink of our picture of a drawing with what ezdxf's drawing
add-on (matplotlib) draws of it, an independent renderer.

ink_compare.py DRAWING.dxf OURS.png X0 Y0 X1 Y1 [COLUMNS ROWS] [--picture PNG PX0 PY0 PX1 PY1] [-- DRAWING.dxf ...]

The drawing's model space is drawn by ezdxf over the window (X0,Y0)-(X1,Y1)
at the size of OURS.png (which plotrender drew over the same window: the
drawing's extents, a border round everything). Both pictures are laid on a
coarse grid (default 37 x 19 cells: odd counts keep lines at round
coordinates off the cells' borders, where a line a pixel wider in one
picture would ink two cells); a cell is inked when at least 0.5 % of
its pixels are ink (any channel below 160 on white). Prints the share of
cells on which the two agree (the outer ring of cells, where the border
lies, left out), and the cells inked in one picture only, as
"agree 0.975 ours-only 3 theirs-only 2".

--picture lays PNG over the rectangle (PX0,PY0)-(PX1,PY1) of the add-on's
drawing, by matplotlib: the raster image the add-on does not draw. Several
comparisons separated by "--" are made in one run (one line each, in
order): starting Python with matplotlib and ezdxf costs more than a
comparison. Each drawing is read once for all its comparisons, and for each
the add-on draws only the entities whose extents meet the window (and
those without extents, such as construction lines): a window onto a large
drawing costs what its part of the drawing costs."""
import logging
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.image as mpimg
import matplotlib.pyplot as plt
import numpy as np

import ezdxf
from ezdxf import bbox
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.properties import LayoutProperties
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend


def inked_cells(picture, columns, rows):
    rgb = picture[:, :, :3]
    if rgb.dtype != np.uint8:
        rgb = (rgb * 255).astype(np.uint8)
    ink = (rgb < 160).any(axis=2)
    h, w = ink.shape
    cells = np.zeros((rows, columns), dtype=bool)
    for r in range(rows):
        for c in range(columns):
            block = ink[r * h // rows:(r + 1) * h // rows, c * w // columns:(c + 1) * w // columns]
            cells[r, c] = block.size > 0 and block.mean() >= 0.005
    return cells


# Per drawing read: the document and the extents of its model space's
# entities (None where an entity has none).
drawings = {}


def drawing(path):
    if path not in drawings:
        doc = ezdxf.readfile(path)
        extents = {}
        for e in doc.modelspace():
            box = bbox.extents([e], fast=True)
            extents[e.dxf.handle] = (box.extmin, box.extmax) if box.has_data else None
        drawings[path] = (doc, extents)
    return drawings[path]


def compare(args):
    picture = None
    if "--picture" in args:
        at = args.index("--picture")
        picture = (args[at + 1], [float(v) for v in args[at + 2:at + 6]])
        args = args[:at] + args[at + 6:]
    path, ours_path = args[0], args[1]
    x0, y0, x1, y1 = (float(v) for v in args[2:6])
    columns, rows = (int(v) for v in args[6:8]) if len(args) > 7 else (37, 19)
    ours = mpimg.imread(ours_path)
    h, w = ours.shape[:2]
    doc, extents = drawing(path)

    def meets_window(e):
        box = extents.get(e.dxf.handle)
        return box is None or (box[0].x <= x1 and box[1].x >= x0 and box[0].y <= y1 and box[1].y >= y0)

    dpi = 100
    fig = plt.figure(figsize=(w / dpi, h / dpi), dpi=dpi)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    ctx = RenderContext(doc)
    paper = LayoutProperties.from_layout(doc.modelspace())
    paper.set_colors("#ffffff")  # paper: colour 7 draws black
    Frontend(ctx, MatplotlibBackend(ax)).draw_layout(doc.modelspace(), finalize=False, filter_func=meets_window,
                                                   layout_properties=paper)
    if picture is not None:
        png, (px0, py0, px1, py1) = picture
        ax.imshow(mpimg.imread(png), extent=(px0, px1, py0, py1), cmap="gray", vmin=0, vmax=1,
                  interpolation="nearest", zorder=-1)
    ax.set_xlim(x0, x1)
    ax.set_ylim(y0, y1)
    ax.set_aspect("auto")
    fig.patch.set_facecolor("white")
    ax.set_facecolor("white")
    theirs_path = ours_path[:-4] + ".ezdxf.png"
    fig.savefig(theirs_path, dpi=dpi, facecolor="white")
    theirs = mpimg.imread(theirs_path)
    # The border round the drawing lies on the pictures' edges, where the
    # two renderers clip it apart: the outer ring of cells is left out.
    a, b = inked_cells(ours, columns, rows)[1:-1, 1:-1], inked_cells(theirs, columns, rows)[1:-1, 1:-1]
    agree = (a == b).mean()
    print("agree %.3f ours-only %d theirs-only %d" % (agree, int((a & ~b).sum()), int((b & ~a).sum())))
    plt.close(fig)


def main():
    logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)
    job = []
    for arg in sys.argv[1:] + ["--"]:
        if arg != "--":
            job.append(arg)
            continue
        if job:
            compare(job)
        job = []


main()
