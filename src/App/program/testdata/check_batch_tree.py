#!/usr/bin/env python3
"""Checks what the batch processing test had the program make of make_batch_tree.py's tree:

    check_batch_tree.py TREE

With only the audio kind chosen, TREE/converted must hold:
- the source's sub-folders, rebuilt, with every readable WAV and AIFF file of the source under its
  own name: its rate, channels and length as sox reads the source, 16 bits, an "Anal" chunk, and
  the samples as the 16-bit writer stores the words it read (float x 32767, truncated: a 16-bit word
  comes back one step nearer zero, a 24-bit word as float32 arithmetic rounds it);
- nothing of the ensemble, the text file or the broken WAV;
- "BatchLog.txt": exactly a folder line ("\\n", the folder as Windows names it, "\\n\\n") before
  the files of each folder and one line per file, name, two tabs and "Writing: OK" (the broken WAV:
  "Writing: Bad file ERROR"); the files in any order the system lists them.
Prints each finding; the exit code is 1 when any is wrong.
"""
import os
import re
import struct
import subprocess
import sys

# The files converted, by their folder below the source, and the result each logs.
EXPECTED = {
    ("", "tone.wav"): "Writing: OK",
    ("level1", "pad.aif"): "Writing: OK",
    ("level1", "broken.wav"): "Writing: Bad file ERROR",
    ("level1/level2", "deep.wav"): "Writing: OK",
    ("level1/level2", "low.aiff"): "Writing: OK",
}


def windows_folder(path):
    return "Z:" + path.replace("/", "\\") + "\\"


def sox_info(path, switch):
    return subprocess.run(["sox", "--i", switch, path], capture_output=True, text=True, check=True).stdout.strip()


def words32(path):
    """The samples, interleaved, as signed 32-bit words (a 16-bit word in the upper half)."""
    raw = subprocess.run(["sox", "-D", path, "-t", "raw", "-e", "signed-integer", "-b", "32", "-L", "-"],
                         capture_output=True, check=True).stdout
    return struct.unpack("<%di" % (len(raw) // 4), raw)


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def written_word(word32):
    """The 16-bit word that a sample read as word32 becomes: read x 2^-31 into a float, written as
    the float x 32767 (float arithmetic), truncated toward zero."""
    value = f32(word32 * 2.0 ** -31)
    product = f32(value * 32767.0)
    return max(-32768, min(32767, int(product)))


def chunk_ids(path):
    with open(path, "rb") as f:
        data = f.read()
    big = data[:4] == b"FORM"
    ids = []
    at = 12
    while at + 8 <= len(data):
        size = struct.unpack(">I" if big else "<I", data[at + 4:at + 8])[0]
        ids.append(data[at:at + 4].decode("latin-1"))
        at += 8 + size + (size & 1)
    return ids


def parse_log(text):
    """(folder, name, result) in log order, or None when the text is not folder lines and file lines
    alone."""
    token = re.compile(r"\n([^\n]*)\n\n|([^\t\n]+)\t\t([^\n]*)\n")
    entries, folder, at = [], None, 0
    while at < len(text):
        m = token.match(text, at)
        if m is None:
            print(f"BatchLog.txt: unexpected text at {at}: {text[at:at + 60]!r}")
            return None
        if m.group(1) is not None:
            if m.group(1) == folder:
                print(f"BatchLog.txt: folder line repeated for {folder}")
                return None
            folder = m.group(1)
        elif folder is None:
            print("BatchLog.txt: a file line before any folder line")
            return None
        else:
            entries.append((folder, m.group(2), m.group(3)))
        at = m.end()
    return entries


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    tree = os.path.abspath(sys.argv[1])
    source, converted = os.path.join(tree, "source"), os.path.join(tree, "converted")
    wrong = 0

    log_path = os.path.join(converted, "BatchLog.txt")
    if not os.path.exists(log_path):
        print("BatchLog.txt: missing")
        return 1
    with open(log_path, "rb") as f:
        text = f.read().decode("latin-1")
    print("BatchLog.txt:\n" + text)
    entries = parse_log(text)
    if entries is None:
        wrong += 1
    else:
        found = {}
        for folder, name, result in entries:
            relative = folder[len(windows_folder(source)):].rstrip("\\").replace("\\", "/")
            if not folder.startswith(windows_folder(source)) or (relative, name) in found:
                print(f"BatchLog.txt: {name} in {folder} is not one of the source's files, or twice")
                wrong += 1
            found[(relative, name)] = result
        if found != EXPECTED:
            print(f"BatchLog.txt: files and results {sorted(found.items())}, expected {sorted(EXPECTED.items())}")
            wrong += 1

    made = sorted(os.path.relpath(os.path.join(d, n), converted).replace(os.sep, "/")
                  for d, _, names in os.walk(converted) for n in names)
    expected_files = sorted(["BatchLog.txt"] + [(f + "/" if f else "") + n
                                                for (f, n), r in EXPECTED.items() if r == "Writing: OK"])
    if made != expected_files:
        print(f"converted tree: {made}, expected {expected_files}")
        wrong += 1

    for (folder, name), result in EXPECTED.items():
        if result != "Writing: OK":
            continue
        src = os.path.join(source, *folder.split("/"), name) if folder else os.path.join(source, name)
        dst = os.path.join(converted, *folder.split("/"), name) if folder else os.path.join(converted, name)
        if not os.path.exists(dst):
            continue
        form = tuple(sox_info(dst, s) for s in ("-r", "-c", "-s", "-b"))
        want = tuple(sox_info(src, s) for s in ("-r", "-c", "-s")) + ("16",)
        ids = chunk_ids(dst)
        before, after = words32(src), words32(dst)
        expected = [written_word(w) for w in before]
        got = [w >> 16 for w in after]
        nearer = sum(1 for w, g in zip(before, got) if w != 0 and abs(g << 16) < abs(w))
        print(f"{folder}/{name}: {form[0]} Hz, {form[1]} channels, {form[2]} frames, {form[3]} bits, "
              f"chunks {ids}; {nearer} of {len(before)} samples nearer zero")
        if form != want:
            print(f"{name}: expected rate, channels, frames and bits {want}")
            wrong += 1
        if "Anal" not in ids:
            print(f"{name}: no Anal chunk")
            wrong += 1
        if got != expected:
            first = next((i for i, (g, e) in enumerate(zip(got, expected)) if g != e), min(len(got), len(expected)))
            print(f"{name}: samples differ from the 16-bit writer's words first at {first} "
                  f"({len(got)} read, {len(expected)} expected)")
            wrong += 1
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
