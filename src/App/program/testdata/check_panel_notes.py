#!/usr/bin/env python3
"""Checks what the panel test played into the null sink's recording:

    check_panel_notes.py OUT_DIR

OUT_DIR holds monitor.raw (16-bit little-endian stereo at 44100 Hz, recorded by null_sink_run.py)
and panel-notes.txt, written by the test: a line "NOTE FIRST END" for each key it played (the MIDI
note and the frames of the recording that hold it) and a line "silence FIRST END" for the key held
with the level knob at its lowest position. Each note's strongest frequency, found with numpy's FFT
over a Hann window of the note's middle part, must lie within 1 % of the note's pitch; the silent
part must stay below -60 dB full scale. Prints each finding; the exit code is 1 when any is wrong.
"""
import os
import sys

import numpy as np

RATE = 44100


def strongest_frequency(samples):
    window = np.hanning(len(samples))
    spectrum = np.abs(np.fft.rfft(samples * window))
    spectrum[0] = 0.0
    peak = int(np.argmax(spectrum))
    # The peak's neighbours place it between bins (a parabola through the three magnitudes).
    if 0 < peak < len(spectrum) - 1:
        a, b, c = spectrum[peak - 1], spectrum[peak], spectrum[peak + 1]
        denominator = a - 2 * b + c
        offset = 0.5 * (a - c) / denominator if denominator != 0 else 0.0
    else:
        offset = 0.0
    return (peak + offset) * RATE / len(samples)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = sys.argv[1]
    raw = np.fromfile(os.path.join(out, "monitor.raw"), dtype="<i2")
    left = raw[0::2].astype(np.float64) / 32768.0
    lines = open(os.path.join(out, "panel-notes.txt"), encoding="ascii").read().split("\n")
    entries = [line.split() for line in lines if line.strip()]
    if not entries:
        print("panel-notes.txt lists nothing: the test played no note")
        return 1
    failed = False
    for what, first, end in entries:
        first, end = int(first), int(end)
        part = left[first:end]
        if what == "silence":
            peak = float(np.max(np.abs(part))) if len(part) else 0.0
            level = 20 * np.log10(max(peak, 1e-12))
            ok = len(part) >= RATE // 2 and level < -60.0
            print(f"silence over {len(part)} frames: peak {level:.1f} dB full scale: {'ok' if ok else 'WRONG'}")
        else:
            note = int(what)
            expected = 440.0 * 2 ** ((note - 69) / 12)
            # The middle of the note: past the attack, before the release.
            middle = part[len(part) // 4: len(part) * 3 // 4]
            found = strongest_frequency(middle) if len(middle) >= 8192 else 0.0
            ok = abs(found - expected) <= expected * 0.01
            print(f"note {note}: {found:.2f} Hz, expected {expected:.2f} Hz: {'ok' if ok else 'WRONG'}")
        failed = failed or not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
