#!/usr/bin/python3
"""Draws the companion programs' icons (run by hand; the PNGs are kept in
the tree): a rounded tile of its colour with one character, in the sizes
the windows use. Names: <program>-<resource id>-<size>.png."""
import os
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
if not os.path.exists(FONT):
    FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"

# (program, id, character, colour, sizes)
ICONS = [
    ("panel", 128, "配", (38, 110, 190), (16, 32, 48, 64, 128)),
    ("panel", 131, "Q", (200, 60, 50), (16, 32)),
    ("panel", 132, "网", (30, 150, 90), (16, 32, 64)),
    ("panel", 133, "控", (90, 80, 180), (16, 32, 48, 64, 128)),
    ("panel", 134, "版", (60, 120, 200), (18, 36)),
    ("panel", 135, "号", (120, 120, 120), (18, 36)),
    ("panel", 136, "径", (200, 140, 30), (18, 36)),
    ("panel", 137, "时", (30, 150, 150), (18, 36)),
    ("panel", 138, "注", (150, 90, 60), (18, 36)),
    ("panel", 139, "软", (38, 110, 190), (18, 36)),
    ("panel", 142, "谢", (210, 100, 40), (16, 32, 64)),
    ("panel", 143, "系", (50, 90, 160), (16, 32, 64)),
    ("panel", 144, "开", (40, 140, 70), (16, 32)),
    ("panel", 145, "升", (20, 130, 170), (16, 32, 64)),
    ("update", 128, "升", (20, 130, 170), (16, 32, 48, 64)),
    ("update", 200, "下", (40, 140, 70), (16, 32, 64)),
]


def tile(char, colour, size):
    scale = 4
    big = size * scale
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((scale, scale, big - scale - 1, big - scale - 1), radius=big // 5, fill=colour + (255,),
                        outline=tuple(max(0, c - 50) for c in colour) + (255,), width=max(scale, big // 24))
    font = ImageFont.truetype(FONT, int(big * 0.62))
    box = d.textbbox((0, 0), char, font=font)
    w, h = box[2] - box[0], box[3] - box[1]
    d.text(((big - w) / 2 - box[0], (big - h) / 2 - box[1]), char, font=font, fill=(255, 255, 255, 255))
    return img.resize((size, size), Image.LANCZOS)


here = os.path.dirname(os.path.abspath(__file__))
# The drawing-editor host's program icon, staged beside its acad.exe.
os.makedirs(os.path.join(here, "stage"), exist_ok=True)
tile("A", (190, 40, 40), 32).save(os.path.join(here, "stage", "acad.png"))
for program, rid, char, colour, sizes in ICONS:
    for size in sizes:
        tile(char, colour, size).save(os.path.join(here, "%s-%d-%d.png" % (program, rid, size)))
