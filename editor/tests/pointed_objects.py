"""Prints, for each drawing named (a line with its file name first) and
each image and multiline of its model space, the objects it points at as
an independent reader finds them:

IMAGE x,y def=<file> key=<entry in ACAD_IMAGE_DICT> reactor=<ok|bad>
MLINE x,y style=<name> elements=<n> entry=<ok|missing>

and last "fixes=<n>", the number of faults the reader's audit mends.
"""
from dxf_describe import image_definition, point, run


def describe(doc, e):
    if e.dxftype() == "IMAGE":
        definition = image_definition(doc, e)
        if definition is None:
            return
        images = doc.rootdict.get("ACAD_IMAGE_DICT")
        keys = [k for k, v in images.items() if v is definition] if images else []
        reactor = doc.entitydb.get(e.dxf.get("image_def_reactor_handle", "0"))
        ok = (reactor is not None and reactor.dxftype() == "IMAGEDEF_REACTOR" and
              reactor.dxf.image_handle == e.dxf.handle and reactor.dxf.handle in definition.get_reactors())
        print("IMAGE %s def=%s key=%s reactor=%s" %
              (point(e.dxf.insert), definition.dxf.filename, ",".join(keys) or "none", "ok" if ok else "bad"))
    elif e.dxftype() == "MLINE":
        style = doc.entitydb.get(e.dxf.style_handle)
        if style is None or style.dxftype() != "MLINESTYLE":
            print("MLINE %s style=missing" % point(e.dxf.start_location))
            return
        styles = doc.rootdict.get("ACAD_MLINESTYLE")
        entry = styles is not None and styles.get(style.dxf.name) is style
        print("MLINE %s style=%s elements=%d entry=%s" %
              (point(e.dxf.start_location), style.dxf.name, len(style.elements), "ok" if entry else "missing"))


if __name__ == "__main__":
    run(describe)
