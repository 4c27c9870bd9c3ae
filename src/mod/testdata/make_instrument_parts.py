#!/usr/bin/env python3
"""Writes the expected bytes of the instrument part of instrument module records, independently of
the program's own writer, for the tests of src/mod (mod_tests).

usage: make_instrument_parts.py OUTPUT_FOLDER

Every number is 32-bit little-endian, floats as their 32-bit pattern, texts a 32-bit length and the
bytes, colours with red and blue exchanged (0xAABBGGRR). See TInstr_Record_test.cpp for the
instrument behind each file and the module record version it is read with.
"""
import os
import struct
import sys

O = "<"
BLACK = 0xFF000000
DARK = 0xFF303030


def i(*values):
    return b"".join(struct.pack(O + "i", v) for v in values)


def f(*values):
    return b"".join(struct.pack(O + "f", v) for v in values)


def s(text):
    return i(len(text)) + text


def colour(argb):
    swapped = (argb & 0xFF00FF00) | ((argb >> 16) & 0xFF) | ((argb & 0xFF) << 16)
    return struct.pack(O + "I", swapped)


def first_colours(back=BLACK, indicator=BLACK, line=BLACK, fill=BLACK):
    return colour(back) + colour(indicator) + colour(line) + colour(fill)


def more_colours(graph_back=DARK, grid=BLACK, low=BLACK, high=BLACK, default=DARK):
    return colour(graph_back) + colour(grid) + colour(low) + colour(high) + colour(default)


NO_PICTURE = i(0)
# Records before version 332 hold the picture itself: an empty path and size 0 x 0 for none.
OLD_NO_PICTURE = s(b"") + i(0, 0)


def bank(name, tempo, slots=()):
    """A bank record of version 4; slots: (used slot count, [(name, spread, voices, third, word,
    tune, tempo)]) laid out from slot 0."""
    body = i(4) + s(name) + i(len(slots), 1 if tempo else 0)
    for entry in slots:
        if entry is None:
            body += i(0)
            continue
        name, spread, voices, third, word, tune, slot_tempo = entry
        body += i(1) + s(name) + f(spread) + i(voices, third, word) + f(tune)
        if tempo:
            body += f(slot_tempo)
    return body


def settings_v15(master):
    """The instrument fields 18..52 of a new instrument (current bank 0, no parent tables)."""
    return (i(0, 0, 0)                       # current bank, recall by parent, store by parent
            + i(1, 1, 1, 0, 127, 64, 66, 0, 0, 0)  # voices .. voice assign mode
            + f(0.0, 0.05)                   # tune, unison spread
            + i(0, 0, 1, 1)                  # channels, MIDI in/out active
            + i(-1, -1) + f(0.5, 1.0)        # morph ends, random amount, morph time
            + i(-1, 1, -1, 1, 0)             # ports, last send id
            + i(master, 0, -1) + f(0.0) + i(0, 0, 0))  # master .. current snapshot slot


def minimal(master):
    """The top structure's instrument of a new ensemble, written with record version 357."""
    return (first_colours() + NO_PICTURE + more_colours()
            + i(15, -1, 100, 0, 1)           # instrument version, automation
            + i(1, 0) + bank(b"Bank 1", True)
            + settings_v15(master)
            + i(0))                          # no snapshot ids


def older_v9():
    """Instrument version 9 in a record of version 330: packed voice word, percentage 50, morph
    ends 3 and 260, ports 2 and 5, no hide-name word (V < 344), snapshot master set."""
    return (first_colours(0xFF102030) + OLD_NO_PICTURE + more_colours()
            + i(9, 7, 64, 12)
            + i(1, 0) + bank(b"Old", False)
            + i(0, 0, 0)
            + i(0x00020408)                  # packed: 8 voices, max 4, min 2
            + i(10, 100, 64, 66, -12, 1, 2) + f(0.5, 0.25) + i(3, 4, 1, 0)
            + i(3, 260, 50, 2, 0, 5, 0)      # morph ends, percentage, ports
            + i(77)                          # last send id
            + i(1))                          # snapshot master


def older_v3():
    """Instrument version 3 in a record of version 346: automation only, then two snapshot id
    pairs with the same new id (the first written stays)."""
    return (first_colours() + NO_PICTURE + more_colours()
            + i(3, 5, 50, 9, 0)
            + i(2, 5, 9, 7, 9))


def colours_only():
    """A record of version 310: the nine colours and the picture, nothing more."""
    return (first_colours(0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC) + OLD_NO_PICTURE
            + more_colours(0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F))


def four_colours():
    """A record of version 303: four colours, no picture reference."""
    return first_colours(0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC)


def no_bank_zero():
    """Instrument version 15 at 357: banks 3 and 5 (5 with slot 0 "Pad"), current bank 3, recall by
    parent with the table of bank 5, morph side 3 at 0.75, current snapshot (5, 0)."""
    pad = [(b"Pad", 0.125, 2, 1, 0, 0.5, 0.0)]
    table = list(range(128))
    return (first_colours() + NO_PICTURE + more_colours()
            + i(15, 1, 100, 4, 0)
            + i(2, 3) + bank(b"Three", False) + i(5) + bank(b"Five", False, pad)
            + i(3, 1, 0)
            + i(4, 2, 1, 0, 127, 64, 66, 0, 0, 0) + f(0.0, 0.05) + i(15, 15, 1, 1)
            + i(1) + i(5, *table)
            + i(1280, -1) + f(0.25, 2.0) + i(-1, 1, -1, 1, 0)
            + i(0, 1, 1) + f(0.75) + i(3, 5, 0)
            + i(0))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        "minimal_master.bin": minimal(1),
        "minimal_copy.bin": minimal(0),
        "older_v9.bin": older_v9(),
        "older_v3.bin": older_v3(),
        "colours_only.bin": colours_only(),
        "four_colours.bin": four_colours(),
        "no_bank_zero.bin": no_bank_zero(),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
