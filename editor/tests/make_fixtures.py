#!/usr/bin/python3
"""Writes the DXF drawings the host's tests open, into the folder given.

frames.dxf  model space with lines, polylines, texts, a circle and a block
            reference on named layers, a paper layout "Sheet1" with a line,
            and a page setup "PDF-A3"
small.dxf   a handful of lines, for the benchmark
noview.dxf  lines from (0,0) to (100,90) and no stored view
purge.dxf   every kind of named object, used and unused (see purge())
xrefs/      xhost.dxf with external references: PART (part.dxf, which holds
            a block DOOR and references inner.dxf as INNER), MISSING (a
            file that is not there), A#1 and A21 (part.dxf again) and
            DWGREF (ref.dwg, copied by the test); see xrefs()
kinds.dxf   kinds the database keeps as groups: a wipeout square from (10,10)
            to (20,20), a mesh face from (70,70) to (75,75), an image of
            "photo.png" 16x12 at (30,30) and a multiline of the style "TWIN"
            through (40,40), (60,40), (60,50)
views.dxf   stored views: model space's "*Active" viewport centred on
            (50,40), 80 high; a layout "Sheet1" whose sheet viewport is
            centred on (210,148.5); a circle of radius 10 at (300,100)
sheets.dxf  two paper layouts of different sheets: "Layout1" A4 landscape
            (0,0)-(297,210), current, and "A1" (0,0)-(841,594)
xdicts.dxf, ownercycle.dxf: extension dictionaries (see xdicts(),
            ownercycle())

"make_fixtures.py --chain FILE LINKS" writes only the long drawing of
pointer_chain() (too big to make for every test).
"""
import re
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


def sheets(path):
    doc = ezdxf.new("R2010")
    doc.layouts.get("Layout1").page_setup(size=(297, 210), margins=(0, 0, 0, 0), units="mm")
    doc.layouts.new("A1").page_setup(size=(841, 594), margins=(0, 0, 0, 0), units="mm")
    doc.saveas(path)


def purge(path):
    """Used and unused named objects of every kind, and records that only
    data the editor keeps without modelling refers to."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    # Blocks: USED is inserted; UNUSED is not; OUTER (unused) holds the only
    # reference of INNER, whose line is the only user of layer INNERLAYER.
    for name in ("USED", "UNUSED", "XDBLOCK", "XRBLOCK", "DIMARROW"):
        doc.blocks.new(name).add_line((0, 0), (1, 0))
    doc.layers.add("INNERLAYER")
    doc.blocks.new("INNER").add_line((0, 0), (1, 1), dxfattribs={"layer": "INNERLAYER"})
    doc.blocks.new("OUTER").add_blockref("INNER", (0, 0))
    msp.add_blockref("USED", (0, 0))
    # Layers and linetypes: USEDLAYER (by an entity) draws with DASHED;
    # HIDDEN is unused; A#1 and A21 are unused names with wildcard look;
    # CURLAYER is current.
    doc.linetypes.add("DASHED", pattern=[0.6, 0.5, -0.1])
    doc.linetypes.add("HIDDEN", pattern=[0.3, 0.2, -0.1])
    doc.layers.add("USEDLAYER", linetype="DASHED")
    for name in ("UNUSEDLAYER", "A#1", "A21", "CURLAYER", "XDLAYER", "XRLAYER"):
        doc.layers.add(name)
    doc.header["$CLAYER"] = "CURLAYER"
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "USEDLAYER"})
    # Extended data: MYAPP names layer XDLAYER and points at XDBLOCK;
    # UNUSEDAPP is registered but unused.
    doc.appids.new("MYAPP")
    doc.appids.new("UNUSEDAPP")
    xdblock = doc.blocks.get("XDBLOCK").block_record.dxf.handle
    msp.add_circle((5, 5), 1).set_xdata("MYAPP", [(1000, "note"), (1003, "XDLAYER"), (1005, xdblock)])
    # An extended record (kept whole) names layer XRLAYER and points at
    # block XRBLOCK.
    xrblock = doc.blocks.get("XRBLOCK").block_record.dxf.handle
    record = doc.rootdict.add_xrecord("QORDATA")
    record.reset([(8, "XRLAYER"), (340, xrblock)])
    # Header: DIMBLK names DIMARROW.
    doc.header["$DIMBLK"] = "DIMARROW"
    # Text styles: USEDSTYLE by a text; KEPTSTYLE only by the unused
    # dimension style MYDIM; UNUSEDSTYLE by nothing; a shape file unused.
    for name in ("USEDSTYLE", "KEPTSTYLE", "UNUSEDSTYLE"):
        doc.styles.add(name, font="simplex.shx")
    doc.styles.add_shx("ltypeshp.shx")
    msp.add_text("t", dxfattribs={"style": "USEDSTYLE"})
    doc.dimstyles.new("MYDIM", dxfattribs={"dimtxsty": "KEPTSTYLE"})
    doc.dimstyles.new("UNUSEDDIM")
    # Multiline styles: USEDML by a multiline, UNUSEDML by nothing.
    for name in ("USEDML", "UNUSEDML"):
        doc.mline_styles.new(name).elements.append(0.5)
    msp.add_mline([(0, 20), (10, 20)], dxfattribs={"style_name": "USEDML"})
    doc.saveas(path)


def xrefs(folder):
    import os

    os.makedirs(folder, exist_ok=True)
    inner = ezdxf.new("R2010")
    inner.layers.add("GLASS", color=4)
    inner.modelspace().add_circle((5, 5), 2, dxfattribs={"layer": "GLASS"})
    inner.saveas(folder + "/inner.dxf")

    part = ezdxf.new("R2010")
    part.layers.add("WALL", color=5)
    part.layers.add("STEEL", color=3)
    part.blocks.new("DOOR").add_line((0, 0), (1, 2), dxfattribs={"layer": "STEEL"})
    part.add_xref_def("inner.dxf", "INNER")
    msp = part.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "WALL"})
    msp.add_blockref("DOOR", (3, 0))
    msp.add_blockref("INNER", (20, 0))
    part.saveas(folder + "/part.dxf")

    host = ezdxf.new("R2010")
    host.layers.add("WALL", color=1)
    # Taken already: the bound WALL becomes PART$1$WALL.
    host.layers.add("PART$0$WALL", color=2)
    msp = host.modelspace()
    for name, path in (("PART", "part.dxf"), ("MISSING", "nosuch.dxf"), ("A#1", "part.dxf"),
                       ("A21", "part.dxf"), ("DWGREF", "ref.dwg")):
        host.add_xref_def(path, name)
        msp.add_blockref(name, (100, 0))
    host.saveas(folder + "/xhost.dxf")


def kinds(path):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_wipeout([(10, 10), (20, 10), (20, 20), (10, 20)])
    mesh = msp.add_mesh()
    with mesh.edit_data() as data:
        data.vertices = [(70, 70, 0), (75, 70, 0), (75, 75, 0), (70, 75, 0)]
        data.faces = [(0, 1, 2, 3)]
    photo = doc.add_image_def("photo.png", (640, 480))
    msp.add_image(photo, (30, 30), (16, 12))
    twin = doc.mline_styles.new("TWIN")
    twin.elements.append(0.5, 1)
    twin.elements.append(-0.5, 2)
    msp.add_mline([(40, 40), (60, 40), (60, 50)], dxfattribs={"style_name": "TWIN"})
    doc.saveas(path)


def xdicts(path):
    """Objects with extension dictionaries: a line whose dictionary holds an
    extended record, a variable and a dictionary with one more; a block B
    (two lines, the second drawn first) referenced at (30,30); an image at
    (50,50) whose definition its application keeps in the image's own
    extension dictionary instead of ACAD_IMAGE_DICT. The reference of B has
    an attribute NOTE and a polyline at (60,60) a vertex, each with an
    extended record of its own in its extension dictionary."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    line = msp.add_line((10, 10), (20, 10))
    xdict = line.new_extension_dict()
    record = xdict.add_xrecord("QOR_DATA")
    record.extend([(1, "note"), (40, 2.5)])
    xdict.add_dictionary_var("QOR_FLAG", "on")
    sub = doc.objects.add_dictionary(owner=xdict.dictionary.dxf.handle, hard_owned=True)
    xdict.dictionary["QOR_SUB"] = sub
    sub["QOR_DEEP"] = doc.objects.add_dictionary_var(sub.dxf.handle, "deep")
    block = doc.blocks.new("B")
    first = block.add_line((0, 0), (5, 0))
    second = block.add_line((0, 0), (0, 5))
    block.set_redraw_order([(first.dxf.handle, "FF0"), (second.dxf.handle, "FE0")])
    reference = msp.add_blockref("B", (30, 30))
    attribute = reference.add_attrib("NOTE", "kept", (30, 25))
    attribute.new_extension_dict().add_xrecord("QOR_ATT").extend([(1, "attribute")])
    polyline = msp.add_polyline2d([(60, 60), (70, 60), (70, 65)])
    polyline.vertices[1].new_extension_dict().add_xrecord("QOR_VTX").extend([(1, "vertex")])
    photo = doc.add_image_def("photo.png", (640, 480))
    image = msp.add_image(photo, (50, 50), (16, 12))
    images = doc.rootdict["ACAD_IMAGE_DICT"]
    images.discard("photo.png")
    own = image.new_extension_dict()
    own.dictionary["PHOTO"] = photo
    photo.dxf.owner = own.dictionary.dxf.handle
    doc.saveas(path)


def ownercycle(path):
    """A broken drawing whose ownership runs in a circle: an image at
    (30,30) points at its definition, which hangs in the extension
    dictionary of a second definition, which hangs in the first's; a line
    from (10,10) beside it."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_line((10, 10), (20, 10))
    first = doc.add_image_def("first.png", (64, 48))
    second = doc.add_image_def("second.png", (64, 48))
    msp.add_image(first, (30, 30), (16, 12))
    images = doc.rootdict["ACAD_IMAGE_DICT"]
    images.discard("first.png")
    images.discard("second.png")
    first_dict = first.new_extension_dict().dictionary
    second_dict = second.new_extension_dict().dictionary
    second_dict["FIRST"] = first
    first.dxf.owner = second_dict.dxf.handle
    first_dict["SECOND"] = second
    second.dxf.owner = first_dict.dxf.handle
    doc.saveas(path)


def pointer_chain(path, links):
    """A line from (10,10), and an image at (30,30) whose definition owns a
    chain of LINKS objects kept as groups, each owned and pointed at (360)
    by the one before. ezdxf writes no such pointer, so they are added to
    its text."""
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_line((10, 10), (20, 10))
    photo = doc.add_image_def("photo.png", (64, 48))
    msp.add_image(photo, (30, 30), (16, 12))
    doc.saveas(path)
    with open(path) as f:
        text = f.read()
    first = int(doc.header["$HANDSEED"], 16) + 0x100
    handles = ["%X" % (first + i) for i in range(links)]
    marker = "AcDbRasterImageDef\n"
    at = text.index(marker, text.index("\nIMAGEDEF\n  5\n%s\n" % photo.dxf.handle)) + len(marker)
    text = text[:at] + "360\n%s\n" % handles[0] + text[at:]
    chain = []
    for i, handle in enumerate(handles):
        owner = handles[i - 1] if i else photo.dxf.handle
        pointer = "360\n%s\n" % handles[i + 1] if i + 1 < links else ""
        chain.append("  0\nIMAGEDEF_REACTOR\n  5\n%s\n330\n%s\n100\nAcDbRasterImageDefReactor\n 90\n2\n%s"
                     % (handle, owner, pointer))
    end = text.rindex("  0\nENDSEC\n")
    text = text[:end] + "".join(chain) + text[end:]
    text = re.sub(r"\$HANDSEED\n  5\n[0-9A-F]+\n", "$HANDSEED\n  5\n%X\n" % (first + links), text, count=1)
    with open(path, "w") as f:
        f.write(text)


def main():
    if sys.argv[1] == "--chain":
        pointer_chain(sys.argv[2], int(sys.argv[3]))
        return
    folder = sys.argv[1]
    frames(folder + "/frames.dxf")
    small(folder + "/small.dxf")
    noview(folder + "/noview.dxf")
    views(folder + "/views.dxf")
    sheets(folder + "/sheets.dxf")
    kinds(folder + "/kinds.dxf")
    xdicts(folder + "/xdicts.dxf")
    ownercycle(folder + "/ownercycle.dxf")
    purge(folder + "/purge.dxf")
    xrefs(folder + "/xrefs")


if __name__ == "__main__":
    main()
