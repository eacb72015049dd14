#!/usr/bin/python3
"""Writes the DXF drawings the drawing-edit commands' tests open, into the
folder given, and beside each drawing NAME.dxf the labels NAME.json: a
label for each entity a test names, with its handle ({"zhu": "2A", ...}).

edit.dxf    texts, multiline texts, dimensions, attribute definitions and
            block references with attributes in model space, a paper
            layout and block definitions; layers "#", "~", "[", LOCKED
            (locked), CUR (current), WALL; text styles SHX (txt.shx with
            the big font gbcbig.shx), TT (a TrueType face), "X|S"
"""
import json
import sys

import ezdxf

LABELS = {}


def label(drawing, name, entity):
    LABELS.setdefault(drawing, {})[name] = entity.dxf.handle
    return entity


def edit(path):
    name = "edit.dxf"
    doc = ezdxf.new("R2010")
    doc.layers.add("WALL", color=1)
    for layer in ("#", "~", "["):
        doc.layers.add(layer, color=3)
    doc.layers.add("LOCKED", color=4).lock()
    doc.layers.add("CUR", color=5)
    doc.header["$CLAYER"] = "CUR"
    doc.styles.add("SHX", font="txt.shx").dxf.bigfont = "gbcbig.shx"
    doc.styles.add("TT", font="simsun.ttc")
    doc.styles.add("X|S", font="romans.shx")
    fixed = doc.styles.add("H35", font="romans.shx")
    fixed.dxf.height = 3.5
    fixed.dxf.oblique = 15

    msp = doc.modelspace()
    t = lambda key, text, **attribs: label(name, key, msp.add_text(text, dxfattribs=attribs))
    t("zhu", "注", insert=(0, 0), height=3.5)
    t("zhuyi", "注意", insert=(0, 10), height=3.5, layer="WALL")
    t("mixed", "Ab-aB", insert=(0, 20), height=3.5000001, style="SHX")
    t("ab", "AB", insert=(0, 30), height=2.5, color=1)
    t("a", "a", insert=(0, 40), height=2.5, layer="#")
    t("upright", "竖排", insert=(0, 50), height=2.5, rotation=90)
    t("locked", "注", insert=(0, 60), height=3.5, layer="LOCKED")
    label(name, "mtext", msp.add_mtext("{\\fSimSun|b0;注}意\\P第二行注\\H2.5;注", dxfattribs={"insert": (50, 0)}))
    label(name, "mtext_code", msp.add_mtext("\\fArial|b1;\\P注", dxfattribs={"insert": (50, 20)}))

    dim = msp.add_linear_dim(base=(0, -20), p1=(0, -10), p2=(30, -10), text="注", override={"dimtxt": 5.0})
    dim.render()
    label(name, "dim_override", dim.dimension)
    label(name, "dim_block_text", doc.blocks.get(dim.dimension.dxf.geometry).query("MTEXT")[0])
    measured = msp.add_linear_dim(base=(0, -40), p1=(0, -30), p2=(40, -30))
    measured.render()
    label(name, "dim_measured", measured.dimension)

    title = doc.blocks.new("TB")
    title.add_line((0, 0), (100, 0))
    label(name, "def_dwgno", title.add_attdef("DWGNO", (0, 5), text="注", dxfattribs={"height": 2.5}))
    title.add_attdef("dwgno", (0, 10), text="", dxfattribs={"height": 2.5})
    hidden = title.add_attdef("SECRET", (0, 15), text="", dxfattribs={"height": 2.5})
    hidden.dxf.flags = 1
    const = title.add_attdef("KIND", (0, 20), text="常量", dxfattribs={"height": 2.5})
    const.dxf.flags = 2
    aligned = title.add_attdef("AREA", (0, 25), text="", dxfattribs={"height": 2.5, "halign": 3, "align_point": (50, 25)})
    label(name, "def_area", aligned)
    label(name, "block_text", title.add_text("注", dxfattribs={"height": 3.5, "insert": (0, 30)}))

    for key, at, values in (("tb1", (500, 0), ("注", "12.5mm", "hidden", "注", "Ab")),
                            ("tb2", (500, 100), ("A-02", "x", "", "另", "ab"))):
        ref = label(name, key, msp.add_blockref("TB", at))
        atts = [ref.add_attrib("DWGNO", values[0], (at[0], at[1] + 5)),
                ref.add_attrib("dwgno", values[1], (at[0], at[1] + 10)),
                ref.add_attrib("SECRET", values[2], (at[0], at[1] + 15)),
                ref.add_attrib("DWGNO", values[3], (at[0], at[1] + 18)),
                ref.add_attrib("AREA", values[4], (at[0], at[1] + 25))]
        atts[2].dxf.flags = 1
        atts[4].dxf.layer = "WALL"
        for n, att in enumerate(atts):
            label(name, "%s_att%d" % (key, n), att)

    anon = doc.blocks.new_anonymous_block("U")
    anon.add_attdef("NOTE", (0, 0), text="", dxfattribs={"height": 2.5})
    ref = label(name, "anon_ref", msp.add_blockref(anon.name, (700, 0)))
    label(name, "anon_att", ref.add_attrib("NOTE", "注", (700, 0)))

    emo = doc.blocks.new("EMO")
    emo.add_attdef("E", (0, 0), text="", dxfattribs={"height": 2.5})
    ref = label(name, "emo_ref", msp.add_blockref("EMO", (900, 0)))
    label(name, "emo_att", ref.add_attrib("E", "雪\U0001F600", (900, 0)))

    locked = doc.blocks.new("LK")
    locked.add_line((0, 0), (5, 0))
    label(name, "lk_free", msp.add_blockref("LK", (1000, 0)))
    label(name, "lk_locked", msp.add_blockref("LK", (1000, 10), dxfattribs={"layer": "LOCKED"}))

    inner = doc.blocks.new("INNER")
    label(name, "inner_text", inner.add_text("注", dxfattribs={"height": 3.5}))
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (0, 0))
    msp.add_blockref("OUTER", (800, 0))

    sheet = doc.layouts.new("Sheet1")
    label(name, "paper_text", sheet.add_text("注", dxfattribs={"height": 3.5}))
    doc.saveas(path)


def parts(path):
    """The source of block replacement: NEWTB with TB's tags and a layer of
    its own, PLAIN with a block INNER that the target drawing also has."""
    doc = ezdxf.new("R2010")
    doc.layers.add("SRCLAYER", color=2)
    new = doc.blocks.new("NEWTB")
    new.add_line((0, 0), (50, 0), dxfattribs={"layer": "SRCLAYER"})
    new.add_attdef("DWGNO", (0, 5), text="", dxfattribs={"height": 2.5})
    new.add_attdef("dwgno", (0, 10), text="", dxfattribs={"height": 2.5})
    new.add_attdef("SECRET", (0, 15), text="", dxfattribs={"height": 2.5})
    const = new.add_attdef("KIND", (0, 20), text="常量", dxfattribs={"height": 2.5})
    const.dxf.flags = 2
    new.add_attdef("AREA", (0, 25), text="", dxfattribs={"height": 2.5})
    doc.blocks.new("ONETAG").add_attdef("T", (0, 0), text="", dxfattribs={"height": 2.5})
    doc.blocks.new("INNER").add_circle((0, 0), 9)
    plain = doc.blocks.new("PLAIN")
    plain.add_circle((0, 0), 3)
    plain.add_blockref("INNER", (0, 0))
    doc.saveas(path)


def tempname(path):
    """A drawing that already holds a block of the replacement's temporary name."""
    doc = ezdxf.new("R2010")
    doc.blocks.new("OLD").add_line((0, 0), (1, 0))
    doc.blocks.new("QOR-KVT-TEMP-BLOCK-NAME").add_line((0, 0), (2, 0))
    doc.modelspace().add_blockref("OLD", (0, 0))
    doc.saveas(path)


def xrefs(folder):
    """External references (drawing stand-ins) stored with a Windows path, a
    Linux path to a drawing that is there, a relative and a bare name."""
    part = ezdxf.new("R2010")
    part.layers.add("XL_LAYER", color=6)
    part.modelspace().add_line((0, 0), (10, 10), dxfattribs={"layer": "XL_LAYER"})
    part.saveas(folder + "/xpart.dxf")
    doc = ezdxf.new("R2010")
    for name, path in (("XW", "C:\\proj\\parts\\part.dwg"), ("XL", folder + "/xpart.dxf"),
                       ("XR", "../parts/Part.dwg"), ("XF", "part.DWG")):
        doc.add_xref_def(path, name)
        label("xref.dxf", name, doc.modelspace().add_blockref(name, (0, 0)))
    doc.saveas(folder + "/xref.dxf")


def purge(path):
    """Unreferenced records of each kind, and a block only an unreferenced
    block refers to (free after the first pass)."""
    doc = ezdxf.new("R2010")
    doc.layers.add("UNUSED")
    doc.layers.add("USED")
    doc.linetypes.add("LOOSELT", pattern=[0.5, 0.25, -0.25])
    doc.styles.add("LOOSEST", font="romans.shx")
    doc.dimstyles.new("LOOSEDIM")
    doc.blocks.new("NESTED").add_line((0, 0), (1, 0))
    doc.blocks.new("LOOSE").add_blockref("NESTED", (0, 0))
    doc.modelspace().add_line((0, 0), (10, 0), dxfattribs={"layer": "USED"})
    doc.saveas(path)


def main():
    folder = sys.argv[1]
    edit(folder + "/edit.dxf")
    purge(folder + "/purge.dxf")
    xrefs(folder)
    parts(folder + "/parts.dxf")
    tempname(folder + "/tempname.dxf")
    for drawing, labels in LABELS.items():
        with open(folder + "/" + drawing.rsplit(".", 1)[0] + ".json", "w", encoding="utf-8") as f:
            json.dump(labels, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
