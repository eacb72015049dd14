"""Writes the drawings the round-trip tests read, with ezdxf as the
independent writer: every entity kind the database models, Chinese texts
in both encodings, layouts with plot settings, blocks with attributes, an
external reference, dimensions and hatches; in R12, R2000 (GBK), R2010 and
R2018, ASCII and binary.

usage: make_fixtures.py FOLDER   (prints the names of the files written)
"""
import math
import os
import sys

import ezdxf
from ezdxf.math import Vec3


def populate(doc):
    msp = doc.modelspace()
    doc.layers.add("墙体", color=3, linetype="DASHED" if "DASHED" in doc.linetypes else "Continuous")
    doc.layers.add("FROZEN", color=5).freeze()
    off = doc.layers.add("OFFLAYER", color=6)
    off.off()
    doc.layers.add("LOCKED", color=2).lock()
    if "ROMANS" not in doc.styles:
        doc.styles.add("ROMANS", font="romans.shx")
    if doc.dxfversion > "AC1009":
        st = doc.styles.add("宋体样式", font="simsun.ttf")
        st.dxf.width = 0.8
        st.dxf.oblique = 15
    msp.add_line((0, 0, 0), (100, 50, 0), dxfattribs={"layer": "墙体", "color": 1, "linetype": "BYBLOCK"})
    msp.add_line((1, 2, 3), (4, 5, 6), dxfattribs={"lineweight": 35, "ltscale": 2.0})
    msp.add_circle((10, 10), 5, dxfattribs={"color": 256})
    msp.add_arc((20, 20), 4, 30, 120, dxfattribs={"color": 0})
    msp.add_arc((25, 20, 5), 3, 200, 10, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_point((7, 8, 9))
    msp.add_solid([(0, 0), (5, 0), (0, 5), (5, 5)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
    msp.add_text("单行文字 TEXT", dxfattribs={"height": 3.5, "rotation": 30, "style": "ROMANS", "insert": (30, 30)})
    t = msp.add_text("Centered", dxfattribs={"height": 2.0, "width": 0.8, "oblique": 10})
    t.set_placement((40, 40), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER) if hasattr(ezdxf, "enums") else None
    t2 = msp.add_text("Fit me", dxfattribs={"height": 2.0})
    t2.dxf.halign = 5
    t2.dxf.insert = (50, 50)
    t2.dxf.align_point = (70, 50)
    mirrored = msp.add_text("mirrored", dxfattribs={"height": 2.0, "text_generation_flag": 2, "insert": (0, 60)})
    mirrored.dxf.valign = 3
    mirrored.dxf.align_point = (0, 60)
    pl = msp.add_polyline2d([(0, 0), (10, 0), (10, 10), (0, 10)], close=True, dxfattribs={"layer": "墙体"})
    pl.vertices[1].dxf.bulge = 0.5
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6)])
    if doc.dxfversion > "AC1009":
        lw = msp.add_lwpolyline([(0, 0, 0, 0, 0), (10, 0, 1, 2, 0.5), (10, 10, 0, 0, -1), (0, 10)], format="xyseb",
                                dxfattribs={"closed": True, "const_width": 0})
        lw.dxf.elevation = 2.5
        msp.add_ellipse((0, 0), major_axis=(10, 0), ratio=0.5, start_param=0.3, end_param=2.5)
        msp.add_spline([(0, 0), (10, 10), (20, 0), (30, 10)])
        mt = msp.add_mtext("多行文字\\P第二行 {\\fSimSun|b0|i0;宋体} \\H2.5;big", dxfattribs={"char_height": 2.5,
                                                                                          "width": 40, "layer": "墙体"})
        mt.dxf.insert = (100, 100)
        mt.dxf.attachment_point = 5
        mt.dxf.rotation = 15
        mt2 = msp.add_mtext("x" * 600 + " 长文本" * 30)
        mt2.dxf.insert = (0, -50)
        hatch = msp.add_hatch(color=2)
        hatch.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
        hatch2 = msp.add_hatch(color=3)
        hatch2.set_pattern_fill("ANSI31", scale=0.5)
        ep = hatch2.paths.add_edge_path()
        ep.add_line((20, 0), (30, 0))
        ep.add_arc((30, 5), 5, -90, 90)
        ep.add_line((30, 10), (20, 10))
        ep.add_line((20, 10), (20, 0))
        leader = msp.add_leader([(0, 0), (10, 10), (20, 10)])
        leader.dxf.layer = "墙体"
        dim = msp.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(50, 0), dimstyle="EZDXF", override={"dimtxt": 2.5})
        dim.render()
        dim.dimension.dxf.text = "<> mm"
        ad = msp.add_aligned_dim(p1=(0, 0), p2=(30, 40), distance=5)
        ad.render()
        rd = msp.add_radius_dim(center=(10, 10), radius=5, angle=45)
        rd.render()
        # Kinds the database keeps whole.
        msp.add_ray((1, 2, 3), (1, 0, 0))
        msp.add_xline((0, 0), (0, 1))
    # Blocks with attributes.
    blk = doc.blocks.new("FRAME", base_point=(1, 1))
    blk.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True) if doc.dxfversion > "AC1009" else \
        blk.add_polyline2d([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
    blk.add_attdef("图号", (400, 10), dxfattribs={"height": 3.5, "prompt": "图号?", "style": "ROMANS"})
    blk.add_attdef("TITLE", (300, 10), text="default title", dxfattribs={"height": 5})
    hidden = blk.add_attdef("HIDDEN", (300, 20), text="h", dxfattribs={"height": 2})
    hidden.dxf.flags = 1
    blk.add_circle((0, 0), 1, dxfattribs={"layer": "0", "color": 0})
    for i, pos in enumerate([(0, 0), (500, 0), (1000, 0)]):
        ref = msp.add_blockref("FRAME", pos, dxfattribs={"xscale": 1 + i, "yscale": 1 + i, "rotation": 10 * i,
                                                         "layer": "墙体"})
        ref.add_auto_attribs({"图号": "S-%03d" % (i + 1), "TITLE": "标题 %d" % i, "HIDDEN": "hidden%d" % i})
    nested = doc.blocks.new("NESTED")
    nested.add_blockref("FRAME", (10, 10))
    nested.add_line((0, 0), (5, 5))
    msp.add_blockref("NESTED", (0, 500))
    if doc.dxfversion > "AC1009":
        msp.add_blockref("FRAME", (0, 1000), dxfattribs={"column_count": 2, "row_count": 3,
                                                         "column_spacing": 500, "row_spacing": 400})
        # An external reference.
        xref = doc.blocks.new("XREF1", dxfattribs={"flags": 4, "xref_path": "../xrefs/外部参照.dwg"})
        del xref
        msp.add_blockref("XREF1", (0, 2000))
        # Paper space layouts with viewports and plot settings.
        layout = doc.layouts.new("布局A")
        layout.page_setup(size=(420, 297), margins=(10, 10, 10, 10), units="mm", name="ISO_A3_(420.00_x_297.00_MM)",
                          device="DWG To PDF.pc3")
        layout.add_viewport(center=(200, 150), size=(300, 200), view_center_point=(50, 50), view_height=100)
        layout.add_text("图纸空间文字", dxfattribs={"height": 5, "insert": (10, 10)})
        layout2 = doc.layouts.new("Sheet2")
        layout2.add_line((0, 0), (100, 100))
        # Groups and an extension dictionary with an extended record.
        group = doc.groups.new("组1")
        group.extend([e for e in msp.query("CIRCLE")])
        line = msp.query("LINE").first
        xdict = line.new_extension_dict()
        xrec = xdict.add_xrecord("QOR_DATA")
        xrec.reset([(1, "值"), (40, 3.25), (70, 7), (10, (1, 2, 3))])
        doc.appids.new("QORAPP")
        line.set_xdata("QORAPP", [(1000, "扩展数据"), (1040, 2.5), (1070, 3), (1010, (1, 2, 3))])
    else:
        doc.appids.new("QORAPP")
        msp.query("LINE").first.set_xdata("QORAPP", [(1000, "r12 xdata"), (1070, 3)])
    return doc


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    made = []
    for version, name, gbk in [
        ("R2018", "r2018.dxf", False),
        ("R2010", "r2010.dxf", False),
        ("R2000", "r2000_gbk.dxf", True),
        ("R12", "r12.dxf", True),
    ]:
        doc = ezdxf.new(version, setup=True)
        if gbk:
            doc.encoding = "gbk"  # written as $DWGCODEPAGE ANSI_936
        populate(doc)
        path = os.path.join(folder, name)
        doc.saveas(path)
        made.append(name)
    doc = ezdxf.new("R2018", setup=True)
    populate(doc)
    doc.saveas(os.path.join(folder, "r2018_binary.dxf"), fmt="bin")
    made.append("r2018_binary.dxf")
    doc = ezdxf.new("R12", setup=True)
    doc.encoding = "gbk"
    populate(doc)
    doc.saveas(os.path.join(folder, "r12_binary.dxf"), fmt="bin")  # one-byte group codes
    made.append("r12_binary.dxf")
    print("\n".join(made))


if __name__ == "__main__":
    main()
