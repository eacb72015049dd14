"""What the describing scripts (extension_dicts.py, pointed_objects.py)
share: each drawing named on the command line is read by ezdxf and
described as a line with its file name, a line per model-space entity the
script describes, and last "fixes=<n>", the number of faults the reader's
audit mends. Several drawings are read in one run: starting the reader
costs more than reading a small drawing.
"""
import os
import sys

import ezdxf


def point(p):
    return "%g,%g" % (p[0], p[1])


def image_definition(doc, image):
    """The IMAGEDEF an image points at; None, with the image's line saying
    so, when there is none."""
    definition = doc.entitydb.get(image.dxf.image_def_handle)
    if definition is None or definition.dxftype() != "IMAGEDEF":
        print("IMAGE %s def=missing" % point(image.dxf.insert))
        return None
    return definition


def run(describe_entity):
    """Describes the drawings named on the command line: describe_entity(doc,
    entity) prints the lines of one entity (none for a kind it skips)."""
    for path in sys.argv[1:]:
        print(os.path.basename(path))
        doc = ezdxf.readfile(path)
        for e in doc.modelspace():
            describe_entity(doc, e)
        print("fixes=%d" % len(doc.audit().fixes))
