"""Prints, for each drawing named (a line with its file name first), what
the entities of its model space keep in extension dictionaries, as an
independent reader finds it:

LINE x,y xdict={KEY=XRECORD(code:value ...) KEY=DICTIONARYVAR(value) KEY={...}}
INSERT name order=<end of each line of the block, in the block's draw order>
  then for each attribute: TAG=value xdict=<as a line's>
POLYLINE x,y xdict=<as a line's> of each vertex, in order
IMAGE x,y def=<file|missing> in=<own|other> (where the definition hangs)

and last "fixes=<n>", the number of faults the reader's audit mends.
"""
from dxf_describe import image_definition, point, run


def describe_dict(doc, dictionary):
    items = []
    for key, value in dictionary.items():
        if isinstance(value, str):
            value = doc.entitydb.get(value)
        kind = value.dxftype() if value is not None else "missing"
        if kind == "XRECORD":
            text = "XRECORD(%s)" % " ".join("%d:%s" % (t.code, t.value) for t in value.tags)
        elif kind == "DICTIONARYVAR":
            text = "DICTIONARYVAR(%s)" % value.dxf.value
        elif kind == "DICTIONARY":
            text = describe_dict(doc, value)
        else:
            text = kind
        items.append("%s=%s" % (key, text))
    return "{%s}" % " ".join(items)


def own_dict(e):
    return e.get_extension_dict().dictionary if e.has_extension_dict else None


def describe_own(doc, e):
    xdict = own_dict(e)
    return describe_dict(doc, xdict) if xdict else "none"


def describe(doc, e):
    xdict = own_dict(e)
    if e.dxftype() == "LINE":
        print("LINE %s xdict=%s" % (point(e.dxf.start), describe_own(doc, e)))
    elif e.dxftype() == "POLYLINE":
        vertices = ["%s xdict=%s" % (point(v.dxf.location), describe_own(doc, v)) for v in e.vertices]
        print("POLYLINE %s" % " ".join(vertices))
    elif e.dxftype() == "INSERT":
        block = doc.blocks.get(e.dxf.name)
        lines = {line.dxf.handle: line for line in block}
        order = sorted(block.get_redraw_order(), key=lambda pair: int(pair[1], 16))
        ends = [point(lines[h].dxf.end) if h in lines else "missing" for h, _ in order]
        attributes = ["%s=%s xdict=%s" % (a.dxf.tag, a.dxf.text, describe_own(doc, a)) for a in e.attribs]
        print(" ".join(["INSERT %s order=%s" % (e.dxf.name, " ".join(ends) or "none")] + attributes))
    elif e.dxftype() == "IMAGE":
        definition = image_definition(doc, e)
        if definition is None:
            return
        own = xdict is not None and any(v is definition or v == definition.dxf.handle for _, v in xdict.items())
        print("IMAGE %s def=%s in=%s" % (point(e.dxf.insert), definition.dxf.filename, "own" if own else "other"))


if __name__ == "__main__":
    run(describe)
