#!/usr/bin/env python3
"""Writes the image of tools/make_akai_image.py into FOLDER/akai.img and what the library must find
on it into FOLDER/akai-expected.txt, one tab-separated line per volume, sample and program:
  V  partition  volume  samples  programs
  S  partition  volume  name  length  rate  nominal  root  loop-start  loop-length  check
(check: the sum of (k + 1) * word k, modulo 2^32)
  P  partition  volume  name  keygroups  zones
Loops as the sampler plays them: of the loops with a non-zero time, the one that begins first; a
loop ends at its point rounded down to 64 words, plus one."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import make_akai_image  # noqa: E402


def loop_of(sample):
    best = None
    for point, length, time in sample.get("loops", [])[:8]:
        position = point - point % 64 + 1
        if time != 0 and (best is None or position - length < best[0]):
            best = (position - length, length)
    return best or (0, 0)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    parts = make_akai_image.layout()
    with open(os.path.join(folder, "akai.img"), "wb") as f:
        f.write(make_akai_image.build(parts))
    lines = []
    for p, partition in enumerate(parts):
        for v, volume in enumerate(partition["volumes"]):
            samples = [f for f in volume["files"] if f["kind"] == "s"]
            programs = [f for f in volume["files"] if f["kind"] == "p"]
            lines.append("V\t%d\t%d\t%d\t%d" % (p, v, len(samples), len(programs)))
            for s in samples:
                start, length = loop_of(s)
                lines.append("S\t%d\t%d\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d" % (
                    p, v, s["name"], len(s["words"]), s["rate"], s["nominal"], s["root"], start,
                    length, sum((k + 1) * w for k, w in enumerate(s["words"])) % 2**32))
            for g in programs:
                zones = sum(len(k["zones"]) for k in g["keygroups"])
                lines.append("P\t%d\t%d\t%s\t%d\t%d" % (p, v, g["name"], len(g["keygroups"]), zones))
    with open(os.path.join(folder, "akai-expected.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
