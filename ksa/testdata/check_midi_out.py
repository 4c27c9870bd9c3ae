"""Decodes the MIDI bytes ksa_tests sent through its output double (one message a line) with mido
and checks that 1-, 2- and 3-byte messages are whole messages of the expected types. Exit 77 when
ksa_tests wrote nothing
(a skip; a failure where checks are required, testing/required_checks.py)."""
import os
import sys

import mido

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from required_checks import cannot_run  # noqa: E402

path = os.path.join(sys.argv[1], "sent.txt")
if not os.path.exists(path):
    cannot_run(f"{path} was not written (ksa_tests did not run its MIDI output cases)")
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
