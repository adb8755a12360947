#!/usr/bin/python3
"""Draws the nine pieces of the dialog tab strip (VQTAB<state>_<piece>.png).

Each piece is 24 rows high: LEFT and RIGHT 7 columns, CENTER 10 (stretched by the strip).
Row 0 and the outer column carry the outline, row 1 and the inner edge column a light
highlight, rows 2..7 and 8..22 two gradient bands, row 23 the bottom edge. The two top
corners are rounded over three pixels; what lies outside them has the strip colour
$00FEDBBF, which the strip draws as transparent (the key of the top-left pixel).

Run from this folder: ./make_tab_pieces.py  (writes the PNG files beside it).
"""
import struct
import zlib


def rgb(bgr):
    """$00BBGGRR colour number -> (r, g, b)."""
    return (bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF)


KEY = rgb(0xFEDBBF)
STATES = {
    # outline, highlight, upper band from/to, lower band from/to, bottom row
    "ACTIV": (0x7C5E4B, 0xCFF9FF, 0x80C7FD, 0x6FC1FE, 0x4AACFE, 0x7ED5FD, 0x61B5FE),
    "MOVE": (0x269FEF, 0xCFF9FF, 0xC5F6FF, 0x93E7FF, 0x49D6FF, 0x7EE1FF, 0x7C5E4B),
    "NORM": (0xD99D6F, 0xFAEBDF, 0xFAE8D6, 0xF6DBC3, 0xF4D1B3, 0xF8E0CC, 0x7C5E4B),
}
HEIGHT = 24


def mix(a, b, i, n):
    return tuple(a[c] + (b[c] - a[c]) * i // max(n - 1, 1) for c in range(3))


def band_colour(colours, y):
    _, _, u0, u1, l0, l1, bottom = colours
    if y <= 7:
        return mix(rgb(u0), rgb(u1), y - 2, 6)
    if y <= 22:
        return mix(rgb(l0), rgb(l1), y - 8, 15)
    return rgb(bottom)


def piece(colours, kind):
    outline, highlight = rgb(colours[0]), rgb(colours[1])
    width = 10 if kind == "CENTER" else 7
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(width):
            # distance from the outer edge (LEFT: column 0, RIGHT: last column)
            edge = x if kind == "LEFT" else width - 1 - x if kind == "RIGHT" else None
            c = band_colour(colours, y)
            if y == HEIGHT - 1:
                c = rgb(colours[6])
            elif y == 0:
                c = outline
            elif y == 1:
                c = highlight
            if edge is not None and y < HEIGHT - 1:
                if edge == 0 and y > 0:
                    c = outline
                elif edge == 1 and y > 0:
                    c = highlight
                # rounded corner: three pixels cut away, the outline runs diagonally
                if edge + y < 2:
                    c = KEY
                elif edge + y == 2:
                    c = outline
            row.append(c)
        rows.append(row)
    return width, rows


def write_png(path, width, rows):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    for state, colours in STATES.items():
        for kind in ("LEFT", "CENTER", "RIGHT"):
            width, rows = piece(colours, kind)
            write_png(f"VQTAB{state}_{kind}.png", width, rows)
