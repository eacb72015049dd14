"""The peer of plotcore_bench: ezdxf 0.18 with matplotlib renders, per frame,
the entities meeting that frame to an A3 PDF page.

usage: ezdxf_peer.py DRAWING FOLDER PAGES
Reads the drawing once (not timed), finds the extents of every entity of
model space once (ezdxf's fast extents; they serve all 50 frames), then
renders the first PAGES frames of the benchmark's grid (10 x 5 frames of
420 x 297, 30 apart) into FOLDER/ezdxf-NN.pdf. Prints the pages rendered,
the seconds of the extents and the seconds of the pages.
"""
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import ezdxf  # noqa: E402
from ezdxf import bbox  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402

COLUMNS, WIDTH, HEIGHT, GAP = 10, 420.0, 297.0, 30.0


def main():
    drawing, folder, pages = sys.argv[1], sys.argv[2], int(sys.argv[3])
    doc = ezdxf.readfile(drawing)
    msp = doc.modelspace()
    start = time.perf_counter()
    cache = bbox.Cache()
    boxes = [(e, bbox.extents([e], cache=cache, fast=True)) for e in msp]
    extents = time.perf_counter() - start
    start = time.perf_counter()
    for k in range(pages):
        x0 = (k % COLUMNS) * (WIDTH + GAP)
        y0 = (k // COLUMNS) * (HEIGHT + GAP)
        x1, y1 = x0 + WIDTH, y0 + HEIGHT
        meeting = [e for e, b in boxes if b.has_data and b.extmax.x >= x0 and b.extmin.x <= x1
                   and b.extmax.y >= y0 and b.extmin.y <= y1]
        fig = plt.figure(figsize=(WIDTH / 25.4, HEIGHT / 25.4))
        ax = fig.add_axes([0, 0, 1, 1])
        # On paper: a white page, colour 7 black, as ours plots it.
        context = RenderContext(doc)
        context.set_current_layout(msp)
        context.current_layout_properties.set_colors("#ffffff")
        Frontend(context, MatplotlibBackend(ax)).draw_entities(meeting)
        ax.set_xlim(x0, x1)
        ax.set_ylim(y0, y1)
        ax.set_aspect("equal")
        ax.axis("off")
        fig.savefig("%s/ezdxf-%02d.pdf" % (folder, k + 1))
        plt.close(fig)
    print(pages, extents, time.perf_counter() - start)


if __name__ == "__main__":
    main()
