#!/usr/bin/env python3
"""Checks a screenshot of trubelix (standard library only: zlib + struct).

usage: png_stats.py FILE [--width W --height H]
Prints the size, the luminance variance and the mean colour of the top rows, and exits 1 when the
picture is blank (variance too low), its top is not bluish sky, or its size is not the one expected.
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat = 8, b""
    width = height = color_type = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, color_type = struct.unpack(">IIBB", chunk[:10])
            if depth != 8 or color_type not in (2, 6):
                raise ValueError("only 8-bit RGB/RGBA PNGs are read")
        elif kind == b"IDAT":
            idat += chunk
    bpp = 4 if color_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, off = [], bytearray(stride), 0
    for _ in range(height):
        filt = raw[off]
        line = bytearray(raw[off + 1:off + 1 + stride])
        off += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if filt == 1:
                line[x] = (line[x] + a) & 255
            elif filt == 2:
                line[x] = (line[x] + b) & 255
            elif filt == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def main(argv):
    path = argv[1]
    want_w = int(argv[argv.index("--width") + 1]) if "--width" in argv else None
    want_h = int(argv[argv.index("--height") + 1]) if "--height" in argv else None
    w, h, bpp, rows = read_png(path)
    n = s = sq = 0
    for y in range(0, h, 2):
        r = rows[y]
        for x in range(0, w * bpp, 2 * bpp):
            l = (r[x] + r[x + 1] + r[x + 2]) / 3.0
            n += 1
            s += l
            sq += l * l
    variance = sq / n - (s / n) ** 2
    top = [0.0, 0.0, 0.0]
    band = max(1, h // 40)
    for y in range(band):
        for x in range(0, w * bpp, bpp):
            for k in range(3):
                top[k] += rows[y][x + k]
    top = [v / (band * w) for v in top]
    print(f"{path}: {w}x{h} variance={variance:.1f} top=({top[0]:.0f},{top[1]:.0f},{top[2]:.0f})")
    ok = True
    if want_w and (w, h) != (want_w, want_h):
        print(f"  size is {w}x{h}, expected {want_w}x{want_h}")
        ok = False
    if variance < 100:
        print("  the picture is (nearly) blank")
        ok = False
    if not (top[2] > top[0] + 25 and top[2] > 120):
        print("  the top of the picture is not a blue sky")
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
