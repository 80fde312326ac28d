#!/usr/bin/env python3
"""Writes render/font_9x15.cpp: the glyphs of printable ASCII (32..126) of the X11 misc-fixed
9x15 font, the font freeglut's GLUT_BITMAP_9_BY_15 is made from, read from its PCF file.

    tools/font/make_font.py [--check] [/usr/share/fonts/X11/misc/9x15.pcf.gz] [render/font_9x15.cpp]

With --check it writes nothing and exits 1 when the file differs from what it would write (77,
the tests' skip code, when the font is not installed). The PCF file comes with Debian's
xfonts-base. Only the standard library is used: the reader
below knows just the tables this needs (accelerators, metrics, bitmaps, encodings).
"""
import gzip
import os
import struct
import sys

PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

PCF_COMPRESSED_METRICS = 0x100
PCF_BYTE_MSB = 1 << 2
PCF_BIT_MSB = 1 << 3

FIRST, LAST = 32, 126
CELL_W, CELL_H = 9, 15


class Table:
    def __init__(self, data, offset):
        self.data = data
        (self.format,) = struct.unpack_from("<I", data, offset)
        self.order = ">" if self.format & PCF_BYTE_MSB else "<"
        self.at = offset + 4

    def read(self, code):
        values = struct.unpack_from(self.order + code, self.data, self.at)
        self.at += struct.calcsize(self.order + code)
        return values if len(values) > 1 else values[0]


def read_tables(data):
    if data[:4] != b"\x01fcp":
        raise SystemExit("not a PCF file")
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, fmt, size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
        tables[kind] = offset
    return tables


def read_metrics(table, compressed):
    if compressed:
        lsb, rsb, width, ascent, descent = (v - 0x80 for v in table.read("5B"))
    else:
        lsb, rsb, width, ascent, descent, _ = table.read("5hH")
    return lsb, rsb, width, ascent, descent


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    source = args[0] if len(args) > 0 else "/usr/share/fonts/X11/misc/9x15.pcf.gz"
    target = args[1] if len(args) > 1 else "render/font_9x15.cpp"
    if check and not os.path.exists(source):
        print(f"{source}: not installed (Debian package xfonts-base)")
        sys.exit(77)
    data = gzip.open(source).read() if source.endswith(".gz") else open(source, "rb").read()
    tables = read_tables(data)

    accel = Table(data, tables.get(PCF_BDF_ACCELERATORS, tables.get(PCF_ACCELERATORS)))
    accel.read("8B")  # flags and padding
    font_ascent, font_descent = accel.read("ii")
    if font_ascent + font_descent != CELL_H:
        raise SystemExit(f"cell height {font_ascent + font_descent}, not {CELL_H}")

    metrics_table = Table(data, tables[PCF_METRICS])
    compressed = bool(metrics_table.format & PCF_COMPRESSED_METRICS)
    count = metrics_table.read("h" if compressed else "i")
    metrics = [read_metrics(metrics_table, compressed) for _ in range(count)]

    bitmaps = Table(data, tables[PCF_BITMAPS])
    if bitmaps.format & PCF_BIT_MSB == 0 or (bitmaps.format >> 4) & 3 != 0:
        raise SystemExit("only most-significant-bit-first bitmaps of byte units are read")
    pad = 1 << (bitmaps.format & 3)
    glyphs = bitmaps.read("i")
    offsets = [bitmaps.read("i") for _ in range(glyphs)]
    bitmaps.read("4i")  # the data's size for each padding
    bitmap_start = bitmaps.at

    enc = Table(data, tables[PCF_BDF_ENCODINGS])
    min2, max2, min1, max1, _default = enc.read("5h")
    indices = [enc.read("H") for _ in range((max2 - min2 + 1) * (max1 - min1 + 1))]

    rows_of = []
    for code in range(FIRST, LAST + 1):
        rows = [0] * CELL_H
        index = indices[code - min2] if min1 == 0 and min2 <= code <= max2 else 0xFFFF
        if index != 0xFFFF:
            lsb, rsb, _width, ascent, descent = metrics[index]
            stride = ((rsb - lsb + 7) // 8 + pad - 1) // pad * pad
            at = bitmap_start + offsets[index]
            for r in range(ascent + descent):
                row = data[at + r * stride : at + (r + 1) * stride]
                cell_row = font_ascent - ascent + r
                for i in range(rsb - lsb):
                    if row[i // 8] & (0x80 >> (i % 8)) and 0 <= cell_row < CELL_H:
                        col = lsb + i
                        if 0 <= col < CELL_W:
                            rows[cell_row] |= 1 << (CELL_W - 1 - col)
        rows_of.append(rows)

    out = [
        "// Printable ASCII of the X11 misc-fixed 9x15 font (public domain), made by",
        "// tools/font/make_font.py from Debian xfonts-base's 9x15.pcf.gz. Do not edit.",
        '#include "render/font_9x15.h"',
        "",
        "// clang-format off",
        "const uint16_t FontGlyphRows[FontGlyphCount][FontCellHeight] = {",
    ]
    for code, rows in zip(range(FIRST, LAST + 1), rows_of):
        shown = {" ": "space", "\\": "backslash"}.get(chr(code), chr(code))
        out.append("    {" + ",".join(f"0x{r:03x}" for r in rows) + "},  // " + shown)
    out += ["};", "// clang-format on", ""]
    text = "\n".join(out)
    if check:
        with open(target) as f:
            same = f.read() == text
        print(f"{target}: {'is what' if same else 'differs from what'} {sys.argv[0]} makes of {source}")
        sys.exit(0 if same else 1)
    with open(target, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
