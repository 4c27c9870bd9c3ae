"""Decodes the MIDI bytes ksa_tests sent through its output double (one message a line) with mido
and checks that 1-, 2- and 3-byte messages are whole messages of the expected types."""
import os
import sys

import mido

path = os.path.join(sys.argv[1], "sent.txt")
if not os.path.exists(path):
    print("no sent.txt: ksa_tests did not write it")
    sys.exit(77)
with open(path) as f:
    lines = [l.split() for l in f if l.strip()]
expected = ["note_on", "clock", "start", "stop", "program_change", "control_change", "pitchwheel",
            "aftertouch"]
decoded = [mido.Message.from_bytes([int(b) for b in line]) for line in lines]
types = [m.type for m in decoded]
print(decoded)
if types != expected:
    print("decoded", types, "expected", expected)
    sys.exit(1)
sizes = sorted({len(line) for line in lines})
if sizes != [1, 2, 3]:
    print("message sizes", sizes)
    sys.exit(1)
