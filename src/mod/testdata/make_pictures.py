#!/usr/bin/env python3
"""TGA images made by ImageMagick from known pixels, for the panel-picture tests of mod_tests.

Usage: make_pictures.py <folder> <convert>
Writes pattern.pam (5 x 3 pixels, every alpha from opaque to transparent), pattern.argb (int32
width, int32 height, then the pixels as little-endian 0xAARRGGBB words, top row first), and the
uncompressed 32-bit TGA images topdown.tga (rows top to bottom) and bottomup.tga (rows bottom to
top) that convert makes from pattern.pam.
"""
import os
import struct
import subprocess
import sys

WIDTH, HEIGHT = 5, 3


def pixel(x, y):
    """(r, g, b, a) of a pixel: every channel differs between pixels."""
    return ((40 * x + 7 * y) & 0xFF, (255 - 50 * y - x) & 0xFF, (13 * x * y + 1) & 0xFF, (255 - 17 * (y * WIDTH + x)) & 0xFF)


def main():
    folder, convert = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    pixels = [pixel(x, y) for y in range(HEIGHT) for x in range(WIDTH)]
    pam = os.path.join(folder, "pattern.pam")
    with open(pam, "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (WIDTH, HEIGHT))
        f.write(bytes(c for p in pixels for c in p))
    with open(os.path.join(folder, "pattern.argb"), "wb") as f:
        f.write(struct.pack("<ii", WIDTH, HEIGHT))
        for r, g, b, a in pixels:
            f.write(struct.pack("<I", a << 24 | r << 16 | g << 8 | b))
    subprocess.run([convert, pam, "-orient", "TopLeft", "-compress", "none", "-depth", "8",
                    "TGA:" + os.path.join(folder, "topdown.tga")], check=True)
    subprocess.run([convert, pam, "-flip", "-orient", "BottomLeft", "-compress", "none", "-depth", "8",
                    "TGA:" + os.path.join(folder, "bottomup.tga")], check=True)
    for name, descriptor in (("topdown.tga", 0x20), ("bottomup.tga", 0)):
        with open(os.path.join(folder, name), "rb") as f:
            header = f.read(18)
        # The cases the tests mean: no image id, no colour map, uncompressed, 32 bits, the row order.
        if header[0] != 0 or header[1] != 0 or header[2] != 2 or header[16] != 32 or (header[17] & 0x20) != descriptor:
            sys.exit("%s: convert made another kind of TGA: %s" % (name, header.hex()))


if __name__ == "__main__":
    main()
