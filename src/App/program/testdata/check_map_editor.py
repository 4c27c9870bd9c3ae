#!/usr/bin/env python3
"""Checks what the map editor test left:

    check_map_editor.py OUT_DIR

OUT_DIR holds monitor.raw (16-bit little-endian stereo at 44100 Hz, recorded by null_sink_run.py),
map-notes.txt (a line "HERTZ FIRST END" for each key the test played: the tone the key's zone
holds and the frames of the recording that hold it), and saved-1.ens, saved-2.ens and saved-3.ens:
the ensemble saved after the drop, saved again after it was reopened, and saved after the root key
of key 62 was typed as 67 into the list page.

Each tone's strongest frequency (numpy's FFT over a Hann window of the tone's middle part) must lie
within 1 % of the tone's. The sampler's map in saved-1.ens must hold three "entr" records (tag,
length 96, layout word, twenty words; read with struct in the byte order that gives the length 96)
with the keys 60, 61 and 62 (words 0 and 1), the velocities 0 to 127 (words 2 and 3), the root key
equal to the key (word 4) and loop points within the tone (words 15 and 16); saved-2.ens must be the
same bytes; saved-3.ens must hold the root keys 60, 61 and 67. Prints each finding; the exit code is 1 when any is wrong.
"""
import os
import struct
import sys

import numpy as np

RATE = 44100
TONE_FRAMES = 2 * RATE
EXPECTED_KEYS = [60, 61, 62]


def strongest_frequency(samples):
    window = np.hanning(len(samples))
    spectrum = np.abs(np.fft.rfft(samples * window))
    spectrum[0] = 0.0
    peak = int(np.argmax(spectrum))
    if 0 < peak < len(spectrum) - 1:
        a, b, c = spectrum[peak - 1], spectrum[peak], spectrum[peak + 1]
        denominator = a - 2 * b + c
        offset = 0.5 * (a - c) / denominator if denominator != 0 else 0.0
    else:
        offset = 0.0
    return (peak + offset) * RATE / len(samples)


def check_tones(out):
    raw = np.fromfile(os.path.join(out, "monitor.raw"), dtype="<i2")
    left = raw[0::2].astype(np.float64) / 32768.0
    lines = open(os.path.join(out, "map-notes.txt"), encoding="ascii").read().split("\n")
    entries = [line.split() for line in lines if line.strip()]
    if len(entries) != 2 * len(EXPECTED_KEYS) + 1:
        print(f"map-notes.txt lists {len(entries)} tones, not {2 * len(EXPECTED_KEYS) + 1}")
        return False
    good = True
    for hertz, first, end in entries:
        expected, first, end = float(hertz), int(first), int(end)
        part = left[first:end]
        middle = part[len(part) // 4: len(part) * 3 // 4]
        found = strongest_frequency(middle) if len(middle) >= 8192 else 0.0
        ok = abs(found - expected) <= expected * 0.01
        print(f"tone {expected:.0f} Hz: heard at {found:.2f} Hz: {'ok' if ok else 'WRONG'}")
        good = good and ok
    return good


def entry_records(data):
    """The twenty words of every "entr" record of the file, in file order."""
    records = []
    at = data.find(b"entr")
    while at >= 0:
        for order in ("<", ">"):
            if at + 8 + 84 <= len(data) and struct.unpack_from(order + "i", data, at + 4)[0] == 96:
                records.append(struct.unpack_from(order + "20i", data, at + 12))
                break
        at = data.find(b"entr", at + 4)
    return records


def check_entries(out):
    first = open(os.path.join(out, "saved-1.ens"), "rb").read()
    second = open(os.path.join(out, "saved-2.ens"), "rb").read()
    records = entry_records(first)
    good = True
    if len(records) != len(EXPECTED_KEYS):
        print(f"saved-1.ens holds {len(records)} entry records, not {len(EXPECTED_KEYS)}")
        good = False
    for words, key in zip(sorted(records), EXPECTED_KEYS):
        low, high, low_velocity, high_velocity, root = words[0:5]
        loop_start, loop_end = words[15], words[16]
        ok = ((low, high, low_velocity, high_velocity, root) == (key, key, 0, 127, key) and
              0 <= loop_start <= loop_end <= TONE_FRAMES)
        print(f"entry: keys {low}..{high}, velocities {low_velocity}..{high_velocity}, root {root}, "
              f"loop {loop_start}..{loop_end}: {'ok' if ok else 'WRONG'}")
        good = good and ok
    same = first == second
    print(f"saved again after reopening: {len(second)} bytes, {'the same' if same else 'DIFFERENT'}")
    # After the list page's edit: key 62 plays from root key 67, the other entries as they were.
    edited = sorted(entry_records(open(os.path.join(out, "saved-3.ens"), "rb").read()))
    roots = [words[4] for words in edited]
    retuned = roots == [60, 61, 67]
    print(f"root keys after the typed cell: {roots}: {'ok' if retuned else 'WRONG'}")
    return good and same and retuned


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = sys.argv[1]
    tones = check_tones(out)
    entries = check_entries(out)
    return 0 if tones and entries else 1


if __name__ == "__main__":
    sys.exit(main())
