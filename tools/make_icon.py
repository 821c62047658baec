#!/usr/bin/env python3
"""Draws the programs' icon: a hue and saturation disc (hue around, white in
the middle) in a dark ring, as Windows wants it in one .ico file.

usage: make_icon.py OUT.ico

The result is kept in the tree (app/quarnel.ico); run this again only to
change the picture. Plain Python: every size is drawn on its own, with 8 x 8
samples per pixel, so the small ones stay sharp.
"""
import colorsys
import math
import struct
import sys
import zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
RING = (0x3C, 0x3D, 0x3D)  # the dark grey of the tool window's example code
SAMPLES = 8


def sample(x, y):
    """Colour (r, g, b in 0..1) and coverage of one point of the unit square."""
    dx, dy = x - 0.5, 0.5 - y
    r = math.hypot(dx, dy) / 0.48
    if r > 1.0:
        return None
    if r > 0.84:
        return tuple(c / 255 for c in RING)
    hue = (math.atan2(dy, dx) / (2 * math.pi)) % 1.0
    return colorsys.hsv_to_rgb(hue, min(1.0, r / 0.84), 1.0)


def draw(size):
    """Rows of (b, g, r, a) bytes, top row first, alpha straight (not premultiplied)."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = sample((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits == 0:
                row += b"\0\0\0\0"
                continue
            r, g, b = (round(255 * acc[i] / hits) for i in range(3))
            row += bytes((b, g, r, round(255 * hits / SAMPLES**2)))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(v for p in range(0, len(r), 4) for v in (r[p + 2], r[p + 1], r[p], r[p + 3]))
                   for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(size, rows):
    """A 32-bit icon image: header (double height for the mask), bottom-up pixels, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(reversed(rows))
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x in range(size):
            if row[4 * x + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUT.ico")
    images = []
    for size in SIZES:
        rows = draw(size)
        images.append((size, png(size, rows) if size >= 256 else dib(size, rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
