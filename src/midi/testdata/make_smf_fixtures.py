#!/usr/bin/env python3
"""Writes the Standard MIDI Files that midi_tests plays, and beside each <name>.mid the messages
mido reads from it with the sample frame of each at 44100 Hz (<name>.expected: one line "frame
status data1 data2" per channel message, in mido's order).

format0.mid: format 0, 96 ticks per quarter note, tempo 461538 (130 BPM), notes on one channel
  with running status.
format1.mid: format 1, 480 ticks per quarter note, tempo 500000 (120 BPM) then 461538 from beat 3;
  three tracks whose note-ons fall on one tick.
running.mid: format 1, 96 ticks per quarter note, 120 BPM: its second track starts with a data byte
  that uses the last status of the first track (running status across tracks, which mido does not
  write: the tracks are written by hand and the times come from mido.tick2second).
"""
import os
import struct
import sys

import mido

RATE = 44100


def track(events):
    """A track from (absolute tick, message) pairs."""
    t = mido.MidiTrack()
    now = 0
    for tick, message in sorted(events, key=lambda e: e[0]):
        t.append(message.copy(time=tick - now))
        now = tick
    t.append(mido.MetaMessage("end_of_track", time=0))
    return t


def write_expected(path, timed):
    with open(path, "w") as out:
        for seconds, message in timed:
            status, *data = message.bytes()
            data += [0] * (2 - len(data))
            out.write("%d %d %d %d\n" % (round(seconds * RATE), status, data[0], data[1]))


def played(song):
    """(seconds, message) for every channel message, as mido plays the file."""
    now = 0.0
    result = []
    for message in song:
        now += message.time
        if not message.is_meta:
            result.append((now, message))
    return result


def notes(channel, pairs, length=90):
    events = []
    for tick, key in pairs:
        events.append((tick, mido.Message("note_on", channel=channel, note=key, velocity=100)))
        events.append((tick + length, mido.Message("note_on", channel=channel, note=key, velocity=0)))
    return events


def format0(folder):
    song = mido.MidiFile(type=0, ticks_per_beat=96)
    events = [(0, mido.MetaMessage("set_tempo", tempo=461538))]
    events += notes(0, [(0, 60), (48, 62), (96, 64), (144, 65), (192, 67), (300, 72)], 40)
    events.append((250, mido.Message("control_change", control=7, value=90)))
    events.append((260, mido.Message("program_change", program=5)))
    song.tracks.append(track(events))
    song.save(os.path.join(folder, "format0.mid"))
    write_expected(os.path.join(folder, "format0.expected"), played(mido.MidiFile(os.path.join(folder, "format0.mid"))))


def format1(folder):
    song = mido.MidiFile(type=1, ticks_per_beat=480)
    song.tracks.append(track([(0, mido.MetaMessage("set_tempo", tempo=500000)),
                              (960, mido.MetaMessage("set_tempo", tempo=461538))]))
    song.tracks.append(track(notes(0, [(0, 48), (480, 60), (1440, 62)], 400)))
    song.tracks.append(track(notes(1, [(480, 64), (1000, 65)], 300)))
    song.tracks.append(track(notes(2, [(480, 67), (2000, 69)], 479)
                             + [(1500, mido.Message("pitchwheel", channel=2, pitch=1000))]))
    song.save(os.path.join(folder, "format1.mid"))
    write_expected(os.path.join(folder, "format1.expected"), played(mido.MidiFile(os.path.join(folder, "format1.mid"))))


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def running(folder):
    division = 96
    first = var_len(0) + bytes([0x91, 60, 100]) + var_len(96) + bytes([60, 0]) + var_len(0) + b"\xff\x2f\x00"
    # The second track's first message has no status byte: it is a note-on of channel 2.
    second = var_len(48) + bytes([64, 90]) + var_len(96) + bytes([64, 0]) + var_len(0) + b"\xff\x2f\x00"
    data = b"MThd" + struct.pack(">IHHH", 6, 1, 2, division)
    for body in (first, second):
        data += b"MTrk" + struct.pack(">I", len(body)) + body
    with open(os.path.join(folder, "running.mid"), "wb") as out:
        out.write(data)
    tempo = mido.bpm2tempo(120)
    timed = [(0, [0x91, 60, 100]), (48, [0x91, 64, 90]), (96, [0x91, 60, 0]), (144, [0x91, 64, 0])]
    with open(os.path.join(folder, "running.expected"), "w") as out:
        for tick, (status, d1, d2) in timed:
            seconds = mido.tick2second(tick, division, tempo)
            out.write("%d %d %d %d\n" % (round(seconds * RATE), status, d1, d2))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    format0(folder)
    format1(folder)
    running(folder)


if __name__ == "__main__":
    main()
