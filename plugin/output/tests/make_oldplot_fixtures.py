#!/usr/bin/python3
"""Writes the drawings of the older batch plot's tests into the folder given.

frames.dxf  model space: block frames "TK" (a 380 x 100 rectangle with the
            title "TK-1" inside) at (0,0) and, twice its size, at (500,0);
            block frames "A3" (420 x 297) at (0,1000) and, twice its size
            (840 wide), at (600,1000), with the texts "PAGE-ONE" and
            "PAGE-TWO" inside;
            a closed polyline frame 420 x 297 at (0,400) on layer PL with
            the title "PL-1". Layouts "Alpha" (tab 2) and "Zeta" (tab 1),
            made in that order so that the dictionary, tab and name orders
            all differ; each holds its name as a text.
setup.dxf   the page-setup drawing: a named page setup "PNG-SETUP" (the PNG
            device, paper "VGA_(640.00_x_480.00_Pixels)" not turned, plot to
            fit) and its model layout on the PDF device, A4 upright, fit.
"""
import sys

import ezdxf


def frames(path):
    doc = ezdxf.new("R2010")
    tk = doc.blocks.new("TK")
    tk.add_lwpolyline([(0, 0), (380, 0), (380, 100), (0, 100)], close=True)
    tk.add_text("TK-1", dxfattribs={"height": 10, "insert": (20, 40)})
    msp = doc.modelspace()
    msp.add_blockref("TK", (0, 0))
    msp.add_blockref("TK", (500, 0), dxfattribs={"xscale": 2, "yscale": 2})
    a3 = doc.blocks.new("A3")
    a3.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
    msp.add_blockref("A3", (0, 1000))
    msp.add_blockref("A3", (600, 1000), dxfattribs={"xscale": 2, "yscale": 2})
    msp.add_text("PAGE-ONE", dxfattribs={"height": 10, "insert": (50, 1100)})
    msp.add_text("PAGE-TWO", dxfattribs={"height": 20, "insert": (700, 1200)})
    doc.layers.add("PL")
    msp.add_lwpolyline([(0, 400), (420, 400), (420, 697), (0, 697)], close=True, dxfattribs={"layer": "PL"})
    msp.add_text("PL-1", dxfattribs={"height": 10, "insert": (30, 450)})
    alpha = doc.layouts.new("Alpha")
    zeta = doc.layouts.new("Zeta")
    doc.layouts.delete("Layout1")
    for layout, name in ((alpha, "ALPHA"), (zeta, "ZETA")):
        layout.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")
        layout.add_text(name + " PAGE", dxfattribs={"height": 20, "insert": (50, 100)})
    alpha.dxf_layout.dxf.taborder = 2
    zeta.dxf_layout.dxf.taborder = 1
    doc.saveas(path)


def setup(path):
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (100, 100))
    setups = doc.rootdict.get_required_dict("ACAD_PLOTSETTINGS")
    named = doc.objects.new_entity(
        "PLOTSETTINGS",
        dxfattribs={
            "owner": setups.dxf.handle,
            "page_setup_name": "PNG-SETUP",
            "plot_configuration_file": "PublishToWeb PNG.pc3",
            "paper_size": "VGA_(640.00_x_480.00_Pixels)",
            "plot_paper_units": 2,
            "plot_layout_flags": 16 | 4 | 32 | 128,
            "standard_scale_type": 0,
            "plot_rotation": 0,
        },
    )
    setups["PNG-SETUP"] = named
    model = doc.modelspace().dxf_layout
    model.dxf.plot_configuration_file = "DWG To PDF.pc3"
    model.dxf.paper_size = "ISO_full_bleed_A4_(210.00_x_297.00_MM)"
    model.dxf.plot_layout_flags = 16 | 4 | 32 | 128 | 1024
    model.dxf.standard_scale_type = 0
    model.dxf.plot_rotation = 0
    doc.saveas(path)


def main(folder):
    frames(folder + "/frames.dxf")
    setup(folder + "/setup.dxf")


if __name__ == "__main__":
    main(sys.argv[1])
