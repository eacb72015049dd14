"""Compares a drawing with its copy written by the database, with ezdxf:
the copy must pass ezdxf's audit, and every entity, table record and layout
of the original must be in the copy under the same handle with the same
properties (attribute values included).

usage: compare.py ORIGINAL COPY [--entities-only]
  --entities-only  compare only entities and named records (for R12
                   originals, whose copy gains the objects of a newer
                   release under handles of its own)
Exit status 0 when equal; 1 with the differences on stdout.
"""
import math
import re
import sys

import ezdxf

NAME_ATTRIBS = {"layer", "linetype", "style", "dimstyle", "name", "text_style"}
SKIP_ATTRIBS = {"owner"}


ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")


def unescape(text):
    """\\U+XXXX escapes as the characters they stand for."""
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text)


def same(a, b):
    if hasattr(a, "isclose"):
        return b is not None and a.isclose(b, abs_tol=1e-9)
    if isinstance(a, float):
        return isinstance(b, (float, int)) and math.isclose(a, b, rel_tol=1e-12, abs_tol=1e-9)
    if isinstance(a, str) and isinstance(b, str):
        return unescape(a) == unescape(b)
    return a == b


def diff_attribs(label, a, b, out, names_case_insensitive=True):
    da, db = a.dxfattribs(), b.dxfattribs()
    for key, value in da.items():
        if key in SKIP_ATTRIBS or key == "handle":
            continue
        other = db.get(key)
        if other is None:
            # A value left out of the copy because it is the default.
            definition = a.DXFATTRIBS.get(key)
            default = None if definition is None else definition.default
            if isinstance(default, str) and isinstance(value, str):
                default, value_cmp = default.upper(), value.upper()
            else:
                value_cmp = value
            if default is not None and same(value_cmp, default):
                continue
        if key.endswith("_handle") and isinstance(value, str) and isinstance(other, str):
            # Handles of objects the original file did not hold are made up
            # by each reader: the kinds must agree.
            ra, rb = a.doc.entitydb.get(value), b.doc.entitydb.get(other)
            if (ra is None) == (rb is None) and (ra is None or ra.dxftype() == rb.dxftype()):
                continue
        if key in NAME_ATTRIBS and isinstance(value, str) and isinstance(other, str):
            value, other = unescape(value).upper(), unescape(other).upper()
        if not same(value, other):
            out.append("%s: %s is %r, copy has %r" % (label, key, value, other))


def main():
    original, copy = sys.argv[1], sys.argv[2]
    entities_only = "--entities-only" in sys.argv
    a = ezdxf.readfile(original)
    b = ezdxf.readfile(copy)
    out = []

    by_handle = {e.dxf.handle: e for e in b.entitydb.values() if e.dxf.hasattr("handle")}

    def check_entity(e):
        h = e.dxf.handle
        other = by_handle.get(h)
        label = "%s %s" % (e.dxftype(), h)
        if other is None:
            out.append("%s: missing in the copy" % label)
            return
        if other.dxftype() != e.dxftype():
            out.append("%s: the copy has a %s" % (label, other.dxftype()))
            return
        diff_attribs(label, e, other, out)
        if e.dxftype() == "INSERT":
            va = {att.dxf.tag: att.dxf.text for att in e.attribs}
            vb = {att.dxf.tag: att.dxf.text for att in other.attribs}
            if va != vb:
                out.append("%s: attributes %r, copy has %r" % (label, va, vb))
        if e.dxftype() in ("POLYLINE",):
            pa = [tuple(v.dxf.location) for v in e.vertices]
            pb = [tuple(v.dxf.location) for v in other.vertices]
            if pa != pb:
                out.append("%s: vertices differ" % label)
        if e.dxftype() == "LWPOLYLINE":
            if list(e.get_points()) != list(other.get_points()):
                out.append("%s: points differ" % label)
        if e.dxftype() == "MTEXT" and unescape(e.text) != unescape(other.text):
            out.append("%s: contents %r, copy has %r" % (label, e.text, other.text))
        if e.xdata is not None:
            for app in e.xdata.data:
                if not other.has_xdata(app) or list(e.get_xdata(app)) != list(other.get_xdata(app)):
                    out.append("%s: extended data of %s differs" % (label, app))
        if e.has_extension_dict and not entities_only:
            if not other.has_extension_dict:
                out.append("%s: extension dictionary lost" % label)

    for layout in a.layouts:
        for e in layout:
            if e.dxftype() != "SEQEND":
                check_entity(e)
    for block in a.blocks:
        for e in block:
            if e.dxftype() != "SEQEND":
                check_entity(e)

    # Named records by name.
    for table_a, table_b in [(a.layers, b.layers), (a.styles, b.styles), (a.linetypes, b.linetypes),
                             (a.appids, b.appids)]:
        names_b = {unescape(r.dxf.name).upper(): r for r in table_b}
        for rec in table_a:
            name = rec.dxf.name
            other = names_b.get(unescape(name).upper())
            if other is None:
                out.append("%s %s: missing in the copy" % (rec.dxftype(), name))
                continue
            if not entities_only:
                diff_attribs("%s %s" % (rec.dxftype(), name), rec, other, out)
            else:
                for key in ("color", "linetype", "flags", "font", "bigfont", "width"):
                    if rec.dxf.hasattr(key) and not same(rec.dxf.get(key), other.dxf.get(key)):
                        out.append("%s %s: %s differs" % (rec.dxftype(), name, key))

    # Layouts with their plot settings (a file without LAYOUT objects gets
    # layouts made up by each reader).
    with open(original, "rb") as raw:
        layouts_in_file = b"LAYOUT" in raw.read()
    names_b = set(b.layouts.names())
    for name in a.layouts.names():
        if name not in names_b:
            out.append("layout %s: missing in the copy" % name)
            continue
        la, lb = a.layouts.get(name), b.layouts.get(name)
        for key in ("taborder", "page_setup_name", "plot_configuration_file", "paper_size", "paper_width",
                    "paper_height", "left_margin", "bottom_margin", "right_margin", "top_margin",
                    "plot_paper_units", "plot_rotation", "plot_type", "standard_scale_type"):
            if la.dxf_layout.dxf.hasattr(key) and not same(la.dxf_layout.dxf.get(key), lb.dxf_layout.dxf.get(key)):
                out.append("layout %s: %s %r, copy has %r" % (name, key, la.dxf_layout.dxf.get(key),
                                                              lb.dxf_layout.dxf.get(key)))
        if not entities_only and layouts_in_file and la.dxf_layout.dxf.handle != lb.dxf_layout.dxf.handle:
            out.append("layout %s: handle %s, copy has %s" % (name, la.dxf_layout.dxf.handle,
                                                              lb.dxf_layout.dxf.handle))

    if not entities_only:
        for g in a.groups:
            name = g[0]
            if name not in [n for n, _ in b.groups]:
                out.append("group %s: missing in the copy" % name)
        seed_a = int(a.header.get("$HANDSEED", "0"), 16)
        seed_b = int(b.header.get("$HANDSEED", "0"), 16)
        if seed_b < seed_a:
            out.append("$HANDSEED went down: %X < %X" % (seed_b, seed_a))
        for var in ("$INSBASE", "$EXTMIN", "$EXTMAX", "$LIMMIN", "$LIMMAX", "$CLAYER", "$LUPREC", "$DWGCODEPAGE"):
            if var in a.header and not same(a.header[var], b.header.get(var)):
                out.append("header %s: %r, copy has %r" % (var, a.header[var], b.header.get(var)))

    # The audit goes last: it repairs what it finds in the loaded copy.
    for err in b.audit().errors:
        out.append("audit: %s" % (err.message,))

    for line in out[:60]:
        print(line)
    if len(out) > 60:
        print("… %d more" % (len(out) - 60))
    sys.exit(1 if out else 0)


if __name__ == "__main__":
    main()
