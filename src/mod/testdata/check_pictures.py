#!/usr/bin/env python3
"""Checks the TGA images that mod_tests wrote from picture records with ImageMagick.

Usage: check_pictures.py <folder> <identify> <convert>
Each <name>.tga has a <name>.argb beside it (int32 width, int32 height, then the pixels as
little-endian 0xAARRGGBB words, top row first). identify must see a TGA of that size with 8-bit
red, green, blue and alpha channels (32 bits per pixel), and convert must give those pixels.
"""
import glob
import os
import struct
import subprocess
import sys


def main():
    folder, identify, convert = sys.argv[1], sys.argv[2], sys.argv[3]
    images = sorted(glob.glob(os.path.join(folder, "*.tga")))
    if not images:
        sys.exit("no pictures in %s: mod_tests wrote none" % folder)
    failures = []
    for tga in images:
        with open(os.path.splitext(tga)[0] + ".argb", "rb") as f:
            data = f.read()
        width, height = struct.unpack_from("<ii", data)
        words = struct.unpack_from("<%dI" % (width * height), data, 8)
        seen = subprocess.run([identify, "-format", "%m %w %h %z %[channels]", tga], check=True,
                              capture_output=True, text=True).stdout.split()
        if seen != ["TGA", str(width), str(height), "8", "srgba"]:
            failures.append("%s: identify says %s" % (tga, " ".join(seen)))
            continue
        raw = subprocess.run([convert, tga, "-auto-orient", "-depth", "8", "RGBA:-"], check=True,
                             capture_output=True).stdout
        expected = b"".join(bytes(((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF, w >> 24)) for w in words)
        if raw != expected:
            failures.append("%s: pixels differ: %s != %s" % (tga, raw.hex(), expected.hex()))
        print("%s: %d x %d, 32-bit with alpha, pixels as written" % (os.path.basename(tga), width, height))
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
