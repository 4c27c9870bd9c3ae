#!/usr/bin/env python3
"""Writes snapshot files (one bank of one instrument) independently of the program's own writer,
for the tests of src/mod (mod_tests).

usage: make_snapshot_files.py OUTPUT_FOLDER

The folder also gets an empty subfolder "saves" (emptied when it is there) for the tests that save
files.

Every number is 32-bit in the stream's byte order, floats as their 32-bit pattern, texts a 32-bit
length and the bytes. The instrument behind the files has a Fader (snapshot id 0) and an XY
(snapshot id 1), in that order; see TInstr_SnapshotFile_test.cpp.
"""
import os
import shutil
import struct
import sys

TAG = b"KickTheMajikOrvaneGoatUnderTheBelt"
FADER = 2000
XY = 102001


def i(o, *values):
    return b"".join(struct.pack(o + "i", v) for v in values)


def f(o, *values):
    return b"".join(struct.pack(o + "f", v) for v in values)


def s(o, text):
    return i(o, len(text)) + text


def header(o, version, count, tag=TAG):
    return s(o, tag) + s(o, b"APPLICATION_NAME") + s(o, b"") + i(o, version, count)


def slot(o, name, voices, third, used, spread):
    return s(o, name) + i(o, voices, third, used) + f(o, spread)


def packed_slot(o, name, spread_units, voices, third, used_bits):
    word = spread_units | (voices << 16) | (third << 24) | (used_bits << 30)
    return s(o, name) + struct.pack(o + "I", word)


def bank(o):
    """The bank with used slots 2 ("Soft") and 5 ("Loud"): the Fader at 0.25 and 0.75, the XY at
    (0.5, 0.125) and (1.0, 0.875)."""
    return (header(o, 357, 2)
            + slot(o, b"Soft", 2, 1, 1, 0.25) + slot(o, b"Loud", 3, 2, 1, 0.5)
            + i(o, 2)
            + i(o, FADER) + f(o, 0.25, 0.75)
            + i(o, XY) + f(o, 0.5, 1.0) + f(o, 0.125, 0.875))


def single(o, name, voices, third, spread, fader, x, y):
    """One snapshot: a slot of the bank above, alone."""
    return (header(o, 357, 1) + slot(o, name, voices, third, 1, spread)
            + i(o, 2) + i(o, FADER) + f(o, fader) + i(o, XY) + f(o, x) + f(o, y))


def empty(o):
    """A bank without used slots: no slot record and a single 0 per control."""
    return header(o, 357, 0) + i(o, 2) + i(o, FADER, 0) + i(o, XY, 0)


def ten(o):
    """Ten snapshots "Ten 0".."Ten 9"; the Fader holds k / 10 in the k-th, the XY k / 20 and
    k / 40."""
    records = b"".join(slot(o, b"Ten %d" % k, 1, 1, 1, 0.0) for k in range(10))
    return (header(o, 357, 10) + records + i(o, 2)
            + i(o, FADER) + f(o, *[k / 10 for k in range(10)])
            + i(o, XY) + f(o, *[k / 20 for k in range(10)]) + f(o, *[k / 40 for k in range(10)]))


def unknown_control(o):
    """Two snapshots with a control record of id 7 (not in the instrument) between the Fader and
    the XY."""
    return (header(o, 357, 2) + slot(o, b"A", 1, 1, 1, 0.0) + slot(o, b"B", 1, 1, 1, 0.0)
            + i(o, 3)
            + i(o, FADER) + f(o, 0.25, 0.5)
            + i(o, 2007) + f(o, 0.9, 0.9)
            + i(o, XY) + f(o, 0.75, 1.0) + f(o, 0.0, 0.5))


def v250(o):
    """Version 250: packed slot words, integer values, a Fader's integers in thousandths. Slot
    words: spread 500 x 0.0005, voices 4, third 3, used bits 01; spread 0, voices 1, third 1, used
    bits 11 (signed -1, used); spread 2, voices 2, third 63, used bits 00 (unused)."""
    return (header(o, 250, 3)
            + packed_slot(o, b"Old", 500, 4, 3, 1) + packed_slot(o, b"Older", 0, 1, 1, 3)
            + packed_slot(o, b"Unused", 2, 2, 63, 0)
            + i(o, 2)
            + i(o, FADER, 64, 127, 0)
            + i(o, XY, 127000, 0, 63000) + i(o, 31750, 127000, 0))


def v300(o):
    """Version 300: integers without the Fader's thousandths; one slot, used bits 10."""
    return (header(o, 300, 1) + packed_slot(o, b"Mid", 0, 1, 1, 2)
            + i(o, 1) + i(o, FADER, 64000))


def v330(o):
    """Version 330: packed slot words with float values."""
    return (header(o, 330, 1) + packed_slot(o, b"Float", 1000, 2, 1, 1)
            + i(o, 1) + i(o, FADER) + f(o, 0.5))


def v345(o):
    """Version 345: the Fader's id twice; the second record belongs to the control the id was
    renumbered to."""
    return (header(o, 345, 1) + slot(o, b"Twice", 1, 1, 1, 0.0)
            + i(o, 2) + i(o, FADER) + f(o, 0.25) + i(o, FADER) + f(o, 0.75))


def main():
    folder = sys.argv[1]
    saves = os.path.join(folder, "saves")
    shutil.rmtree(saves, ignore_errors=True)
    os.makedirs(saves)
    files = {}
    for order, tag in (("<", "le"), (">", "be")):
        files["bank_%s.ssf" % tag] = bank(order)
        files["slot2_%s.ssf" % tag] = single(order, b"Soft", 2, 1, 0.25, 0.25, 0.5, 0.125)
        files["slot5_%s.ssf" % tag] = single(order, b"Loud", 3, 2, 0.5, 0.75, 1.0, 0.875)
        files["empty_%s.ssf" % tag] = empty(order)
    files["ten.ssf"] = ten("<")
    files["unknown_control.ssf"] = unknown_control("<")
    files["v250.ssf"] = v250("<")
    files["v300.ssf"] = v300("<")
    files["v330.ssf"] = v330("<")
    files["v345.ssf"] = v345("<")
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
