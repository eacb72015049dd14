#!/usr/bin/python3
"""Writes the DXF drawings the host's tests open, into the folder given.

frames.dxf  model space with lines, polylines, texts, a circle and a block
            reference on named layers, a paper layout "Sheet1" with a line,
            and a page setup "PDF-A3"
small.dxf   a handful of lines, for the benchmark
noview.dxf  lines from (0,0) to (100,90) and no stored view
views.dxf   stored views: model space's "*Active" viewport centred on
            (50,40), 80 high; a layout "Sheet1" whose sheet viewport is
            centred on (210,148.5); a circle of radius 10 at (300,100)
"""
import sys

import ezdxf


def frames(path):
    doc = ezdxf.new("R2010")
    doc.layers.add("WALL", color=1)
    doc.layers.add("FRAME", color=3)
    doc.layers.add("TEXT", color=7)
    doc.layers.add("HIDDEN", color=5).freeze()
    msp = doc.modelspace()
    # Two walls inside the window (0,0)-(100,100), one crossing its edge.
    msp.add_line((10, 10), (90, 10), dxfattribs={"layer": "WALL"})
    msp.add_line((10, 20), (90, 20), dxfattribs={"layer": "wall"})
    msp.add_line((50, 50), (150, 50), dxfattribs={"layer": "WALL"})
    # A frame of four vertices, a triangle of three.
    msp.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True, dxfattribs={"layer": "FRAME"})
    msp.add_lwpolyline([(200, 200), (260, 200), (230, 250)], close=True, dxfattribs={"layer": "FRAME"})
    msp.add_text("A1", dxfattribs={"layer": "TEXT", "height": 5, "insert": (20, 30)})
    msp.add_circle((300, 100), 10, dxfattribs={"layer": "WALL"})
    msp.add_line((500, 500), (510, 510), dxfattribs={"layer": "HIDDEN"})
    block = doc.blocks.new("TB")
    block.add_line((0, 0), (10, 0))
    msp.add_blockref("TB", (30, 60), dxfattribs={"layer": "FRAME"})
    sheet = doc.layouts.new("Sheet1")
    sheet.add_line((0, 0), (100, 100), dxfattribs={"layer": "WALL"})
    setups = doc.rootdict.get_required_dict("ACAD_PLOTSETTINGS")
    setup = doc.objects.new_entity(
        "PLOTSETTINGS",
        dxfattribs={
            "owner": setups.dxf.handle,
            "page_setup_name": "PDF-A3",
            "plot_configuration_file": "DWG To PDF.pc3",
        },
    )
    setups["PDF-A3"] = setup
    doc.saveas(path)


def small(path):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for i in range(10):
        msp.add_line((0, i * 10), (100, i * 10))
    doc.saveas(path)


def noview(path):
    doc = ezdxf.new("R2010")
    doc.viewports.delete_config("*Active")
    msp = doc.modelspace()
    for i in range(10):
        msp.add_line((0, i * 10), (100, i * 10))
    doc.saveas(path)


def views(path):
    doc = ezdxf.new("R2010")
    active = doc.viewports.get("*Active")[0]
    active.dxf.center = (50, 40)
    active.dxf.height = 80
    active.dxf.aspect_ratio = 1.5
    doc.modelspace().add_circle((300, 100), 10)
    doc.modelspace().add_line((0, 0), (400, 200))
    sheet = doc.layouts.new("Sheet1")
    sheet.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")
    sheet.add_line((0, 0), (100, 100))
    doc.saveas(path)


def main():
    folder = sys.argv[1]
    frames(folder + "/frames.dxf")
    small(folder + "/small.dxf")
    noview(folder + "/noview.dxf")
    views(folder + "/views.dxf")


if __name__ == "__main__":
    main()
