#!/usr/bin/python3
"""Draws the program icon (icon 135) at every size the windows use and
writes program16.png … program128.png beside this script. Each size is drawn
on its own pixel grid, so that small icons stay sharp. Run by hand when the
artwork changes (needs python3-pil); the PNGs are part of the sources."""
import os
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))


def draw(size):
    s = size / 32.0
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # A blue rounded square.
    d.rounded_rectangle([0, 0, size - 1, size - 1], radius=max(2, round(5 * s)), fill=(30, 90, 168, 255),
                        outline=(18, 58, 112, 255), width=max(1, round(s)))
    # Three drawing sheets stacked: a batch of drawings.
    for i, shade in enumerate([(160, 190, 225), (205, 222, 242), (255, 255, 255)]):
        x0 = round((6 + 3 * i) * s)
        y0 = round((5 + 3 * i) * s)
        x1 = round((20 + 3 * i) * s)
        y1 = round((22 + 3 * i) * s)
        d.rectangle([x0, y0, x1, y1], fill=shade + (255,), outline=(18, 58, 112, 255), width=max(1, round(s * 0.8)))
    # The front sheet's frame and title block, as a drawing has them.
    fx0, fy0, fx1, fy1 = round(13.5 * s), round(12.5 * s), round(24.5 * s), round(26.5 * s)
    d.rectangle([fx0, fy0, fx1, fy1], outline=(30, 90, 168, 255), width=max(1, round(s * 0.7)))
    d.rectangle([round(18.5 * s), round(22.5 * s), fx1, fy1], fill=(214, 48, 49, 255))
    # A few lines of drawing on it.
    for k in range(2):
        y = round((15.5 + 3 * k) * s)
        d.line([round(15.5 * s), y, round(22.5 * s), y], fill=(90, 90, 90, 255), width=max(1, round(s * 0.7)))
    return img


for size in (16, 24, 32, 48, 64, 128):
    draw(size).save(os.path.join(HERE, "program%d.png" % size))
