#!/usr/bin/env python3
"""Writes the expected files of the typed binary stream's tests with Python's struct module, an
independent writer of the same layout: every value in the stream's byte order ('<' little-endian,
'>' big-endian), strings as a 32-bit length followed by the bytes of the text.

    python3 make_stream_fixtures.py OUTPUT_FOLDER

The values here and in TInOut_test.cpp are the same by construction; keep them in step.
"""
import os
import struct
import sys

ORDERS = {"le": "<", "be": ">"}


def string(o, text):
    return struct.pack(o + "i", len(text)) + text


def values(o):
    """Single values of every kind, then short arrays and raw bytes."""
    b = b""
    b += struct.pack(o + "c", b"A") + struct.pack(o + "B", 0xFF)
    b += struct.pack(o + "hh", -2, 0x1234)
    b += struct.pack(o + "iii", 0x01020304, -5, -2**31)
    b += struct.pack(o + "ddd", 1.5, -0.1, 1e300)
    b += struct.pack(o + "ii", 10, -20)                       # point x, y
    b += struct.pack(o + "iiii", 1, -2, 300000, -400000)      # rectangle left, top, right, bottom
    b += string(o, b"abc") + string(o, b"") + string(o, b"x\xe4y")
    b += struct.pack(o + "4i", 1, -1, 0x7FFFFFFF, 0x12345678)
    b += struct.pack(o + "5h", 1, -1, 0x7FFF, -0x8000, 0x1234)
    b += struct.pack(o + "4d", 0.0, -0.0, 3.25, 1.0 / 3.0)
    b += bytes([0, 1, 2])
    return b


SHORTS, INTS, DOUBLES = 20001, 5001, 4099  # each crosses several blocks of the converted copy


def short_at(i):
    v = (i * 7919 + 13) & 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def int_at(i):
    v = (i * 2654435761 + 7) & 0xFFFFFFFF
    return v - 2**32 if v >= 2**31 else v


def double_at(i):
    return i * 0.37 - 1000.5


def arrays(o):
    b = struct.pack(o + "%dh" % SHORTS, *[short_at(i) for i in range(SHORTS)])
    b += struct.pack(o + "%di" % INTS, *[int_at(i) for i in range(INTS)])
    b += struct.pack(o + "%dd" % DOUBLES, *[double_at(i) for i in range(DOUBLES)])
    return b


SAMPLES24 = [0x123456, -1, -0x800000, 1, 0, 0x7FFFFF, -2]


def samples24(o):
    """3-byte samples, then two bytes of a sample cut short."""
    b = b""
    for v in SAMPLES24:
        b += struct.pack(o + "i", v)[1:] if o == ">" else struct.pack(o + "i", v)[:3]
    return b + b"\x55\x66"


LONG_TEXT = bytes((ord("a") + i % 26) for i in range(20000))


def strings(o):
    """A zero byte inside a text, a text longer than any fixed buffer, empty and negative
    lengths; an int after each shows that the stream stays in step."""
    b = string(o, b"ab\0cd") + struct.pack(o + "i", 77)
    b += string(o, LONG_TEXT) + struct.pack(o + "i", 88)
    b += struct.pack(o + "i", 0) + struct.pack(o + "i", -5) + struct.pack(o + "i", 99)
    return b


def truncated(o):
    """A length of 1000 followed by only 10 bytes of text."""
    return struct.pack(o + "i", 1000) + b"0123456789"


def mac_text(o):
    return string(o, bytes([0x47, 0x72, 0x9A, 0xA7, 0x65, 0x0A]))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_stream_fixtures.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, o in ORDERS.items():
        for kind, make in (("values", values), ("arrays", arrays), ("samples24", samples24),
                           ("strings", strings), ("truncated", truncated), ("mac", mac_text)):
            with open(os.path.join(folder, "%s_%s.bin" % (kind, name)), "wb") as f:
                f.write(make(o))


if __name__ == "__main__":
    main()
