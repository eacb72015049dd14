"""Compares a metafile, as wmf2svg (libwmf) converted it to SVG, with a BMP
of the same export. wmf2svg fits what is drawn into its picture, so the
points of the SVG's shapes are mapped from their bounding box onto the box
of the BMP's drawn (not white) pixels; each must then lie on or next to a
drawn pixel.

usage: wmf_vs_bmp.py page.svg page.bmp
prints: strokes fills colours share
  strokes, fills  shapes drawn with a pen / filled (text outlines)
  colours         the distinct stroke and fill colours, sorted
  share           the share of points next to a drawn pixel, 2 decimals
"""
import re
import sys
import xml.etree.ElementTree as ET

from PIL import Image

NUMBER = r"[-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?"


def main():
    svg = ET.parse(sys.argv[1]).getroot()
    image = Image.open(sys.argv[2]).convert("RGB")
    width, height = image.size
    pixels = image.load()
    strokes = fills = 0
    colours = set()
    points = []
    for el in svg.iter():
        tag = el.tag.split("}")[-1]
        coords = el.get("d") if tag == "path" else el.get("points") if tag in ("polyline", "polygon") else None
        if coords is None:
            continue
        style = dict(
            (k.strip(), v.strip()) for k, v in (p.split(":", 1) for p in el.get("style", "").split(";") if ":" in p)
        )
        fill, stroke = style.get("fill", el.get("fill", "none")), style.get("stroke", el.get("stroke", "none"))
        if fill != "none":
            fills += 1
            colours.add(fill)
        if stroke != "none" and tag == "polyline":
            strokes += 1
            colours.add(stroke)
        values = [float(v) for v in re.findall(NUMBER, coords)]
        points += list(zip(values[0::2], values[1::2]))
    ink = [(x, y) for y in range(height) for x in range(width) if pixels[x, y] != (255, 255, 255)]
    if not points or not ink:
        print(strokes, fills, sorted(colours), "0.00")
        return

    def mapping(source, target):
        s0, s1, t0, t1 = min(source), max(source), min(target), max(target)
        if s1 - s0 < 1e-9:
            return lambda v: (t0 + t1) / 2
        return lambda v: t0 + (v - s0) / (s1 - s0) * (t1 - t0)

    mx = mapping([p[0] for p in points], [p[0] for p in ink])
    my = mapping([p[1] for p in points], [p[1] for p in ink])

    def near_ink(x, y):
        return any(
            0 <= int(x) + dx < width and 0 <= int(y) + dy < height and pixels[int(x) + dx, int(y) + dy] != (255, 255, 255)
            for dx in range(-3, 4)
            for dy in range(-3, 4)
        )

    share = sum(near_ink(mx(x), my(y)) for x, y in points) / len(points)
    print(strokes, fills, sorted(colours), "%.2f" % share)


if __name__ == "__main__":
    main()
