"""Compares a drawing with its copy written by the database, with ezdxf:
the copy must pass ezdxf's audit, and every entity, table record and layout
of the original must be in the copy under the same handle with the same
properties (attribute values included).

usage: compare.py ORIGINAL COPY [--entities-only] [--expect JSON [--labels FILE]]
  --entities-only  compare only entities and named records (for R12
                   originals, whose copy gains the objects of a newer
                   release under handles of its own)
  --expect JSON    the changes the copy is to have, and nothing else:
                   {"HANDLE": {"field": value, ...}} an entity (an attribute
                   of a block reference too) with those fields changed
                   ("text" is an MTEXT's contents as well; a block
                   reference's attributes follow the changes of theirs), {"HANDLE": null} an entity
                   gone, {"LAYER:NAME": {...}} or null a table record changed
                   or gone (LAYER, STYLE, LTYPE, APPID), {"BLOCK:NAME": null}
                   a block gone with its entities, {"BLOCK:NAME": {}} one whose
                   entities were all replaced (the new ones count as added), {"new": ["LAYER:NAME",
                   ...]} records the copy may add, {"new_entities": N} the
                   number of entities the copy adds (0 unless given)
                   (@FILE: the JSON in that file)
  --labels FILE    JSON of label: handle; "@label" in --expect stands for
                   the handle
Exit status 0 when equal; 1 with the differences on stdout.
"""
import json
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


def same_name_or_value(key, value, other):
    if key in NAME_ATTRIBS and isinstance(value, str) and isinstance(other, str):
        value, other = unescape(value).upper(), unescape(other).upper()
    return same(value, other)


def diff_attribs(label, a, b, out, expected=None):
    da, db = a.dxfattribs(), b.dxfattribs()
    expected = expected or {}
    for key, value in expected.items():
        if key in ("attribs",) or (key == "text" and a.dxftype() == "MTEXT"):
            continue
        other = db.get(key)
        if other is None and key in b.DXFATTRIBS:
            definition = b.DXFATTRIBS.get(key)
            other = None if definition is None else definition.default
        if not same_name_or_value(key, value, other):
            out.append("%s: %s is %r, expected %r" % (label, key, other, value))
    for key, value in da.items():
        if key in SKIP_ATTRIBS or key == "handle" or key in expected:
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


def option(name):
    if name in sys.argv:
        at = sys.argv.index(name)
        if at + 1 < len(sys.argv):
            return sys.argv[at + 1]
    return None


def read_expected():
    """The expected changes with labels put back to handles."""
    text = option("--expect")
    if text is None:
        return None
    if text.startswith("@"):
        with open(text[1:], encoding="utf-8") as f:
            text = f.read()
    expected = json.loads(text)
    labels_file = option("--labels")
    labels = {}
    if labels_file:
        with open(labels_file, encoding="utf-8") as f:
            labels = json.load(f)

    def resolve(key):
        if key.startswith("@"):
            return labels[key[1:]]
        if ":" in key and key.split(":", 1)[1].startswith("@"):
            kind, label = key.split(":", 1)
            return kind + ":" + labels[label[1:]]
        return key

    return {resolve(k): v for k, v in expected.items()}


def main():
    original, copy = sys.argv[1], sys.argv[2]
    entities_only = "--entities-only" in sys.argv
    expected = read_expected()
    a = ezdxf.readfile(original)
    b = ezdxf.readfile(copy)
    out = []
    exp = expected or {}
    seen = set()

    by_handle = {e.dxf.handle: e for e in b.entitydb.values() if e.dxf.hasattr("handle")}

    def check_entity(e):
        h = e.dxf.handle
        other = by_handle.get(h)
        label = "%s %s" % (e.dxftype(), h)
        seen.add(h)
        if h in exp and exp[h] is None:
            if other is not None:
                out.append("%s: still in the copy" % label)
            return
        changes = exp.get(h) or {}
        if other is None:
            out.append("%s: missing in the copy" % label)
            return
        if other.dxftype() != e.dxftype():
            out.append("%s: the copy has a %s" % (label, other.dxftype()))
            return
        diff_attribs(label, e, other, out, changes)
        if e.dxftype() == "INSERT":
            va = {att.dxf.tag: (exp.get(att.dxf.handle) or {}).get("text", att.dxf.text) for att in e.attribs
                  if not (att.dxf.handle in exp and exp[att.dxf.handle] is None)}
            vb = {att.dxf.tag: att.dxf.text for att in other.attribs}
            want = changes.get("attribs")
            if want is not None:
                va = dict(va)
                va.update(want)
            if va != vb:
                out.append("%s: attributes %r, copy has %r" % (label, va, vb))
            for att in e.attribs:
                check_entity(att)
        if e.dxftype() in ("POLYLINE",):
            pa = [tuple(v.dxf.location) for v in e.vertices]
            pb = [tuple(v.dxf.location) for v in other.vertices]
            if pa != pb:
                out.append("%s: vertices differ" % label)
        if e.dxftype() == "LWPOLYLINE":
            if list(e.get_points()) != list(other.get_points()):
                out.append("%s: points differ" % label)
        if e.dxftype() == "MTEXT":
            want = changes.get("text", e.text)
            if unescape(want) != unescape(other.text):
                out.append("%s: contents %r, copy has %r" % (label, want, other.text))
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
    gone_blocks = {k.split(":", 1)[1].upper() for k, v in exp.items() if k.upper().startswith("BLOCK:") and v is None}
    new_blocks = {k.split(":", 1)[1].upper() for k, v in exp.items() if k.upper().startswith("BLOCK:") and v == {}}
    for block in a.blocks:
        if block.name.upper() in gone_blocks:
            if block.name in b.blocks:
                out.append("block %s: still in the copy" % block.name)
            continue
        if block.name.upper() in new_blocks:
            continue
        for e in block:
            if e.dxftype() != "SEQEND":
                check_entity(e)

    # Named records by name.
    exp_records = {k.upper(): v for k, v in exp.items() if ":" in k}
    may_add = {n.upper() for n in exp.get("new", [])}
    for table_a, table_b in [(a.layers, b.layers), (a.styles, b.styles), (a.linetypes, b.linetypes),
                             (a.appids, b.appids)]:
        names_b = {unescape(r.dxf.name).upper(): r for r in table_b}
        names_a = {unescape(r.dxf.name).upper() for r in table_a}
        for rec in table_a:
            name = rec.dxf.name
            key = "%s:%s" % (rec.dxftype(), unescape(name).upper())
            other = names_b.get(unescape(name).upper())
            if key in exp_records and exp_records[key] is None:
                if other is not None:
                    out.append("%s %s: still in the copy" % (rec.dxftype(), name))
                continue
            if other is None:
                out.append("%s %s: missing in the copy" % (rec.dxftype(), name))
                continue
            if not entities_only:
                diff_attribs("%s %s" % (rec.dxftype(), name), rec, other, out, exp_records.get(key))
            else:
                for key in ("color", "linetype", "flags", "font", "bigfont", "width"):
                    if rec.dxf.hasattr(key) and not same(rec.dxf.get(key), other.dxf.get(key)):
                        out.append("%s %s: %s differs" % (rec.dxftype(), name, key))
        if expected is not None:
            for rec in table_b:
                name = unescape(rec.dxf.name).upper()
                key = "%s:%s" % (rec.dxftype(), name)
                if name not in names_a and key not in may_add:
                    out.append("%s %s: added in the copy" % (rec.dxftype(), rec.dxf.name))
                elif key in may_add and key in exp_records:
                    diff_attribs("%s %s" % (rec.dxftype(), rec.dxf.name), rec, rec, out, exp_records[key])

    if expected is not None:
        # (The entities of the original's spaces and blocks: a reader may
        # make objects of its own under handles the copy uses.)
        handles_a = {e.dxf.handle for layout in a.layouts for e in layout}
        handles_a |= {e.dxf.handle for block in a.blocks for e in block}
        added = [e for layout in b.layouts for e in layout if e.dxf.handle not in handles_a]
        added += [e for block in b.blocks for e in block if e.dxf.handle not in handles_a and e.dxftype() != "SEQEND"]
        if len(added) != exp.get("new_entities", 0):
            out.append("%d entities added in the copy, expected %d: %s" %
                       (len(added), exp.get("new_entities", 0), [x.dxftype() for x in added][:10]))
        for h, changes in exp.items():
            if ":" not in h and h not in ("new", "new_entities") and h not in seen:
                out.append("expected change of %s: no such entity in the original" % h)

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
