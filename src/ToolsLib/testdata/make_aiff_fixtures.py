#!/usr/bin/env python3
"""AIFF and AIFF-C test files for the audio file tests, from writers other than the program's.

    make_aiff_fixtures.py DIR          writes the files into DIR
    make_aiff_fixtures.py --read-back FILE
                                       prints what sox, libsndfile (python soundfile) and
                                       sndfile-info read from FILE

Files under the ".aiff" name (which sox writes as plain AIFF) come with NAME.s32 likewise.
Every sample file NAME.aif comes with NAME.s32 (sox's reading of it as raw 32-bit integers,
native byte order) or NAME.f32 (32-bit floats). Files with markers and an instrument chunk are
written with python's struct module; sox copies one of them as sox copies it.
"""
import math
import os
import re
import struct
import subprocess
import sys


def need_soundfile():
    """Imports soundfile, moving to the system's python when this one lacks it."""
    try:
        import soundfile  # noqa: F401
        return soundfile
    except ImportError:
        system = "/usr/bin/python3"
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
            os.execv(system, [system] + sys.argv)
        raise


def sox(*args):
    subprocess.run(["sox", *args], check=True)


def ext80(rate):
    """The 80-bit extended number of a positive rate, big-endian."""
    mantissa, exponent = math.frexp(rate)
    exponent -= 1
    return struct.pack(">HQ", exponent + 16383, int(rate * 2 ** (63 - exponent)))


def chunk(tag, body):
    return tag + struct.pack(">I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def pstring(text):
    data = bytes([len(text)]) + text
    return data + (b"\0" if len(data) % 2 else b"")


def aiff_with_loop(frames, channels, markers, instrument, offset=0, sound_first=False):
    """16-bit AIFF of a ramp with a MARK chunk (id, position, name) and an INST chunk (none when
    markers is None); offset bytes of padding before the samples; "SSND" first when asked."""
    comm = chunk(b"COMM", struct.pack(">hIh", channels, frames, 16) + ext80(44100.0))
    loop = b""
    if markers is not None:
        mark = struct.pack(">H", len(markers)) + b"".join(
            struct.pack(">hI", i, pos) + pstring(name) for i, pos, name in markers)
        base, mode, begin, end = instrument
        inst = struct.pack(">bbbbbbhhhhhhh", base, 0, 0, 127, 0, 127, 0, mode, begin, end, 0, 0, 0)
        loop = chunk(b"MARK", mark) + chunk(b"INST", inst)
    samples = [(i * 97) % 60000 - 30000 for i in range(frames * channels)]
    ssnd = chunk(b"SSND", struct.pack(">II", offset, 0) + b"\x55" * offset +
                 struct.pack(">%dh" % len(samples), *samples))
    body = b"AIFF" + (ssnd + comm + loop if sound_first else comm + loop + ssnd)
    return b"FORM" + struct.pack(">I", len(body)) + body


def sox_reading(path, stem):
    """NAME.s32 (or .f32 for float files) as sox reads NAME.aif."""
    kind = "f32" if stem.startswith("fl32") else "s32"
    sox(path, "-t", kind, os.path.join(os.path.dirname(path), stem + "." + kind))


def make(out):
    os.makedirs(out, exist_ok=True)

    def at(name):
        return os.path.join(out, name)

    # sox: plain AIFF of every width, AIFF-C "NONE" and "fl32"; a chord so that channels differ.
    made = []
    for bits, channels, seconds in [(8, 1, 0.05), (16, 1, 0.05), (16, 2, 0.05), (24, 1, 0.05),
                                    (24, 2, 0.05), (32, 2, 0.05)]:
        stem = "sox%d_%dch" % (bits, channels)
        sox("-n", "-r", "44100", "-c", str(channels), "-b", str(bits), at(stem + ".aif"),
            "synth", str(seconds), "sine", "440", "sine", "660", "gain", "-0.5")
        made.append(stem)
    for bits, channels, seconds in [(16, 2, 0.05), (24, 1, 0.05), (16, 2, 0.001)]:
        stem = "aifc%d_%dch%s" % (bits, channels, "_small" if seconds < 0.01 else "")
        sox("-n", "-r", "48000", "-c", str(channels), "-b", str(bits), "-t", "aifc", at(stem + ".aif"),
            "synth", str(seconds), "sine", "440", "sine", "660", "gain", "-0.5")
        made.append(stem)
    for channels, seconds in [(2, 0.05), (1, 0.001)]:
        stem = "fl32_%dch%s" % (channels, "_small" if seconds < 0.01 else "")
        sox("-n", "-r", "44100", "-c", str(channels), "-b", "32", "-e", "floating-point", "-t", "aifc",
            at(stem + ".aif"), "synth", str(seconds), "sine", "440", "sine", "660", "gain", "-0.5")
        made.append(stem)

    # libsndfile: AIFF-C "sowt" (little-endian samples) and the compressed kinds the reader refuses.
    soundfile = need_soundfile()
    import numpy
    ramp = (numpy.arange(400, dtype=numpy.int32).reshape(200, 2) * 150 - 30000).astype(numpy.int16)
    soundfile.write(at("sowt16_2ch.aif"), ramp, 44100, format="AIFF", subtype="PCM_16", endian="LITTLE")
    soundfile.write(at("sowt16_2ch_small.aif"), ramp[:40], 44100, format="AIFF", subtype="PCM_16",
                    endian="LITTLE")
    made += ["sowt16_2ch", "sowt16_2ch_small"]
    for subtype in ["ULAW", "ALAW"]:
        soundfile.write(at(subtype.lower() + ".aif"), ramp, 44100, format="AIFF", subtype=subtype)
    soundfile.write(at("lpcm24le.aif"), ramp.astype(numpy.int32) << 16, 44100, format="AIFF",
                    subtype="PCM_24", endian="LITTLE")

    # struct: markers with names of odd and even length, a forward and backward sustain loop from
    # marker 1 to 2; a loop whose end marker is missing; and the same loop as sox copies it.
    with open(at("loop.aif"), "wb") as f:
        f.write(aiff_with_loop(10000, 1, [(1, 1000, b"abc"), (2, 5000, b"loop")], (48, 2, 1, 2)))
    with open(at("loop_small.aif"), "wb") as f:
        f.write(aiff_with_loop(40, 2, [(1, 4, b"abc"), (2, 30, b"loop")], (48, 1, 1, 2)))
    with open(at("loop_missing_end.aif"), "wb") as f:
        f.write(aiff_with_loop(10000, 1, [(1, 1000, b"abc"), (2, 5000, b"")], (50, 1, 1, 7)))
    with open(at("loop_forward.aif"), "wb") as f:
        f.write(aiff_with_loop(10000, 2, [(1, 1000, b""), (2, 5000, b"")], (60, 1, 1, 2)))
    sox(at("loop_forward.aif"), at("loop_sox.aif"))
    # "SSND" before "COMM", its samples 8 bytes after its offset field.
    with open(at("sound_first.aif"), "wb") as f:
        f.write(aiff_with_loop(1000, 2, None, None, offset=8, sound_first=True))
    made += ["loop", "loop_sox", "sound_first"]

    # sox under the ".aiff" name, which users' files carry as often as ".aif".
    for bits, channels in [(16, 2), (32, 1)]:
        stem = "aiffname%d_%dch" % (bits, channels)
        sox("-n", "-r", "44100", "-c", str(channels), "-b", str(bits), at(stem + ".aiff"),
            "synth", "0.05", "sine", "440", "sine", "660", "gain", "-0.5")
        sox(at(stem + ".aiff"), "-t", "s32", at(stem + ".s32"))

    # WAV data under an AIFF name.
    sox("-n", "-r", "44100", "-c", "1", "-b", "16", at("wave.wav"), "synth", "0.01", "sine", "440")

    for stem in made:
        sox_reading(at(stem + ".aif"), stem)


def read_back(path):
    """Lines: 'soundfile FRAMES CHANNELS RATE' and its int16 samples, 'sox' and sox's int16
    samples, 'loop MODE START END' from sndfile-info's MARK and INST sections."""
    soundfile = need_soundfile()
    data, rate = soundfile.read(path, dtype="int16", always_2d=True)
    print("soundfile", data.shape[0], data.shape[1], rate)
    print("soundfile-samples", " ".join(str(v) for v in data.reshape(-1)))
    raw = subprocess.run(["sox", path, "-t", "s16", "-e", "signed", "-"], check=True,
                         stdout=subprocess.PIPE).stdout
    values = struct.unpack("<%dh" % (len(raw) // 2), raw)
    print("sox-samples", " ".join(str(v) for v in values))
    info = subprocess.run(["sndfile-info", path], check=True, stdout=subprocess.PIPE).stdout.decode()
    positions = dict(re.findall(r"Mark ID\s*:\s*(\d+)\s*\n\s*Position\s*:\s*(\d+)", info))
    sustain = re.search(r"Sustain\s*\n\s*mode\s*:\s*\d+ => (\w+)\s*\n\s*begin\s*:\s*(\d+)\s*\n\s*end\s*:\s*(\d+)",
                        info)
    base = re.search(r"Base Note\s*:\s*(-?\d+)", info)
    if sustain:
        print("loop", sustain.group(1), positions.get(sustain.group(2), "-"),
              positions.get(sustain.group(3), "-"))
    if base:
        print("base", base.group(1))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--read-back":
        read_back(sys.argv[2])
    elif len(sys.argv) == 2:
        make(sys.argv[1])
    else:
        sys.exit(__doc__)
