#!/usr/bin/env python3
"""Writes the expected bytes of panel-control holder records and panel window records, independently
of the program's own writer, for the tests of src/mod (mod_tests, src/mod/panel/CtrlData_test.cpp).

usage: make_holder_records.py OUTPUT_FOLDER

All values are 32-bit integers in the stream's byte order ("<" little-endian, ">" big-endian).
A holder record: holder version, view count, panel A's view record, panel B's view record, the
holder's own fields. A view record: view version, flags, left, top, right, bottom, default width,
default height, then the fields of the view's class.
"""
import os
import struct
import sys


def ints(order, *values):
    return b"".join(struct.pack(order + "i", v) for v in values)


def view(order, version, flags, area, size, extra=()):
    return ints(order, version, flags, *area, *size, *extra)


def holder(order, version, views, tail=b""):
    return ints(order, version, len(views)) + b"".join(views) + tail


def wnd_property(order, version, stored, show=0, rect=(0, 0, 0, 0), pos=(0, 0),
                 spare1=(0, 0), spare2=(0, 0), spare=0, extra=-1):
    body = ints(order, version, 1 if stored else 0)
    if stored:
        body += ints(order, show, *rect, *pos, *spare1, *spare2, spare, extra)
    return body


def panel_property(order, own, ensemble, box, place, auto, mark, window):
    return ints(order, 3, own, ensemble, *box, *place, auto, mark) + window


# The fader of FaderHolderMatchesTheIndependentWriter: panel A shown without label, panel B hidden.
def fader(order):
    return holder(order, 1, [view(order, 2, 0x80, (10, 20, 101, 40), (91, 0)),
                             view(order, 2, 0x1, (5, 6, 96, 26), (91, 0))])


# The placement of PanelPropertyMatchesTheIndependentWriter: a stored window and stored box values.
def placement(order):
    window = wnd_property(order, 3, True, show=1, rect=(50, 50, 500, 350), pos=(50, 50),
                          spare1=(-1, -1), spare2=(-1, -1), spare=0, extra=7)
    return panel_property(order, 1, 1002, (30, 40), (2, 3), 1, 1, window)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        "fader_holder_le.bin": fader("<"),
        "fader_holder_be.bin": fader(">"),
        "panel_property_le.bin": placement("<"),
        "panel_property_be.bin": placement(">"),
        # Older forms. A switch of view version 2: panel A with a size class (flag 2), panel B
        # without; both without style bits.
        "switch_v2_holder.bin": holder("<", 1, [view("<", 2, 0x2, (0, 0, 10, 10), (1, 1)),
                                                view("<", 2, 0x0, (0, 0, 10, 10), (1, 1))]),
        # A two-colour lamp of view version 4: colours, no "no value" flag yet.
        "lamp_v4_holder.bin": holder("<", 1, [view("<", 4, 0, (1, 2, 3, 4), (5, 6), (0x11223344, 0x55667788)),
                                              view("<", 4, 0, (1, 2, 3, 4), (5, 6), (0x01020304, 0x05060708))]),
        # A meter of view version 2: neither colours nor size.
        "meter_v2_holder.bin": holder("<", 1, [view("<", 2, 0, (1, 2, 3, 4), (5, 6)),
                                               view("<", 2, 0, (1, 2, 3, 4), (5, 6))]),
        # A placement of version 2 (no automatic layout flag) and of version 1 (a stored mark and
        # the window record).
        "panel_property_v2.bin": ints("<", 2, 2, 1001, 7, 8, 4, 5, 1)
        + wnd_property("<", 2, True, show=3, rect=(1, 2, 3, 4), pos=(5, 6), extra=9),
        "panel_property_v1.bin": ints("<", 1, 1) + wnd_property("<", 1, True, show=2, rect=(9, 9, 99, 99)),
        # An instrument holder of version 1 (module record 345): one screen set of 9 slots, no
        # layout place; its views of version 1 have no panel word.
        "instr_holder_v1.bin": holder("<", 1, [view("<", 1, 0x1, (4, 4, 304, 27), (0, 0)),
                                               view("<", 1, 0, (40, 50, 340, 77), (0, 0))],
                                      ints("<", 5, 9) + b"".join(
                                          panel_property("<", 1, 2, (10 + s, 20 + s), (s, s), 0, 1,
                                                         wnd_property("<", 3, True, show=s, extra=s))
                                          for s in range(9))),
        # A Text module's record of module record version 310: no holder header, panel A's older
        # fields only: three points, four dropped ints, frame style 2, alignment 1, two dropped ints.
        "text_v310.bin": ints("<", 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 2, 1, 0, 0),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
