#!/usr/bin/env python3
"""Writes the expected bytes of value-source records, snapshot-bank records and the tables inside
them, independently of the program's own writer, for the tests of src/mod (mod_tests).

usage: make_value_source_records.py OUTPUT_FOLDER

Every number is 32-bit in the stream's byte order, floats as their 32-bit pattern, the step size a
64-bit double, texts a 32-bit length and the bytes. See ValueSourceRecords_test.cpp for the objects
behind each file.
"""
import os
import struct
import sys

STEP = struct.unpack("<f", struct.pack("<f", 1.0 / 127.0))[0]


def i(o, *values):
    return b"".join(struct.pack(o + "i", v) for v in values)


def f(o, *values):
    return b"".join(struct.pack(o + "f", v) for v in values)


def d(o, value):
    return struct.pack(o + "d", value)


def s(o, text):
    return i(o, len(text)) + text


def connect(o, version, targets, connections):
    body = i(o, version, len(targets)) + b"".join(s(o, t) for t in targets)
    if version >= 2:
        body += i(o, len(connections))
        for name, word in connections:
            body += s(o, name) + i(o, word)
    return body


def id_list(o, ids):
    return i(o, 1, len(ids), *ids)


def leader_list(o, ids):
    return i(o, 1, len(ids), *ids)


def value_source_v15(o):
    """A Fader with two leaders (ids 40, 41), three stored values in row 0, two OSC targets and
    one OSC connection."""
    return (i(o, 15, 42, 0) + f(o, 0.25) + i(o, 1, 0, 1) + leader_list(o, [40, 41])
            + i(o, 1, 0, 3) + f(o, 0.125, -1.0, 0.75) + i(o, 0)
            + f(o, 0.5) + i(o, 74) + d(o, STEP) + i(o, 0, 127) + f(o, -2.0, 3.0)
            + i(o, -1, 0, 0) + i(o, 0) + i(o, 1) + i(o, 1)
            + connect(o, 2, [b"alpha", b"beta"], [(b"ctl", 7)])
            + i(o, 0, 0, 1000, 0, 0))


def bank_v4(o):
    """The root instrument's bank "Leads": slots 0 and 2 used, each with its tempo."""
    return (i(o, 4) + s(o, b"Leads") + i(o, 3, 1)
            + i(o, 1) + s(o, b"Soft") + f(o, 0.05) + i(o, 2, 1, 3) + f(o, 0.5) + f(o, 120.0)
            + i(o, 0)
            + i(o, 1) + s(o, b"Hard") + f(o, 0.25) + i(o, 4, 2, 0) + f(o, -1.5) + f(o, 90.0))


def value_source_v5(o):
    """A Fader of version 5: default 63500 (= 0.5), stored values 0, 63500, 127000, position 100."""
    return (i(o, 5, 9, 0, 63500, 0, 0, 0)
            + i(o, 3, 0, 63500, 127000)
            + i(o, 100, 7) + d(o, STEP) + i(o, 0, 127) + f(o, 0.0, 1.0)
            + i(o, 5, 0, 0))


def value_source_v6(o):
    """A Fader of version 6: row 0 stores the integers 127000 and 0."""
    return (i(o, 6, 9, 0) + f(o, 0.75) + i(o, 0, 0, 0)
            + i(o, 1, 0, 2, 127000, 0, 0)
            + f(o, 0.25) + i(o, 7) + d(o, STEP) + i(o, 0, 127) + f(o, 0.0, 1.0)
            + i(o, 5, 0, 0))


def value_source_v14(o):
    """A Fader of version 14 following the ids 7, 7, 9 (older id list)."""
    return (i(o, 14, 9, 0) + f(o, 0.5) + i(o, 0, 0, 1) + id_list(o, [7, 7, 9])
            + i(o, 1, 0, 1) + f(o, 0.75) + i(o, 0)
            + f(o, 0.25) + i(o, 7) + d(o, STEP) + i(o, 0, 127) + f(o, 0.0, 1.0)
            + i(o, 5, 0, 0, 0, 0, 0, 0, 0, 1000, 0, 0))


def bank_v2(o):
    """Version 2: every slot carries its name, used flag, a dropped word and the five values."""
    return (i(o, 2) + s(o, b"Old") + i(o, 2)
            + s(o, b"A") + i(o, 1, 99) + f(o, 0.1) + i(o, 3, 2, 5) + f(o, 0.25)
            + s(o, b"B") + i(o, 0, 99) + f(o, 0.2) + i(o, 4, 3, 6) + f(o, 0.5))


def bank_v3(o):
    """Version 3: as 4 without the tempo flag and values."""
    return (i(o, 3) + s(o, b"Three") + i(o, 1)
            + i(o, 1) + s(o, b"Only") + f(o, 0.3) + i(o, 2, 1, 8) + f(o, 1.0))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {}
    for order, tag in (("<", "le"), (">", "be")):
        files["value_source_v15_%s.bin" % tag] = value_source_v15(order)
        files["bank_v4_%s.bin" % tag] = bank_v4(order)
    files["value_source_v5.bin"] = value_source_v5("<")
    files["value_source_v6.bin"] = value_source_v6("<")
    files["value_source_v14.bin"] = value_source_v14("<")
    files["bank_v2.bin"] = bank_v2("<")
    files["bank_v3.bin"] = bank_v3("<")
    files["connect_v1.bin"] = connect("<", 1, [b"alpha", b"alpha"], []) + i("<", 12345)
    files["connect_v2.bin"] = connect("<", 2, [b"alpha", b"beta"], [(b"ctl", 7)])
    files["id_list.bin"] = id_list("<", [7, 7, 9])
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
