#!/usr/bin/env python3
"""Writes the expected bytes of the port records of the module-tree files, independently of the
program's own writer, for the tests of src/mod (mod_tests).

usage: make_port_records.py OUTPUT_FOLDER

A record: "[", the class tag's length (32-bit little-endian), the tag, the version 1 (32-bit
little-endian), the fields as 32-bit integers in the stream's byte order, strings as a 32-bit length
and the bytes, and "]". The frame is little-endian whatever the stream's byte order.
"""
import os
import struct
import sys


def head(tag):
    return b"[" + struct.pack("<i", len(tag)) + tag + struct.pack("<i", 1)


def ints(order, *values):
    return b"".join(struct.pack(order + "i", v) for v in values)


def text(order, s):
    return struct.pack(order + "i", len(s)) + s


def in_port(order, kind, slot, child, output, flags, name=None, info=None, extra=(), sources=None):
    body = ints(order, kind, slot)
    if sources is None:
        body += ints(order, child, output)
    else:
        body += ints(order, len(sources))
        for c, o in sources:
            body += ints(order, c, o)
    body += ints(order, *extra) + ints(order, flags)
    if name is not None:
        body += text(order, name)
    if info is not None:
        body += text(order, info)
    return head(b"KInPort") + body + b"]"


def out_port(order, kind, slot, flags, name=None, info=None, extra=()):
    body = ints(order, kind, slot) + ints(order, *extra) + ints(order, flags)
    if name is not None:
        body += text(order, name)
    if info is not None:
        body += text(order, info)
    return head(b"KOutPort") + body + b"]"


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        # Records written by the program (see PortRecords_test.cpp for the ports behind them).
        "inport_le.bin": in_port("<", 1, 0, 2, 1, 0x41, b"Freq", b"Hint"),
        "inport_be.bin": in_port(">", 1, 0, 2, 1, 0x41, b"Freq", b"Hint"),
        # Name and info equal to the type's record: flags 1 and 2 set, no strings.
        # A new Adder's first input: a polyphonic event input, served under its event id.
        "inport_default_texts_le.bin": in_port("<", 3, 10000, -1, -1, 0x06),
        "outport_le.bin": out_port("<", 3, 2, 0x01, b"Out", b"Hint"),
        "outport_be.bin": out_port(">", 3, 2, 0x01, b"Out", b"Hint"),
        # Older records, read only.
        "inport_old_3src_le.bin": in_port("<", 3, 5, 0, 0, 0x109, b"A", b"B",
                                          sources=[(1, 0), (2, 1), (4, 2)]),
        "inport_old_1src_be.bin": in_port(">", 2, -1, 0, 0, 0x08, b"", b"",
                                          sources=[(3, 1)]),
        "inport_v119_le.bin": in_port("<", 0, 7, 0, 0, 0x108, b"N", b"I", extra=(11, 12, 13),
                                     sources=[(4, 0)]),
        "outport_v119_le.bin": out_port("<", 1, 3, 0x08, b"O", b"", extra=(21, 22, 23)),
        # Damaged records.
        "inport_badtag_le.bin": in_port("<", 1, 0, 2, 1, 0x41, b"Freq", b"Hint").replace(b"KInPort", b"KInPorx"),
        "inport_badversion_le.bin": head(b"KInPort")[:-4] + struct.pack("<i", 2)
                                    + in_port("<", 1, 0, 2, 1, 0x41, b"Freq", b"Hint")[16:],
        "inport_badend_le.bin": in_port("<", 1, 0, 2, 1, 0x41, b"Freq", b"Hint")[:-1] + b")",
        "inport_short_le.bin": in_port("<", 1, 0, 2, 1, 0x41, b"Freq", b"Hint")[:-7],
        "inport_badkind_le.bin": in_port("<", 7, 0, 2, 1, 0x41, b"Freq", b"Hint"),
        "inport_old_hugecount_le.bin": head(b"KInPort") + ints("<", 1, 0, 0x7FFFFFFF, 1, 0, 2, 1),
        "inport_old_negcount_le.bin": head(b"KInPort") + ints("<", 1, 0, -1, 0, 0) + b"]",
        "outport_short_le.bin": out_port("<", 3, 2, 0x01, b"Out", b"Hint")[:-3],
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
