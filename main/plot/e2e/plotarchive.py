#!/usr/bin/python3
"""Reads the new plot's exchange archives with struct, apart from the
program's own reader, and prints them one field a line.

plotarchive.py frames FILE   KVTPlot.tmp: the drawing, the device check and
                             extension, each layout and its frames
plotarchive.py layout FILE   KVTPlot-Lyt.tmp: the layout name and frames
plotarchive.py sorted FILE   KVTPlot-Lyts.tmp: the frames

Integers are 32-bit little-endian, doubles 64-bit little-endian; a text is
FF FE FF, its length in UTF-16 units (one byte below 255, else FF and 16
bits below 65534, else FF FF FF and 32 bits), then UTF-16LE. A frame is 12
doubles (four corners x, y, z) and its name. Each text line says which
length form it had ("short" or "long"); a frame line gives the corners as
"x,y,z" with %g. The whole file must be used up.
"""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("the archive ends at %d, %d bytes wanted" % (len(self.data), self.pos + n))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def int(self):
        return struct.unpack("<i", self.take(4))[0]

    def double(self):
        return struct.unpack("<d", self.take(8))[0]

    def text(self):
        if self.take(3) != b"\xff\xfe\xff":
            raise ValueError("no Unicode text tag at %d" % (self.pos - 3))
        length = self.take(1)[0]
        form = "short"
        if length == 0xFF:
            form = "long"
            length = struct.unpack("<H", self.take(2))[0]
            if length == 0xFFFF:
                length = struct.unpack("<I", self.take(4))[0]
        return self.take(2 * length).decode("utf-16-le"), form

    def frames(self):
        count = self.int()
        lines = []
        for _ in range(count):
            values = [self.double() for _ in range(12)]
            corners = " ".join("%g,%g,%g" % tuple(values[i:i + 3]) for i in range(0, 12, 3))
            name, form = self.text()
            lines.append("frame %s name(%s)=%s" % (corners, form, name))
        return ["frames %d" % count] + lines

    def end(self):
        if self.pos != len(self.data):
            raise ValueError("%d bytes after the last field" % (len(self.data) - self.pos))


def main(kind, path):
    with open(path, "rb") as f:
        r = Reader(f.read())
    out = []
    if kind == "frames":
        drawing, _ = r.text()
        out.append("drawing " + drawing)
        check = r.int()
        extension, _ = r.text()
        out.append("device %d extension %s" % (check, extension))
        for _ in range(r.int()):
            name, form = r.text()
            out.append("layout(%s) %s" % (form, name))
            out.extend(r.frames())
    elif kind == "layout":
        name, form = r.text()
        out.append("layout(%s) %s" % (form, name))
        out.extend(r.frames())
    else:
        out.extend(r.frames())
    r.end()
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
