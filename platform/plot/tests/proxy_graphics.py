#!/usr/bin/python3
"""Decodes the proxy graphics of every ACAD_PROXY_ENTITY of a DXF file with
ezdxf (an independent reader), one primitive a line, as the renderer's test
prints its own decoding:
  line COLOUR X,Y X,Y ...     a polyline
  circle COLOUR X,Y RADIUS
  text COLOUR X,Y HEIGHT TEXT
  shell COLOUR X,Y X,Y ...    a shell's vertices
  mesh COLOUR X,Y X,Y ...     a mesh's vertices, row by row
  xline COLOUR X,Y DX,DY      a construction line (ray: a ray)
  broken                      the stream breaks off here

usage: proxy_graphics.py FILE.dxf
"""
import sys

import ezdxf
from ezdxf.proxygraphic import ProxyGraphic, ProxyGraphicError


def xy(p):
    return f"{p[0]:g},{p[1]:g}"


def main(path):
    doc = ezdxf.readfile(path)
    for proxy in doc.modelspace().query("ACAD_PROXY_ENTITY"):
        try:
            for e in ProxyGraphic(proxy.proxy_graphic, doc).virtual_entities():
                show(e)
        except ProxyGraphicError:
            print("broken")


def show(e):
    kind, colour = e.dxftype(), e.dxf.get("color", 256)
    if kind == "POLYLINE":
        shell, mesh = e.is_poly_face_mesh, e.is_polygon_mesh
        points = [v.dxf.location for v in e.vertices if not (shell and v.is_face_record)]
        print(("shell" if shell else "mesh" if mesh else "line"), colour, " ".join(xy(p) for p in points))
    elif kind == "CIRCLE":
        print("circle", colour, xy(e.dxf.center), f"{e.dxf.radius:g}")
    elif kind == "TEXT":
        print("text", colour, xy(e.dxf.insert), f"{e.dxf.height:g}", e.dxf.text)
    elif kind in ("XLINE", "RAY"):
        print(kind.lower(), colour, xy(e.dxf.start), xy(e.dxf.unit_vector))
    else:
        print(kind.lower(), colour)

if __name__ == "__main__":
    main(sys.argv[1])
