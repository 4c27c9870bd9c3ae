#!/usr/bin/env python3
"""Runs oscdump (liblo-tools) on a free UDP port of 127.0.0.1, runs osc_send_ours, which sends
packets written by our OscPacketWriter through our socket to that port, and compares the lines
oscdump prints with the ones they must be.

    oscdump_prints_ours.py [WINE_RUN] PROGRAM

oscdump prints one line per message: the time tag as two 8-digit hex words, the address, the type
tags and the arguments (floats as "%f", texts in double quotes). A plain message is due
immediately and oscdump prints the time it arrived, so only the form of its time tag is compared;
the messages of a bundle carry the bundle's time tag. Exit code 77 without oscdump (a skip;
a failure where checks are required, testing/required_checks.py).
"""
import os
import queue
import re
import shutil
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from required_checks import cannot_run  # noqa: E402

# (time tag or None for "any", the rest of the line), in the order the program sends them.
EXPECTED = [
    (None, '/tessorn/values ffs 1.500000 -2.250000 "hello"'),
    (None, "/__PING"),
    (None, '/abc s "abcd"'),
    ("0000007b.40000000", "/osc/send fff 1.000000 -2.500000 440.000000"),
    ("0000007b.40000000", '/tessorn/name s "Tessorn-17"'),
]
TIME_TAG = re.compile(r"^[0-9a-f]{8}\.[0-9a-f]{8}$")


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def reader(stream, lines):
    for line in stream:
        lines.put(line.rstrip("\n"))


def wait_ready(port, lines, dump):
    """Sends "/ready" until oscdump prints it: oscdump then listens."""
    probe = b"/ready\0\0,\0\0\0"
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        for _ in range(100):
            if dump.poll() is not None:
                return False
            s.sendto(probe, ("127.0.0.1", port))
            try:
                while True:
                    if lines.get(timeout=0.1).partition(" ")[2].strip() == "/ready":
                        return True
            except queue.Empty:
                pass
    return False


def compare(got):
    problems = []
    for i, (tag, rest) in enumerate(EXPECTED):
        if i >= len(got):
            problems.append(f"line {i + 1}: missing, expected {rest!r}")
            continue
        first, _, printed = got[i].partition(" ")
        if not TIME_TAG.match(first) or (tag is not None and first != tag):
            problems.append(f"line {i + 1}: time tag {first!r}, expected {tag or 'a time tag'}")
        if printed.rstrip() != rest:
            problems.append(f"line {i + 1}: {printed.rstrip()!r}, expected {rest!r}")
    for extra in got[len(EXPECTED):]:
        problems.append(f"unexpected line {extra!r}")
    return problems


def main():
    command = sys.argv[1:]
    if not command:
        print("usage: oscdump_prints_ours.py [WINE_RUN] PROGRAM")
        return 2
    if not shutil.which("oscdump"):
        cannot_run("oscdump is missing (package liblo-tools)")
    port = free_udp_port()
    dump = subprocess.Popen(["oscdump", "-L", str(port)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    lines = queue.Queue()
    threading.Thread(target=reader, args=(dump.stdout, lines), daemon=True).start()
    try:
        if not wait_ready(port, lines, dump):
            print(f"FAIL: oscdump does not listen on port {port}")
            return 1
        sender = subprocess.run(command + [str(port)], timeout=90)
        got = []
        deadline = time.monotonic() + 5.0
        while time.monotonic() < deadline:
            try:
                got.append(lines.get(timeout=0.5))
            except queue.Empty:
                if len(got) >= len(EXPECTED):
                    break
    finally:
        dump.terminate()
        try:
            _, errors = dump.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            dump.kill()
            _, errors = dump.communicate()
    print("oscdump printed:")
    for line in got:
        print("  " + line)
    if errors.strip():
        print("oscdump reported:\n" + errors)
    if sender.returncode != 0:
        print(f"FAIL: the sender ended with {sender.returncode}")
        return 1
    problems = compare(got)
    for p in problems:
        print("FAIL: " + p)
    if problems:
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
