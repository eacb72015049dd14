"""Prints, for each drawing named (a line with its file name first), what
the entities of its model space keep in extension dictionaries, as an
independent reader finds it:

LINE x,y xdict={KEY=XRECORD(code:value ...) KEY=DICTIONARYVAR(value) KEY={...}}
INSERT name order=<end of each line of the block, in the block's draw order>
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


def describe(doc, e):
    xdict = e.get_extension_dict().dictionary if e.has_extension_dict else None
    if e.dxftype() == "LINE":
        print("LINE %s xdict=%s" % (point(e.dxf.start), describe_dict(doc, xdict) if xdict else "none"))
    elif e.dxftype() == "INSERT":
        block = doc.blocks.get(e.dxf.name)
        lines = {line.dxf.handle: line for line in block}
        order = sorted(block.get_redraw_order(), key=lambda pair: int(pair[1], 16))
        ends = [point(lines[h].dxf.end) if h in lines else "missing" for h, _ in order]
        print("INSERT %s order=%s" % (e.dxf.name, " ".join(ends) or "none"))
    elif e.dxftype() == "IMAGE":
        definition = image_definition(doc, e)
        if definition is None:
            return
        own = xdict is not None and any(v is definition or v == definition.dxf.handle for _, v in xdict.items())
        print("IMAGE %s def=%s in=%s" % (point(e.dxf.insert), definition.dxf.filename, "own" if own else "other"))


if __name__ == "__main__":
    run(describe)
