#!/usr/bin/env python3
"""Writes the program's window icons as 32x32 32-bit .ico files and the resource script that
embeds them:
  7000 the main window: a white T on a dark blue square,
  7101 panel windows: a knob and a fader on a grey panel,
  7102 structure windows: two module boxes joined by a wire,
  7103 the browser: a folder tree,
  7104 the snapshot window: a grid of snapshot slots with one lit."""
import struct
import sys

from resource_images import bit_rows, write_resources

SIZE = 32
CLEAR = None


def canvas():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def rect(px, left, top, right, bottom, colour):
    """Fills left..right-1, top..bottom-1."""
    for y in range(top, bottom):
        for x in range(left, right):
            px[y][x] = colour


def frame(px, left, top, right, bottom, colour):
    for x in range(left, right):
        px[top][x] = px[bottom - 1][x] = colour
    for y in range(top, bottom):
        px[y][left] = px[y][right - 1] = colour


def disc(px, cx, cy, r, colour):
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                px[y][x] = colour


def line(px, x0, y0, x1, y1, colour):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        px[y0 + (y1 - y0) * i // steps][x0 + (x1 - x0) * i // steps] = colour


BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (176, 176, 176)
DARK = (64, 64, 64)
BLUE = (32, 64, 160)
ORANGE = (240, 144, 32)
YELLOW = (240, 208, 64)
GREEN = (64, 176, 96)


def main_icon():
    px = canvas()
    rect(px, 1, 1, 31, 31, BLUE)
    frame(px, 1, 1, 31, 31, BLACK)
    rect(px, 7, 7, 25, 11, WHITE)
    rect(px, 14, 11, 18, 26, WHITE)
    return px


def panel_icon():
    px = canvas()
    rect(px, 2, 4, 30, 28, GREY)
    frame(px, 2, 4, 30, 28, BLACK)
    disc(px, 11, 16, 6, DARK)
    line(px, 11, 16, 15, 12, WHITE)
    rect(px, 22, 8, 24, 25, DARK)
    rect(px, 19, 13, 27, 16, ORANGE)
    return px


def structure_icon():
    px = canvas()
    for left, top in ((2, 4), (18, 18)):
        rect(px, left, top, left + 12, top + 10, GREY)
        frame(px, left, top, left + 12, top + 10, BLACK)
    line(px, 14, 9, 18, 9, ORANGE)
    line(px, 18, 9, 18, 22, ORANGE)
    return px


def browser_icon():
    px = canvas()
    rect(px, 2, 3, 12, 9, YELLOW)
    frame(px, 2, 3, 12, 9, BLACK)
    line(px, 6, 9, 6, 25, DARK)
    for y in (15, 25):
        line(px, 6, y, 14, y, DARK)
        rect(px, 14, y - 3, 28, y + 3, YELLOW)
        frame(px, 14, y - 3, 28, y + 3, BLACK)
    return px


def snapshot_icon():
    px = canvas()
    rect(px, 2, 2, 30, 30, GREY)
    frame(px, 2, 2, 30, 30, BLACK)
    for row in range(3):
        for col in range(3):
            left, top = 5 + col * 8, 5 + row * 8
            rect(px, left, top, left + 6, top + 6, GREEN if (row, col) == (1, 1) else DARK)
    return px


def ico_bytes(px):
    pixels = b""
    for y in reversed(range(SIZE)):  # bottom-up
        for x in range(SIZE):
            c = px[y][x]
            pixels += struct.pack("<BBBB", 0, 0, 0, 0) if c is None else struct.pack("<BBBB", c[2], c[1], c[0], 255)
    mask = bit_rows(px, lambda c: 1 if c is None else 0)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    write_resources(sys.argv[1], "Icons.rc", "ICON", "the program's window icons",
                    [(iid, name, ico_bytes(draw()))
                     for iid, draw, name in ((7000, main_icon, "main.ico"), (7101, panel_icon, "panel.ico"),
                                             (7102, structure_icon, "structure.ico"),
                                             (7103, browser_icon, "browser.ico"),
                                             (7104, snapshot_icon, "snapshots.ico"))])


if __name__ == "__main__":
    main()
