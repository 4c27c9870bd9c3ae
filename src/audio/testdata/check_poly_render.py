#!/usr/bin/env python3
"""Checks the WAV that the polyphonic render test wrote against the MIDI file it played.

usage: check_poly_render.py <fixture folder> <render folder>

The notes are taken from the MIDI file with mido (independently of the engine's reader). For every
note the render must rise at the note's frame: out of silence within 32 frames, and where other notes
sound its own fundamental within 128 frames;
for every stretch in which the same set of notes sounds, each note's fundamental (bent by the
pitch wheel, +-2 semitones) must stand out as a spectral peak. Exit code 77 when the test program
wrote no render (a skip; a failure where checks are required, testing/required_checks.py).
"""
import os
import sys
import wave

import mido
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "testing"))
from required_checks import cannot_run  # noqa: E402

RATE = 44100
SILENT_ONSET_TOLERANCE = 32  # frames
JOINING_ONSET_TOLERANCE = 128  # frames; the test renders in blocks of 1536, so a note moved to
                               # a block boundary lands at least 342 frames away
ATTACK_FRAMES = 441  # the test instrument's attack: 10 ms
RELEASE_FRAMES = 4410  # how long a released note may still be heard
BAND_SIGMA = 10.0  # Hz: the width of the band around a fundamental
PITCH_TOLERANCE = 0.015  # relative
BEND_RANGE = 2.0  # semitones


def notes_of(path):
    """(start frame, end frame, key, bend segments) of every note, and the bend changes."""
    song = mido.MidiFile(path)
    now = 0.0
    sounding = {}
    notes = []
    bends = [(0, 0.0)]
    for message in song:
        now += message.time
        frame = int(round(now * RATE))
        if message.type == "pitchwheel":
            bends.append((frame, message.pitch / 8192.0 * BEND_RANGE))
        elif message.type == "note_on" and message.velocity > 0:
            sounding[message.note] = frame
        elif message.type in ("note_on", "note_off") and message.note in sounding:
            notes.append((sounding.pop(message.note), frame, message.note))
    return sorted(notes), bends


def bend_at(bends, frame):
    value = 0.0
    for at, semitones in bends:
        if at <= frame:
            value = semitones
    return value


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getframerate() != RATE:
            raise SystemExit(f"{path}: expected 16-bit at {RATE} Hz")
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
        return data.reshape(-1, w.getnchannels())[:, 0] / 32768.0


def band_envelope(spectrum, length, freq):
    """The amplitude of the signal near freq, frame by frame: a Gaussian band filter in the
    frequency domain (a Gaussian in time, without ringing), as an analytic signal."""
    freqs = np.fft.rfftfreq(length, 1.0 / RATE)
    full = np.zeros(length, dtype=complex)
    full[: len(spectrum)] = 2.0 * spectrum * np.exp(-0.5 * ((freqs - freq) / BAND_SIGMA) ** 2)
    return np.abs(np.fft.ifft(full))


def check_onsets(signal, notes, bends):
    """Every note must start at its frame.

    A note that starts out of silence: the frame where the energy of the next window grows most
    over that of the window before. A note that joins sounding notes: its own fundamental, alone
    in a narrow band, rises fastest halfway through the instrument's attack."""
    failures = []
    window = 512
    power = np.concatenate(([0.0], np.cumsum(signal ** 2)))
    spectrum = np.fft.rfft(signal)
    for start, end, key in notes:
        joins = any(s < start <= e + RELEASE_FRAMES for s, e, _ in notes)
        lo = max(window, start - 2048)
        hi = min(len(signal) - window, start + 2048)
        if hi <= lo:
            failures.append(f"key {key}: onset at frame {start} lies outside the render")
            continue
        frames = np.arange(lo, hi)
        if not joins:
            after = power[frames + window] - power[frames]
            before = power[frames] - power[frames - window]
            ratio = (after + 1e-12) / (before + 1e-9 * window)
            found = int(frames[np.argmax(ratio)])
            tolerance = SILENT_ONSET_TOLERANCE
        else:
            freq = 440.0 * 2.0 ** ((key + bend_at(bends, start) - 69) / 12.0)
            rise = np.diff(band_envelope(spectrum, len(signal), freq))
            found = int(frames[np.argmax(rise[lo:hi])]) - ATTACK_FRAMES // 2
            tolerance = JOINING_ONSET_TOLERANCE
        if abs(found - start) > tolerance:
            failures.append(f"key {key}: onset at frame {found}, expected {start}")
    return failures


def check_pitches(signal, notes, bends):
    failures = []
    edges = sorted({0, len(signal)} | {n[0] for n in notes} | {n[1] for n in notes} | {b[0] for b in bends})
    for a, b in zip(edges, edges[1:]):
        keys = [n[2] for n in notes if n[0] <= a and n[1] >= b]
        # Leave out the attack and the stretch right before a change.
        a0, b0 = a + 2048, b - 512
        if not keys or b0 - a0 < 4096:
            continue
        segment = signal[a0:b0] * np.hanning(b0 - a0)
        spectrum = np.abs(np.fft.rfft(segment, n=4 * len(segment)))
        freqs = np.fft.rfftfreq(4 * len(segment), 1.0 / RATE)
        top = spectrum.max()
        for key in keys:
            expected = 440.0 * 2.0 ** ((key + bend_at(bends, a) - 69) / 12.0)
            band = (freqs > expected * (1 - PITCH_TOLERANCE)) & (freqs < expected * (1 + PITCH_TOLERANCE))
            near = (freqs > expected * 0.9) & (freqs < expected * 1.1)
            if spectrum[band].max() < 0.1 * top or spectrum[band].max() < spectrum[near].max() * 0.999:
                peak = freqs[near][np.argmax(spectrum[near])]
                failures.append(f"frames {a}-{b}: key {key} expected {expected:.1f} Hz, strongest near it {peak:.1f} Hz")
    return failures


def main():
    fixtures, renders = sys.argv[1], sys.argv[2]
    wav = os.path.join(renders, "poly_synth.wav")
    if not os.path.exists(wav):
        cannot_run(f"{wav} was not written (the render test did not run)")
    notes, bends = notes_of(os.path.join(fixtures, "poly_synth.mid"))
    signal = read_wav(wav)
    failures = check_onsets(signal, notes, bends) + check_pitches(signal, notes, bends)
    # After the release tail the render is silent again.
    if np.max(np.abs(signal[-2048:])) > 1e-3:
        failures.append("the render does not end in silence")
    for f in failures:
        print(f)
    print(f"{len(notes)} notes, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
