#!/usr/bin/env python3
"""Picture fonts of the program, made from the DejaVu faces (fonts-dejavu-core).

Writes into the output folder, one file per resource, named "<type>_<id>.bin":
  PICTURE_<id>.bin  the glyph strip: an uncompressed 32-bit TGA whose top row holds one marker pixel
                    at the left edge of each of the 256 glyphs (character codes as Latin-1), the
                    glyphs below it in the font's colour with the coverage as alpha;
  FNT_<id>.bin      the 40-byte font record naming the strip;
  PM_1.bin          the picture index: every strip, transparent, one frame;
  FM_1.bin          the font index: every font;
with the program's drawn pictures of make_pictures.py (PICTURE_<id>.bin, in the picture index too),
and kgl_resources.rc, the resource script that embeds them all in the Windows build, with the
further resources made beside them in the folder that the arguments after the folder name as
"<id> <type>" pairs (the compiled forms, "FRM_<id>.bin").
"""

import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_pictures  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu"

# font id, face file, pixel size, colour (r, g, b). The strip of font n is picture 1100 + n, apart
# from the drawn pictures' ids.
FONTS = [
    (1, "DejaVuSans.ttf", 11, (0, 0, 0)),
    (2, "DejaVuSans-Bold.ttf", 11, (0, 0, 0)),
    (3, "DejaVuSans.ttf", 9, (0, 0, 0)),
    (4, "DejaVuSansMono.ttf", 11, (0, 0, 0)),
    (5, "DejaVuSans.ttf", 11, (255, 255, 255)),
    (6, "DejaVuSans-Bold.ttf", 13, (0, 0, 0)),
    # The drawn popup menus (the program's default for them): light text on their dark blue.
    (14, "DejaVuSans.ttf", 11, (255, 255, 255)),
    # The panel fonts: labels on the panel (10 and 11 black, 8 and 9 of a selected control in dark
    # red), values in their dark boxes (12 and 13, light yellow), macro boxes (15, 19, 21), port
    # views (18) and the one no view draws with (17).
    (8, "DejaVuSans.ttf", 8, (176, 32, 0)),
    (9, "DejaVuSans-Bold.ttf", 10, (176, 32, 0)),
    (10, "DejaVuSans.ttf", 8, (0, 0, 0)),
    (11, "DejaVuSans.ttf", 10, (0, 0, 0)),
    (12, "DejaVuSansMono.ttf", 7, (255, 213, 53)),
    (13, "DejaVuSansMono.ttf", 9, (255, 213, 53)),
    (15, "DejaVuSans-Bold.ttf", 11, (0, 0, 0)),
    (17, "DejaVuSans.ttf", 10, (0, 0, 0)),
    (18, "DejaVuSans.ttf", 8, (0, 0, 0)),
    (19, "DejaVuSans.ttf", 9, (0, 0, 0)),
    (21, "DejaVuSans-Bold.ttf", 9, (0, 0, 0)),
]
STRIP_BASE = 1100
MARKER = (255, 0, 0, 255)


def printable(code):
    return 32 <= code < 127 or code >= 160


def glyph_strip(face, size, colour):
    font = ImageFont.truetype(os.path.join(DEJAVU, face), size)
    ascent, descent = font.getmetrics()
    height = ascent + descent
    cells = []
    for code in range(256):
        if printable(code):
            ch = bytes([code]).decode("latin-1")
            width = max(1, int(round(font.getlength(ch))))
            cell = Image.new("L", (width, height), 0)
            ImageDraw.Draw(cell).text((0, 0), ch, font=font, fill=255, anchor="la")
        else:
            cell = Image.new("L", (1, height), 0)
        cells.append(cell)
    total = sum(c.width for c in cells)
    strip = Image.new("RGBA", (total, height + 1), (0, 0, 0, 0))
    x = 0
    for cell in cells:
        strip.putpixel((x, 0), MARKER)
        coloured = Image.new("RGBA", cell.size, colour + (0,))
        coloured.putalpha(cell)
        strip.paste(coloured, (x, 1))
        x += cell.width
    return strip


def tga(image):
    width, height = image.size
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b, a = image.getpixel((x, y))
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    return header + b"".join(rows)


def font_record(strip_id):
    # version, kind 0, glyph strip, no highlight strip, no cursor picture, both colours white.
    return struct.pack("<10i", 1, 0, 1, strip_id, 1, 0, 1, 0, -1, -1)


def picture_properties(transparent=True, frames=1, borders=None):
    # version 1, transparent or opaque, frame layout 1 (frames one above the other), the frames, and
    # no borders, or the borders (top, bottom, left, right) kept on all sides when it stretches.
    flags = 3 if borders else 0
    top, bottom, left, right = borders if borders else (0, 0, 0, 0)
    return struct.pack("<iBiiiIIII", 1, 1 if transparent else 0, 1, frames, flags, top, bottom, left, right)


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    resources = []
    drawn = make_pictures.pictures()
    pm = [struct.pack("<iI", 3, len(FONTS) + len(drawn))]
    fm = [struct.pack("<iI", 3, len(FONTS))]
    for font_id, face, size, colour in FONTS:
        strip_id = STRIP_BASE + font_id
        resources.append((strip_id, "PICTURE", write(folder, "PICTURE_%d.bin" % strip_id,
                                                       tga(glyph_strip(face, size, colour)))))
        resources.append((font_id, "FNT", write(folder, "FNT_%d.bin" % font_id, font_record(strip_id))))
        pm.append(struct.pack("<i", strip_id) + picture_properties())
        fm.append(struct.pack("<ii", font_id, 0))
    for picture_id, image, transparent, frames, *borders in drawn:
        resources.append((picture_id, "PICTURE", write(folder, "PICTURE_%d.bin" % picture_id, tga(image))))
        pm.append(struct.pack("<i", picture_id) + picture_properties(transparent, frames, *borders))
    for picture_id, image in make_pictures.structure_pictures():
        resources.append((picture_id, "TGAX", write(folder, "TGAX_%d.bin" % picture_id, tga(image))))
    resources.append((1, "PM", write(folder, "PM_1.bin", b"".join(pm))))
    resources.append((1, "FM", write(folder, "FM_1.bin", b"".join(fm))))
    extra = sys.argv[2:]
    for i in range(0, len(extra) - 1, 2):
        rid, kind = int(extra[i]), extra[i + 1]
        resources.append((rid, kind, os.path.join(folder, "%s_%d.bin" % (kind, rid))))
    lines = ["// Generated by make_fonts.py: the picture fonts, the drawn pictures and their indexes.\n"]
    for rid, kind, path in resources:
        lines.append('%d %s "%s"\n' % (rid, kind, os.path.abspath(path).replace("\\", "/")))
    with open(os.path.join(folder, "kgl_resources.rc"), "w") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main()
