#!/usr/bin/env python3
"""Writes an image of an Akai sampler CD (a file of 2048-byte blocks) for the Akai library's tests
and the import's program test: the reader takes it in place of a drive when TESSORN_AKAI_IMAGE
names it.

Usage: make_akai_image.py OUT.img [--json]
  --json  also prints the layout written (names, rates, lengths, loops) as JSON on standard output.

The medium, in blocks of 8192 bytes (numbers little-endian): the Akai signature at bytes 8 to 135;
the partition table in block 2 from byte 1280 (count, a spare byte, one 16-bit size per partition);
each partition's first block lists its volumes (16-byte entries from byte 202: name, a non-zero
word, first block); each volume's first block is its directory (24-byte entries: name, four spare
bytes, the type letter with bit 7 for the extended form, a 24-bit size, the first block, a non-zero
word). Programs: a header of 150 bytes (192 extended) and keygroups of the same size; samples: a
header of 150 bytes (180 extended) and 16-bit mono words.

The layout (LAYOUT below): partition "A" with volume "PIANO" (program "PIANO" over a stereo pair
"PIANO C3-L"/"PIANO C3-R" at 44100 Hz with a loop, and a mono "BASS" in the extended form at
22050 Hz) and volume "STRINGS" (extended program "STRINGS", sample "VIOLIN" with two loops, and a
program "SPLIT" whose three blocks have a sample "INNER" inside them); partition "B" with volume
"DRUMS" (program "KIT", sample "KICK" at 32000 Hz).
"""
import json
import math
import struct
import sys

BLOCK = 8192
IMAGE_BLOCK = 2048
CHARS = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-."


def akai_name(text):
    """12 bytes in the sampler's character set, padded with spaces."""
    codes = [CHARS.index(c) for c in text.upper()]
    if len(codes) > 12:
        raise ValueError("name longer than 12 characters: " + text)
    return bytes(codes + [10] * (12 - len(codes)))


def signature():
    return b"".join(struct.pack("<H", (9999 + 3333 * k) % 65536) for k in range(64))


def sample_words(length, period, amplitude):
    return [int(round(amplitude * math.sin(2 * math.pi * k / period))) for k in range(length)]


def sample_file(s):
    h = 180 if s["extended"] else 150
    head = bytearray(h)
    head[0] = 3
    head[1] = 1 if s["nominal"] == 44100 else 0
    head[2] = s["root"]
    head[3:15] = akai_name(s["name"])
    loops = s.get("loops", [])
    head[16] = len(loops)
    head[19] = s.get("loop_mode", 0)
    head[20] = s.get("fine", 0) & 0xFF
    head[21] = s.get("semitone", 0) & 0xFF
    words = s["words"]
    struct.pack_into("<I", head, 26, len(words))
    struct.pack_into("<I", head, 30, 0)
    struct.pack_into("<I", head, 34, len(words) - 1)
    for i, (point, length, time) in enumerate(loops[:8]):
        struct.pack_into("<IHIH", head, 38 + 12 * i, point, 0, length, time)
    struct.pack_into("<H", head, 138, s["rate"])
    return bytes(head) + struct.pack("<%dh" % len(words), *words)


def program_file(p):
    h = 192 if p["extended"] else 150
    head = bytearray(h)
    head[0] = 1
    head[3:15] = akai_name(p["name"])
    head[42] = len(p["keygroups"])
    data = bytearray(head)
    for kg in p["keygroups"]:
        g = bytearray(h)
        g[0] = 2
        g[3] = kg["low"]
        g[4] = kg["high"]
        g[5] = kg.get("fine", 0) & 0xFF
        g[6] = kg.get("semitone", 0) & 0xFF
        for z, zone in enumerate(kg["zones"]):
            at = 34 + 24 * z
            g[at:at + 12] = akai_name(zone["sample"])
            g[at + 12] = zone.get("vlow", 0)
            g[at + 13] = zone.get("vhigh", 127)
            g[at + 14] = zone.get("fine", 0) & 0xFF
            g[at + 15] = zone.get("semitone", 0) & 0xFF
            g[at + 18] = zone.get("pan", 0) & 0xFF
            g[at + 19] = zone.get("loop_mode", 0)
            g[132 + z] = zone.get("byte_a", 0)
        for z in range(len(kg["zones"]), 4):
            at = 34 + 24 * z
            g[at:at + 12] = bytes([10] * 12)
        data += g
    return bytes(data)


def build(layout):
    image = bytearray()

    def put_at(offset, payload):
        end = offset + len(payload)
        if len(image) < end:
            image.extend(bytes(end - len(image)))
        image[offset:end] = payload

    def put(block, payload):
        put_at(block * BLOCK, payload)

    put_at(8, signature())
    table = bytearray(128)
    table[0] = len(layout)
    start = 0
    for i, partition in enumerate(layout):
        struct.pack_into("<H", table, 2 + 2 * i, partition["size"])
        volume_list = bytearray(16 * 128)
        for v, volume in enumerate(partition["volumes"]):
            at = 16 * v
            volume_list[at:at + 12] = akai_name(volume["name"])
            struct.pack_into("<HH", volume_list, at + 12, 1, volume["block"])
            directory = bytearray()
            for f in volume["files"]:
                payload = program_file(f) if f["kind"] == "p" else sample_file(f)
                f["size"] = len(payload)
                letter = ord(f["kind"]) | (0x80 if f["extended"] else 0)
                directory += akai_name(f["name"]) + bytes(4) + bytes([letter])
                directory += struct.pack("<I", len(payload))[:3] + struct.pack("<HH", f["block"], 1)
                if "inside" in f:
                    # Another file begins in this one's second block: the rest of this one lies
                    # behind it, from block "inside" on.
                    put(start + f["block"], payload[:BLOCK])
                    put(start + f["inside"], payload[BLOCK:])
                else:
                    put(start + f["block"], payload)
            put(start + volume["block"], bytes(directory))
        put_at(start * BLOCK + 202, bytes(volume_list))
        start += partition["size"]
    put_at(2 * BLOCK + 1280, bytes(table))
    total = start * BLOCK
    if len(image) < total:
        image.extend(bytes(total - len(image)))
    if len(image) % IMAGE_BLOCK:
        image.extend(bytes(IMAGE_BLOCK - len(image) % IMAGE_BLOCK))
    return bytes(image)


def layout():
    piano_l = dict(kind="s", name="PIANO C3-L", extended=False, nominal=44100, rate=44100, root=60,
                   words=sample_words(6000, 100, 12000), loops=[(4032, 2000, 100)], block=20)
    piano_r = dict(kind="s", name="PIANO C3-R", extended=False, nominal=44100, rate=44100, root=60,
                   words=sample_words(6000, 50, -9000), loops=[(4032, 2000, 100)], block=22)
    bass = dict(kind="s", name="BASS", extended=True, nominal=22050, rate=22050, root=36,
                words=sample_words(3000, 200, 15000), block=24)
    piano = dict(kind="p", name="PIANO", extended=False, block=26, keygroups=[
        dict(low=48, high=71, zones=[dict(sample="PIANO C3-L", pan=-50),
                                     dict(sample="PIANO C3-R", pan=50)]),
        dict(low=24, high=47, zones=[dict(sample="BASS", vlow=0, vhigh=127)])])
    violin = dict(kind="s", name="VIOLIN", extended=False, nominal=44100, rate=44100, root=67,
                  words=sample_words(5000, 80, 10000),
                  loops=[(2560, 500, 5), (4000, 1000, 0)], block=40)
    strings = dict(kind="p", name="STRINGS", extended=True, block=42, keygroups=[
        dict(low=0, high=127, semitone=1, zones=[dict(sample="VIOLIN", fine=-127)])])
    split_zone = dict(sample="VIOLIN")
    split = dict(kind="p", name="SPLIT", extended=False, block=50, inside=53,
                 keygroups=[dict(low=k, high=k, zones=[split_zone]) for k in range(110)])
    inner = dict(kind="s", name="INNER", extended=False, nominal=44100, rate=44100, root=60,
                 words=sample_words(5000, 64, 8000), block=51)
    kick = dict(kind="s", name="KICK", extended=False, nominal=44100, rate=32000, root=36,
                words=sample_words(3200, 160, 16000), block=10)
    kit = dict(kind="p", name="KIT", extended=False, block=12, keygroups=[
        dict(low=36, high=36, zones=[dict(sample="KICK")])])
    return [
        dict(size=100, volumes=[
            dict(name="PIANO", block=3, files=[piano_l, piano_r, bass, piano]),
            dict(name="STRINGS", block=4, files=[violin, strings, split, inner])]),
        dict(size=20, volumes=[dict(name="DRUMS", block=5, files=[kick, kit])]),
    ]


def describe(parts):
    out = []
    for letter, partition in zip("ABCDEFGHIJKLMNOPQRSTUVWXYZ", parts):
        volumes = []
        for volume in partition["volumes"]:
            files = []
            for f in volume["files"]:
                entry = dict(kind=f["kind"], name=f["name"], extended=f["extended"],
                             size=f["size"])
                if f["kind"] == "s":
                    entry.update(rate=f["rate"], nominal=f["nominal"], length=len(f["words"]),
                                 root=f["root"], loops=f.get("loops", []))
                files.append(entry)
            volumes.append(dict(name=volume["name"], files=files))
        out.append(dict(name=letter, volumes=volumes))
    return out


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    parts = layout()
    image = build(parts)
    with open(argv[1], "wb") as f:
        f.write(image)
    if "--json" in argv[2:]:
        print(json.dumps(describe(parts), indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
