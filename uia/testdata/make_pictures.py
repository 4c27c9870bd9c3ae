#!/usr/bin/env python3
"""Picture files for the picture readers of uia_core_tests, with the pixels each should read to.

Usage: make_pictures.py <folder> <convert>
ImageMagick's convert makes 24- and 32-bit TGA images (rows top to bottom and bottom to top) and
24- and 32-bit BMP images (bmp3, with -define bmp3:alpha=true for 32 bits) from a pattern of known
pixels; the expected pixels are what convert reports for each file (rgba: dump). The struct writer
below makes what convert does not: 16-bit TGA images and a top-down (negative height) BMP, with the
pixels the readers must give. pictures.txt lists one image a line: file, expected .rgba file (R, G,
B, A bytes per pixel, top row first, as convert shows the image: -auto-orient), width, height.
"""
import os
import struct
import subprocess
import sys

WIDTH, HEIGHT = 7, 4  # 24-bit BMP rows of 21 bytes: 3 padding bytes


def pixel(x, y):
    """(r, g, b, a): every channel differs between pixels; alpha runs from 255 down to 0."""
    i = y * WIDTH + x
    return ((37 * x + 11 * y) & 0xFF, (255 - 45 * y - 3 * x) & 0xFF, (13 * x * y + 5) & 0xFF,
            255 if i == 0 else (0 if i == WIDTH * HEIGHT - 1 else (255 - 9 * i) & 0xFF))


def tga_header(width, height, depth, descriptor):
    return struct.pack("<BBBhhBhhhhBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, depth, descriptor)


def main():
    folder, convert = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    path = lambda name: os.path.join(folder, name)
    pixels = [pixel(x, y) for y in range(HEIGHT) for x in range(WIDTH)]
    with open(path("pattern.pam"), "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (WIDTH, HEIGHT))
        f.write(bytes(c for p in pixels for c in p))
    made = [
        ("tga32_top.tga", ["-orient", "TopLeft", "-compress", "none", "-depth", "8", "TGA:"], 32, 0x20),
        ("tga32_bottom.tga", ["-flip", "-orient", "BottomLeft", "-compress", "none", "-depth", "8", "TGA:"], 32, 0),
        ("tga24_top.tga", ["-alpha", "off", "-orient", "TopLeft", "-compress", "none", "-depth", "8", "TGA:"], 24, 0x20),
        ("tga24_bottom.tga", ["-alpha", "off", "-flip", "-orient", "BottomLeft", "-compress", "none", "-depth", "8",
                              "TGA:"], 24, 0),
        ("bmp24.bmp", ["-alpha", "off", "-type", "TrueColor", "bmp3:"], 24, None),
        ("bmp32.bmp", ["-define", "bmp3:alpha=true", "bmp3:"], 32, None),
    ]
    lines = []
    for name, args, depth, descriptor in made:
        subprocess.run([convert, path("pattern.pam")] + args[:-1] + [args[-1] + path(name)], check=True)
        with open(path(name), "rb") as f:
            header = f.read(30)
        # The kinds of file the tests mean: uncompressed, this depth, this row order.
        if descriptor is not None:
            ok = header[0] == 0 and header[1] == 0 and header[2] == 2 and header[16] == depth and \
                (header[17] & 0x20) == descriptor
        else:
            ok = header[:2] == b"BM" and struct.unpack_from("<I", header, 14)[0] == 40 and \
                struct.unpack_from("<H", header, 28)[0] == depth and struct.unpack_from("<i", header, 22)[0] > 0
        if not ok:
            sys.exit("%s: convert made another kind of file: %s" % (name, header.hex()))
        dump = subprocess.run([convert, path(name), "-auto-orient", "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
        if len(dump) != WIDTH * HEIGHT * 4:
            sys.exit("%s: convert reported %d bytes" % (name, len(dump)))
        with open(path(name + ".rgba"), "wb") as f:
            f.write(dump)
        lines.append("%s %s.rgba %d %d" % (name, name, WIDTH, HEIGHT))

    # 16-bit TGA: 0x7FFF is grey 248, 0 transparent black, the top bit is ignored; bottom-up and
    # top-down.
    values = [0x7FFF, 0x0000, 0x8000, 0x001F, 0x03E0, 0x7C00, 0xFFFF, 0x4210]

    def rgba16(v):
        if v == 0:
            return (0, 0, 0, 0)
        return (((v >> 10) & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, (v & 0x1F) << 3, 255)

    for name, descriptor in (("tga16_top.tga", 0x20), ("tga16_bottom.tga", 0)):
        rows = [values[0:4], values[4:8]]
        stored = rows if descriptor else rows[::-1]
        with open(path(name), "wb") as f:
            f.write(tga_header(4, 2, 16, descriptor))
            for row in stored:
                f.write(struct.pack("<4H", *row))
        with open(path(name + ".rgba"), "wb") as f:
            f.write(bytes(c for row in rows for v in row for c in rgba16(v)))
        lines.append("%s %s.rgba 4 2" % (name, name))

    # A top-down 24-bit BMP: height -2, rows of 3 pixels and 3 padding bytes, top row first.
    rows = [[(1, 2, 3), (4, 5, 6), (7, 8, 9)], [(10, 11, 12), (13, 14, 15), (16, 17, 18)]]
    data = b"".join(bytes(c for r, g, b in row for c in (b, g, r)) + b"\0\0\0" for row in rows)
    with open(path("bmp24_topdown.bmp"), "wb") as f:
        f.write(b"BM" + struct.pack("<IhhI", 54 + len(data), 0, 0, 54))
        f.write(struct.pack("<iiihhiiiiii", 40, 3, -2, 1, 24, 0, len(data), 2835, 2835, 0, 0))
        f.write(data)
    with open(path("bmp24_topdown.bmp.rgba"), "wb") as f:
        f.write(bytes(c for row in rows for p in row for c in p + (255,)))
    lines.append("bmp24_topdown.bmp bmp24_topdown.bmp.rgba 3 2")

    with open(path("pictures.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
