#!/usr/bin/env python3
"""Writes the expected bytes of module-tree streams, independently of the program's own writer, for
the tests of src/mod (mod_tests, src/mod/model/TSModul_Record_test.cpp).

usage: make_module_records.py OUTPUT_FOLDER

A stream: the 5 head bytes 3A 01 01 00 00, then the records of the tree in pre-order. A module
record: "[", the length 7 and "KSModul", the int 1; the header word (version in bits 8-19, kind in
bits 20-29); the text "Module" in the first record only; the type id; the always-active word; the
index word; the input port, child and output port counts; the structure-view data; the holder
record of the panel control; the flag word; four empty texts for a structure; the name and the info
text unless the flag word marks them as the type's defaults; the button mode; the structure
picture's presence word; the grow minimum, the module option and "]". Integers are 32-bit, texts a
32-bit length and the bytes.
"""
import os
import struct
import sys

HEAD = bytes([0x3A, 0x01, 0x01, 0x00, 0x00])
MACRO = 4


def ints(order, *values):
    return b"".join(struct.pack(order + "i", v) for v in values)


def text(order, s):
    return struct.pack(order + "i", len(s)) + s


def marker():
    return b"[" + struct.pack("<i", 7) + b"KSModul" + struct.pack("<i", 1)


def header_word(version, kind=2):
    return (version << 8) | (kind << 20)


def structure_view(order, area=(0, 0, 0, 0), picture_option=0, word=0, visible=1):
    # The box (version 1, visible flag: a new module is shown in its structure, area), then version
    # 4, two screen sets of nine window records each (version 1, not stored), the picture option and
    # the last word.
    windows = b"".join(ints(order, 1, 0) for _ in range(2 * 9))
    return ints(order, 1, visible, *area) + ints(order, 4, 2, 9) + windows + ints(order, picture_option, word)


def macro_holder(order):
    # Holder version 2, two views (version 2, flags, area, default size), no panel picture, the
    # picture option 0 and the truth word 1 of a new macro.
    view = ints(order, 2, 0, 0, 0, 0, 0, 0, 0)
    return ints(order, 2, 2) + view + view + ints(order, 0, 0, 1)


def macro_record(order, version, first, flags, children=0, name=None):
    body = marker() + ints(order, header_word(version))
    if first:
        body += text(order, b"Module")
    body += ints(order, MACRO, 0, 0, 0, children, 0)
    body += structure_view(order) + macro_holder(order)
    body += ints(order, flags) + ints(order, 0, 0, 0, 0)
    if name is not None:
        body += text(order, name)
    body += ints(order, 0)  # button mode
    body += ints(order, 0)  # no structure picture
    body += ints(order, 0, 0)  # grow minimum, module option
    return body + b"]"


# Flag word of a new macro as written: inactive (3) and candidate (4), default name and info (1, 2),
# mode 1 and the variant bit (8, 10).
NEW_MACRO_FLAGS = 0x0000051E


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        # A macro holding an empty macro named "Inner".
        "macro_tree_le.bin": HEAD
        + macro_record("<", 357, True, NEW_MACRO_FLAGS, children=1)
        + macro_record("<", 357, False, NEW_MACRO_FLAGS & ~0x2, name=b"Inner"),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
