#!/usr/bin/env python3
"""Draws Flashwell's Windows icon: a blue rounded tile with a white arrow pointing down
onto a chip. Writes one .ico holding 48, 32 and 16 pixels at 8 bits per pixel and 256, 48,
32 and 16 pixels at 32 bits per pixel (the 256-pixel image as PNG).
Usage: make-flashwell-icon.py OUT.ico"""
import struct
import sys
import zlib

BLUE = (23, 92, 186)
DARK = (12, 52, 110)
WHITE = (255, 255, 255)
GOLD = (240, 180, 40)


def inside(x, y):
    """Colour at (x, y) of the unit square, or None outside the tile."""
    r = 0.18
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return None
    # chip at the bottom
    if 0.22 <= x <= 0.78 and 0.72 <= y <= 0.84:
        return GOLD
    # arrow: shaft and head
    if 0.42 <= x <= 0.58 and 0.16 <= y <= 0.44:
        return WHITE
    if 0.40 <= y <= 0.66 and abs(x - 0.5) <= (0.66 - y) * 0.95:
        return WHITE
    if y > 0.9 or x > 0.93:
        return DARK
    return BLUE


def render(size, samples=4):
    """RGBA rows, top first, with supersampled edges."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = inside((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits:
                row.append((acc[0] // hits, acc[1] // hits, acc[2] // hits, 255 * hits // (samples * samples)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def mask_rows(rows):
    size = len(rows)
    stride = ((size + 31) // 32) * 4
    out = b""
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def bmp32(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    return header + pixels + mask_rows(rows)


def bmp8(rows):
    size = len(rows)
    palette = [(0, 0, 0)]
    index = {}
    data = bytearray()
    for row in reversed(rows):
        for (r, g, b, a) in row:
            if a < 128:
                data.append(0)
                continue
            key = (r & 0xF0, g & 0xF0, b & 0xF0)
            if key not in index:
                index[key] = len(palette)
                palette.append((r, g, b))
            data.append(index[key])
        data += b"\0" * ((-size) % 4)
    assert len(palette) <= 256
    pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette) + b"\0" * 4 * (256 - len(palette))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    return header + pal + bytes(data) + mask_rows(rows)


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(path):
    images = []
    for size in (48, 32, 16):
        images.append((size, 8, bmp8(render(size))))
    for size in (256, 48, 32, 16):
        rows = render(size)
        images.append((size, 32, png(rows) if size == 256 else bmp32(rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        dim = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, _, data in images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
