#!/usr/bin/python3
"""The drawing-content kinds the database models beyond the core set, as an
independent reader (ezdxf) makes and reads them.

content_kinds.py FOLDER            writes FOLDER/kinds.dxf and the files it uses:
    a wipeout, the square (10,10)-(30,30);
    an image of pixels.png (4 x 2 pixels) at (100,50), 40 x 20 units,
    clipped to a triangle;
    the drawing's image and wipeout settings (frames shown);
    a draw order of model space: the image first, then the wipeout.
content_kinds.py compare A B       prints what differs between the content of
    drawing A and drawing B (every group of every entity of model space and
    of every object of the kinds above), then ezdxf's audit of B; nothing
    when they are the same and B is clean.
"""
import os
import sys

import ezdxf

OBJECT_KINDS = ("IMAGEDEF", "IMAGEDEF_REACTOR", "RASTERVARIABLES", "WIPEOUTVARIABLES", "SORTENTSTABLE")


def make(folder):
    from PIL import Image

    os.makedirs(folder, exist_ok=True)
    picture = Image.new("RGB", (4, 2), (0, 0, 255))
    picture.putpixel((0, 0), (255, 0, 0))
    picture.save(os.path.join(folder, "pixels.png"))
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    msp.add_wipeout([(10, 10), (30, 10), (30, 30), (10, 30)])
    definition = doc.add_image_def(filename="pixels.png", size_in_pixel=(4, 2))
    image = msp.add_image(definition, insert=(100, 50), size_in_units=(40, 20))
    image.set_boundary_path([(0, 0), (3, 0), (0, 1.5)])
    doc.objects.set_raster_variables(frame=1, quality=1, units="mm")
    doc.objects.set_wipeout_variables(frame=1)
    wipeout = msp.query("WIPEOUT")[0]
    msp.set_redraw_order({image.dxf.handle: "1", wipeout.dxf.handle: "2"})
    doc.saveas(os.path.join(folder, "kinds.dxf"))


def content(doc):
    """Each entity and object as (kind, handle, its groups) lines."""
    lines = []

    def describe(e):
        attribs = sorted((k, str(v)) for k, v in e.dxfattribs().items())
        extra = ""
        if e.dxftype() in ("IMAGE", "WIPEOUT"):
            extra = " boundary=" + ";".join("%r,%r" % (p.x, p.y) for p in e.boundary_path)
        if e.dxftype() == "SORTENTSTABLE":
            extra = " order=%r" % sorted(e)
        lines.append("%s %s %s%s" % (e.dxftype(), e.dxf.handle, attribs, extra))

    for e in doc.modelspace():
        describe(e)
    for o in doc.objects:
        if o.dxftype() in OBJECT_KINDS:
            describe(o)
    return lines


def compare(a, b):
    left, right = content(ezdxf.readfile(a)), content(ezdxf.readfile(b))
    for line in left:
        if line not in right:
            print("only in the first:", line)
    for line in right:
        if line not in left:
            print("only in the second:", line)
    auditor = ezdxf.readfile(b).audit()
    for error in auditor.errors:
        print("audit error:", error.message)
    for fix in auditor.fixes:
        print("audit fix:", fix.message)


if __name__ == "__main__":
    if sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3])
    else:
        make(sys.argv[1])
