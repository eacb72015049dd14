#!/usr/bin/python3
"""Writes the sample drawings of a first run: two A3 sheets with a title
block and a list file naming both. Run with Debian's python3 (ezdxf)."""
import argparse
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def sheet(path, number, title):
    # Imported only when a sheet is written: on a busy machine the library
    # takes seconds to load, which --help and a wrong option need not wait for.
    import ezdxf

    doc = ezdxf.new("R2018", setup=True)
    doc.header["$DWGCODEPAGE"] = "ANSI_936"
    doc.layers.add("图框", color=7)
    doc.layers.add("文字", color=3)
    doc.styles.add("HZ", font="txt.shx").dxf.bigfont = "gbcbig.shx"
    block = doc.blocks.new("A3图框")
    block.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True, dxfattribs={"layer": "图框"})
    block.add_lwpolyline([(25, 5), (415, 5), (415, 292), (25, 292)], close=True,
                         dxfattribs={"layer": "图框", "const_width": 0.7})
    block.add_lwpolyline([(235, 5), (415, 5), (415, 45), (235, 45)], close=True, dxfattribs={"layer": "图框"})
    block.add_attdef("图名", (240, 30), dxfattribs={"height": 5, "style": "HZ", "layer": "文字"})
    block.add_attdef("图号", (240, 15), dxfattribs={"height": 3.5, "style": "HZ", "layer": "文字"})
    msp = doc.modelspace()
    ref = msp.add_blockref("A3图框", (0, 0))
    ref.add_auto_attribs({"图名": title, "图号": number})
    msp.add_circle((150, 150), 60, dxfattribs={"layer": "0"})
    msp.add_line((90, 150), (210, 150))
    msp.add_text("示例图纸", dxfattribs={"height": 7, "style": "HZ", "layer": "文字"}).set_placement((120, 240))
    # The view a drawing stores and opens with: the whole sheet with a margin
    # of 5 % on each side.
    doc.set_modelspace_vport(297 * 1.1, (210, 148.5), dxfattribs={"aspect_ratio": 420 / 297})
    doc.saveas(path)


def main():
    parser = argparse.ArgumentParser(description="Writes two sample sheets and a list naming them.")
    parser.add_argument("folder", nargs="?", default=HERE, help="where to write them (this folder unless given)")
    out = parser.parse_args().folder
    os.makedirs(out, exist_ok=True)
    sheet(os.path.join(out, "示例-01.dxf"), "QOR-01", "总平面图")
    sheet(os.path.join(out, "示例-02.dxf"), "QOR-02", "一层平面图")
    with open(os.path.join(out, "示例.kwp"), "wb") as f:
        f.write("0*示例-01.dxf\r\n0*示例-02.dxf\r\n".encode("gbk"))


if __name__ == "__main__":
    main()
