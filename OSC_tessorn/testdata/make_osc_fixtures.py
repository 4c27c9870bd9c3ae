#!/usr/bin/env python3
"""Writes the OSC fixtures of the packet tests into OUTPUT_FOLDER:

- struct_<name>.bin: packets written with Python's struct module, an independent writer of the
  OSC 1.0 layout (big-endian numbers, texts padded with 1 to 4 zero bytes, "#bundle" with a 64-bit
  time tag and size-prefixed elements);
- oscsend_<name>.bin: datagrams that oscsend (liblo-tools) sends, caught by a UDP socket on
  127.0.0.1;
- liblo_<name>.bin: messages and bundles that python3-liblo sends, caught the same way.

    python3 make_osc_fixtures.py OUTPUT_FOLDER

The cases here and in OscPackets_test.cpp are the same by construction; keep them in step.
"""
import os
import socket
import struct
import subprocess
import sys


def padded(text):
    return text + b"\0" * (4 - len(text) % 4)


def message(address, args):
    """args: a list of ('f', float) and ('s', bytes); the tag slots are filled in order."""
    tags = b"," + b"".join(kind.encode() for kind, _ in args)
    body = padded(address) + padded(tags)
    for kind, value in args:
        body += struct.pack(">f", value) if kind == "f" else padded(value)
    return body


def bundle(tag, messages):
    out = b"#bundle\0" + struct.pack(">II", tag >> 32, tag & 0xFFFFFFFF)
    for m in messages:
        out += struct.pack(">I", len(m)) + m
    return out


STRUCT_CASES = {
    "ping": message(b"/__PING", []),
    "pong": message(b"/__PONG", [("s", b"Tessorn-17")]),
    "four_char_address": message(b"/abc", [("f", 0.5)]),
    "three_floats_bundle": bundle(0x0000000500000000, [message(b"/osc/send", [("f", 1.0), ("f", -2.5), ("f", 440.0)])]),
    "two_messages_bundle": bundle(0x123456789ABCDEF0, [message(b"/abcde", [("s", b"abcd")]), message(b"/x", [])]),
    "tag_zero_bundle": bundle(1, [message(b"/t", [("f", 3.0)])]),
    "tag_max_bundle": bundle(0xFFFFFFFFFFFFFFFE, [message(b"/t", [("f", 3.0)])]),
}


def catch(send):
    """Runs send(port) and answers the datagrams a socket on 127.0.0.1 received meanwhile."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    s.settimeout(5.0)
    count = send(s.getsockname()[1])
    datagrams = [s.recvfrom(65536)[0] for _ in range(count)]
    s.close()
    return datagrams


def oscsend(port):
    subprocess.run(["oscsend", "127.0.0.1", str(port), "/oscsend/values", "ifs", "7", "1.5", "hello"], check=True)
    subprocess.run(["oscsend", "127.0.0.1", str(port), "/oscsend/none"], check=True)
    return 2


def liblo_send(port):
    import liblo

    target = liblo.Address("127.0.0.1", port, liblo.UDP)
    liblo.send(target, liblo.Message("/liblo/message", ("f", 0.25), ("i", -3), ("s", "text")))
    first = liblo.Message("/liblo/first", ("f", 1.0), ("f", 2.0), ("f", 3.0))
    second = liblo.Message("/liblo/second", ("s", "abc"))
    liblo.send(target, liblo.Bundle((1000, 0.5), first, second))
    return 2


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = dict(("struct_" + name, data) for name, data in STRUCT_CASES.items())
    for name, data in zip(["values", "none"], catch(oscsend)):
        files["oscsend_" + name] = data
    for name, data in zip(["message", "bundle"], catch(liblo_send)):
        files["liblo_" + name] = data
    for name, data in files.items():
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
