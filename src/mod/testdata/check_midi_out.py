"""Decodes the MIDI bytes that mod_tests' MIDI Out cases sent (midi_out.txt: a case name and its
bytes per line) with mido.parse_all and checks the messages of every case. Exit 77 when mod_tests
wrote no bytes (a skip; a failure where checks are required, testing/required_checks.py)."""
import os
import sys

import mido

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "testing"))
from required_checks import cannot_run  # noqa: E402

EXPECTED = {
    # Controller 7 (0..1): 0.5 as 64, 1.0, 2.0 as 127, -1.0 as 0; send channel 3 is mido's 2.
    "controller": [mido.Message("control_change", channel=2, control=7, value=v) for v in (64, 127, 127, 0)],
    # Pitchbend (-1..1): 0.0 as data 0, 64 (the centre), -1.0 the bottom, 1.0 the top.
    "pitchbend": [mido.Message("pitchwheel", channel=2, pitch=p) for p in (0, -8192, 8191)],
    # Program Change (0..127): 126.6 and 200.0 as 127, -5.0 as 0.
    "program": [mido.Message("program_change", channel=2, program=p) for p in (127, 127, 0)],
    "chanpressure": [mido.Message("aftertouch", channel=2, value=63)],
    "selpolyat": [mido.Message("polytouch", channel=2, note=7, value=64)],
    "clock": [mido.Message("clock")],
    # The modules wired to MIDI In sources. Note Pitch/Gate: "P" 60 with "G" 1.0, 0.5 and 0.0.
    "note": [mido.Message("note_on", channel=2, note=60, velocity=v) for v in (127, 64, 0)],
    # Poly Aftertouch: note 64 with "AT" 0.5 and 2.0.
    "polyat": [mido.Message("polytouch", channel=2, note=64, value=v) for v in (64, 127)],
    # Start/Stop: "G", then "Rst" and "G", "G" and "G" 0.0.
    "startstop": [mido.Message(t) for t in ("continue", "start", "continue", "stop")],
    # Song Position: 960 clocks of 1/96 notes are 160 sixteenths.
    "songpos": [mido.Message("songpos", pos=160)],
    "clockwired": [mido.Message("clock")],
    "controllerwired": [mido.Message("control_change", channel=2, control=0, value=64)],
}

path = os.path.join(sys.argv[1], "midi_out.txt")
if not os.path.exists(path):
    cannot_run(f"{path} was not written (mod_tests did not run its MIDI Out cases)")
cases = {}
with open(path) as f:
    for line in f:
        parts = line.split()
        if parts:
            cases[parts[0]] = mido.parse_all([int(b) for b in parts[1:]])
failed = False
for name, expected in EXPECTED.items():
    got = cases.get(name)
    if got is None:
        print("case missing:", name)
        failed = True
    elif got != expected:
        print(name, "decoded", got, "expected", expected)
        failed = True
sys.exit(1 if failed else 0)
