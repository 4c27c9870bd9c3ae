#!/usr/bin/env python3
"""Writes ensemble records and tool-window placement records independently of the program's own
writer, for the tests of src/mod (mod_tests) and of the main controller's ensemble files
(tessorn_tests).

usage: make_ensemble_records.py OUTPUT_FOLDER

Every number is a little-endian 32-bit integer, floats as their 32-bit pattern, texts a 32-bit
length and the bytes. See TEnsemble_Stream_test.cpp and ToolWindowProperties_test.cpp.
"""
import os
import struct
import sys

MARKER = b"[" + struct.pack("<i", 9) + b"KEnsemble" + struct.pack("<i", 1)


def i(*values):
    return b"".join(struct.pack("<i", v) for v in values)


def f(*values):
    return b"".join(struct.pack("<f", v) for v in values)


def s(text):
    return i(len(text)) + text


def version_word(version, count=0, extra=0):
    return i(count | (version << 8) | (extra << 20))


def window(version, placement=None):
    """A window record: version, stored flag, and the 13 placement values when stored."""
    if placement is None:
        return i(version, 0)
    return i(version, 1, *placement)


def browser_default():
    w = 208 - 41
    return (i(4, 208, 415, -1, w, w - 30, 30, 30, w - 30, 90, w - 90, w - 60, 30, 30, 20, w - 90, 50, 20, 0, -1)
            + window(4))


def snapview_default():
    return i(3, 204, 396, 204, -1, 1) + window(3)


def tool(version, stored=None):
    if stored is None:
        return i(version, 0)
    return i(version, 1, *stored)


def empty_ensemble():
    """The record of a new ensemble without controller: 44100 Hz, control rate 400, tempo 120, no
    deck settings, automatic layout 1, no lock, every panel value -1.0, every placement at its
    default and not stored."""
    out = MARKER + version_word(357, extra=2) + s(b"Ensemble")
    out += i(44100, 400, 0) + f(120.0)
    out += i(0, 0, 0, 0, 0, 0, 0) + s(b"") + s(b"")
    out += i(1, 0) + f(*([-1.0] * 128))
    out += b"".join(window(1) for _ in range(9))
    for _group in range(4):
        for _slot in range(9):
            out += browser_default() + snapview_default() + tool(1) + tool(1) + tool(2) + i(-1) + tool(1) + i(-1)
    out += i(0) + b"]"
    return out


def version_120(rate_code):
    """A record of version 120: the name, the rate code (98 is added) and nothing after it."""
    return MARKER + version_word(120) + s(b"Ensemble") + i(rate_code) + b"]"


def old_block(channel, low, high, shift, names):
    out = i(0x00010101, low, high, 64, 66, 2, shift, 1, channel, 9) + s(b"old text")
    for n in range(128):
        name = names.get(n, b"")
        out += s(name) + i(1 if name else 0)
    return out


def version_99():
    """A record of version 99 with three instrument blocks; the first has receive channel 5, the
    note range 20..100, note shift 3 and snapshot names at slots 0 and 7."""
    out = MARKER + version_word(99, count=3) + i(1008)
    out += old_block(5, 20, 100, 3, {0: b"First", 7: b"Seventh"})
    out += old_block(9, 0, 1, 0, {1: b"Dropped"})
    out += old_block(10, 0, 1, 0, {})
    return out + b"]"


def version_345():
    """A record of version 345: clock and deck fields, and per slot of group 0 the main window,
    browser, snapshot window, the player, recorder and control boxes (all stored, the player box
    at (81, 82 + slot)) and three tool records that are dropped."""
    out = MARKER + version_word(345, extra=2) + s(b"Ensemble")
    out += i(48000, 800, 1) + f(99.5)
    out += i(8, 2, 1, 2, 1, 0, 1) + s(b"player.wav") + s(b"recorder.wav")
    out += i(0, 1) + f(*([0.5] * 128))
    for slot in range(9):
        out += window(1, [0, 0, 0, 10, 10, 50, 50, -1, -1, -1, -1, 0, slot])
        out += browser_default() + snapview_default()
        out += tool(1, [1, 81, 82 + slot]) + tool(1, [1, 120, 192]) + tool(1, [0, 50, 100])
        out += tool(1, [1, 1, 1]) + tool(1) + tool(1, [0, 2, 2])
    return out + b"]"


BROWSER_PLACEMENT = [1, 10, 20, 310, 520, 30, 40, -1, -1, -1, -1, 0, 7]


def tool_window_records():
    return {
        # Own version 4 with visible 1 and current switch 2, stored placement.
        "browser_v4.bin": i(4, 300, 500, 120, 150, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 1, 2)
        + window(4, BROWSER_PLACEMENT),
        # Own version 1: no visible, no current switch; the type-port widths in the order 2, 3, 4, 1.
        "browser_v1.bin": i(1, 300, 500, 120, 150, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 21) + window(4),
        # Own version 2 without instrument id and snap link.
        "snapview_v2.bin": i(2, 204, 396, 180) + window(3),
        "snapview_v3.bin": i(3, 210, 400, 190, 1234, 0) + window(3, BROWSER_PLACEMENT),
        # A properties record of version 1 has no module id.
        "properties_v1.bin": tool(1, [1, 600, 200]),
        "properties_v2.bin": tool(2, [1, 610, 210]) + i(4321),
        # A sample-map record always has its module id.
        "samplemap_v1.bin": tool(1, [0, 400, 150]) + i(77),
    }


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        "ensemble_empty.bin": empty_ensemble(),
        "ensemble_v120.bin": version_120(1008),
        "ensemble_v99.bin": version_99(),
        "ensemble_v345.bin": version_345(),
    }
    files.update(tool_window_records())
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
