#!/usr/bin/env python3
"""Writes the program's three drag cursors as monochrome 32x32 .cur files (hot spot at the top
left) and the resource script that embeds them as cursors 1000 to 1002:
  1000 the arrow with a small rectangle (a dragged item),
  1001 the same with a box holding a plus sign (the drop will be accepted),
  1002 the same with a box holding a cross (the drop is refused)."""
import struct
import sys

from resource_images import bit_rows, write_resources

SIZE = 32
# The arrow: rows of (first, last) outlined columns, a black outline around white.
ARROW = [
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.....XXXXX",
    "X..X..X",
    "X.X X..X",
    "XX  X..X",
    "X    X..X",
    "     X..X",
    "      XX",
]


def blank():
    # None: transparent; "X": black; ".": white.
    return [[None] * SIZE for _ in range(SIZE)]


def draw_arrow(px):
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            if c != " ":
                px[y][x] = c


def draw_box(px, left, top, width, height):
    for y in range(top, top + height):
        for x in range(left, left + width):
            edge = y in (top, top + height - 1) or x in (left, left + width - 1)
            px[y][x] = "X" if edge else "."


def cursor_pixels(kind):
    px = blank()
    draw_arrow(px)
    draw_box(px, 9, 17, 9, 6)  # the dragged item
    if kind == "plus":
        draw_box(px, 19, 19, 11, 11)
        for i in range(21, 28):
            px[24][i] = "X"
            px[i][24] = "X"
    elif kind == "cross":
        draw_box(px, 19, 19, 11, 11)
        for i in range(7):
            px[21 + i][21 + i] = "X"
            px[21 + i][27 - i] = "X"
    return px


def cur_bytes(px):
    xor = bit_rows(px, lambda c: 1 if c == "." else 0)
    mask = bit_rows(px, lambda c: 1 if c is None else 0)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    palette = struct.pack("<II", 0x00000000, 0x00FFFFFF)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, 0, 0, len(image), 6 + 16)
    return directory + entry + image


def main():
    write_resources(sys.argv[1], "Cursors.rc", "CURSOR", "the program's drag cursors",
                    [(cid, name, cur_bytes(cursor_pixels(kind)))
                     for cid, kind, name in ((1000, "item", "drag_item.cur"), (1001, "plus", "drag_accept.cur"),
                                             (1002, "cross", "drag_refuse.cur"))])


if __name__ == "__main__":
    main()
