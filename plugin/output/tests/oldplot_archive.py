#!/usr/bin/python3
"""Reads the older form of KVTPlot.tmp with struct, independently of the
program's own archive code, and prints one line per layout,
"layout <number> <page count>", each followed by one line per page,
"<x1> <y1> <x2> <y2> <plot file>" (numbers with four decimals). Exit status
1 when the file ends early or has bytes after its end."""
import struct
import sys


def read(data):
    pos = 0

    def take(fmt):
        nonlocal pos
        size = struct.calcsize(fmt)
        if pos + size > len(data):
            raise ValueError("cut short at %d" % pos)
        values = struct.unpack_from(fmt, data, pos)
        pos += size
        return values

    def text():
        marker = take("<3B")
        if marker != (0xFF, 0xFE, 0xFF):
            raise ValueError("no Unicode string marker at %d" % (pos - 3))
        (length,) = take("<B")
        if length == 0xFF:
            (length,) = take("<H")
            if length == 0xFFFF:
                (length,) = take("<I")
        raw = bytes(take("<%ds" % (2 * length))[0])
        return raw.decode("utf-16-le")

    layouts = []
    (count,) = take("<i")
    for _ in range(count):
        number, pages = take("<ii")
        items = []
        for _ in range(pages):
            x1, y1, x2, y2 = take("<4d")
            items.append([x1, y1, x2, y2, text()])
        layouts.append({"layout": number, "pages": items})
    if pos != len(data):
        raise ValueError("%d bytes after the end" % (len(data) - pos))
    return layouts


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        for layout in read(data):
            print("layout %d %d" % (layout["layout"], len(layout["pages"])))
            for x1, y1, x2, y2, name in layout["pages"]:
                print("%.4f %.4f %.4f %.4f %s" % (x1, y1, x2, y2, name))
    except ValueError as e:
        print(e, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main(sys.argv[1])
