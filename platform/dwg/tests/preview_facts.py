"""preview_facts.py DWGDUMP FILE: what the preview of a DWG file shows, as
python3-pil decodes it: "<BMP|PNG> <width> <height> <pixels not of the
ground> <colours>", the ground being the colour most pixels have. Exit status 1 when
the file has no preview or its picture does not decode."""
import io
import struct
import subprocess
import sys

from PIL import Image

START = bytes.fromhex("1f256d07d43628289d57ca3f9d44102b")
END = bytes.fromhex("e0da92f82bc9d7d762a835c062bbefd4")


def fail(why):
    print(why)
    sys.exit(1)


def main():
    dwgdump, path = sys.argv[1], sys.argv[2]
    run = subprocess.run([dwgdump, "--section", "AcDb:Preview", path], capture_output=True)
    section = run.stdout
    if run.returncode != 0 or not section.startswith(START):
        fail("no preview")
    size, count = struct.unpack_from("<IB", section, 16)
    if section[20 + size:20 + size + 16] != END:
        fail("the preview's end sentinel is not where its size puts it")
    records = [struct.unpack_from("<BII", section, 21 + 9 * i) for i in range(count)]
    # The records name file addresses; the first image follows them.
    base = records[0][1] - (21 + 9 * count)
    for code, start, length in records:
        data = section[start - base:start - base + length]
        if code == 2:
            # A DIB: the file header a BMP file puts before it, then PIL reads it.
            header_bytes, = struct.unpack_from("<I", data, 0)
            colours, = struct.unpack_from("<I", data, 32)
            offset = 14 + header_bytes + 4 * colours
            image = Image.open(io.BytesIO(b"BM" + struct.pack("<IHHI", 14 + len(data), 0, 0, offset) + data))
            kind = "BMP"
        elif code == 6:
            image = Image.open(io.BytesIO(data))
            kind = "PNG"
        else:
            continue
        image = image.convert("RGB")
        counts = sorted(image.getcolors(image.width * image.height), reverse=True)
        print(kind, image.width, image.height, image.width * image.height - counts[0][0], len(counts))
        return
    fail("the preview holds no picture")


main()
