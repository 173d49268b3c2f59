#!/usr/bin/env python3
"""Turns a QR code drawn with Unicode half blocks (light modules drawn, dark ones blank)
back into a grey-scale PGM image, 8 pixels per module, for zbarimg."""
import sys

lines = [l.rstrip("\n") for l in open(sys.argv[1], encoding="utf-8")]
width = max(len(l) for l in lines)
rows = []
for line in lines:
    line = line.ljust(width)
    top = [255 if c in "\u2588\u2580" else 0 for c in line]
    bottom = [255 if c in "\u2588\u2584" else 0 for c in line]
    rows += [top, bottom]
scale = 8
border = 4  # more light margin around it
w = (width + 2 * border) * scale
h = (len(rows) + 2 * border) * scale
with open(sys.argv[2], "wb") as out:
    out.write(b"P5\n%d %d\n255\n" % (w, h))
    blank = bytes([255]) * w
    for _ in range(border * scale):
        out.write(blank)
    for r in rows:
        line = bytes([255] * (border * scale) + [v for v in r for _ in range(scale)] + [255] * (border * scale))
        for _ in range(scale):
            out.write(line)
    for _ in range(border * scale):
        out.write(blank)
