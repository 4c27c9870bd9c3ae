#!/usr/bin/env python3
"""Writes the MIDI file that the polyphonic render tests play: poly_synth.mid in the given folder.

Type 1, 480 ticks per beat, tempo 120. Track 0 holds the tempo, track 1 a C major chord and a note
that overlaps it, track 2 a single note that is bent up by one semitone (with a bend range of two
semitones) halfway through. Running status is used where mido writes it.
"""
import os
import sys

import mido

TICKS = 480


def track(events):
    """A track from (absolute tick, message) pairs."""
    t = mido.MidiTrack()
    now = 0
    for tick, message in sorted(events, key=lambda e: e[0]):
        t.append(message.copy(time=tick - now))
        now = tick
    t.append(mido.MetaMessage("end_of_track", time=0))
    return t


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    song = mido.MidiFile(type=1, ticks_per_beat=TICKS)
    song.tracks.append(track([(0, mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(120)))]))
    notes = []
    for key in (60, 64, 67):  # the chord: beats 1 to 3
        notes.append((1 * TICKS, mido.Message("note_on", note=key, velocity=100)))
        notes.append((3 * TICKS, mido.Message("note_off", note=key, velocity=0)))
    notes.append((2 * TICKS, mido.Message("note_on", note=69, velocity=90)))  # overlaps the chord
    notes.append((4 * TICKS, mido.Message("note_on", note=69, velocity=0)))  # note-on 0 ends it
    song.tracks.append(track(notes))
    bend = [
        (5 * TICKS, mido.Message("note_on", note=62, velocity=110)),
        (6 * TICKS, mido.Message("pitchwheel", pitch=4096)),  # +1 semitone of +-2
        (7 * TICKS, mido.Message("note_off", note=62, velocity=64)),
        (7 * TICKS + TICKS // 2, mido.Message("pitchwheel", pitch=0)),
    ]
    song.tracks.append(track(bend))
    song.save(os.path.join(folder, "poly_synth.mid"))


if __name__ == "__main__":
    main()
