#!/usr/bin/python3
"""The peer of plot_bench: ezdxf with matplotlib plots the frames of each
drawing given, one PDF page per frame window.

usage: ezdxf_plot_peer.py FOLDER BLOCK PAGES DRAWING...
Each drawing is read and its model space rendered once with ezdxf's drawing
add-on; the frames are the references of block BLOCK, and for the first
PAGES of them (0: all) the view is set to the frame's extents and saved as
an A3 page of FOLDER/NAME.pdf (one PDF per drawing, pages in the drawing's
order). matplotlib writes every artist of the figure on every page, so a
page costs about the same whichever frame it shows.
Prints one line per drawing: frames, pages, seconds reading, seconds
rendering, seconds of the pages.
"""
import os
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.backends.backend_pdf import PdfPages  # noqa: E402

import ezdxf  # noqa: E402
from ezdxf import bbox  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402

A3_INCHES = (420 / 25.4, 297 / 25.4)


def plot(drawing, folder, block, pages):
    start = time.perf_counter()
    doc = ezdxf.readfile(drawing)
    msp = doc.modelspace()
    read = time.perf_counter() - start

    start = time.perf_counter()
    fig = plt.figure(figsize=A3_INCHES)
    ax = fig.add_axes([0, 0, 1, 1])
    # On paper: a white page, colour 7 black, as ours plots it.
    context = RenderContext(doc)
    context.set_current_layout(msp)
    context.current_layout_properties.set_colors("#ffffff")
    Frontend(context, MatplotlibBackend(ax)).draw_layout(msp, finalize=False)
    ax.set_aspect("equal")
    ax.axis("off")
    windows = [bbox.extents([ref]) for ref in msp.query("INSERT[name==\"%s\"]" % block)]
    render = time.perf_counter() - start
    frames = len(windows)
    if pages > 0:
        windows = windows[:pages]

    start = time.perf_counter()
    name = os.path.splitext(os.path.basename(drawing))[0]
    with PdfPages(os.path.join(folder, name + ".pdf")) as pdf:
        for box in windows:
            ax.set_xlim(box.extmin.x, box.extmax.x)
            ax.set_ylim(box.extmin.y, box.extmax.y)
            pdf.savefig(fig)
    plt.close(fig)
    print(frames, len(windows), read, render, time.perf_counter() - start, flush=True)


def main():
    folder, block, pages = sys.argv[1], sys.argv[2], int(sys.argv[3])
    for drawing in sys.argv[4:]:
        plot(drawing, folder, block, pages)


if __name__ == "__main__":
    main()
