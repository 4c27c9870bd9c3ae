#!/usr/bin/env python3
"""Writes the WAV files that mod_tests and tessorn_tests load into tables, made by sox from raw
samples:

    python3 make_table_wavs.py OUTPUT_FOLDER

    stereo16.wav: 16-bit stereo at 8000 Hz, left 16384, -16384, 8192, 0;
                  right 0, 16384, -8192, -32768 (channel means 0.25, 0, 0, -0.5)
    stereo16.aiff: the same samples in an AIFF file under the ".aiff" name
    mono24.wav:   24-bit mono at 22050 Hz, 0x400000, -0x200000, 0x100000 (0.5, -0.25, 0.125)
    saw220.wav:   16-bit mono at 44100 Hz, one second of sox's 220 Hz sawtooth at half scale (periods
                  of 200.45 frames, for the analysis marks the grain players follow)
    sine_root69.wav: 32-bit float mono at 44100 Hz, 4410 frames of sox's 441 Hz sine at half scale,
                  written again by libsndfile with root key 69 in its "smpl" chunk; sine_root69.f32
                  holds the samples as sox decodes them (native floats)
"""
import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys

# The libsndfile records of the WAV fixtures' writer.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ToolsLib", "testdata"))
from make_wav_fixtures import Info, Instrument  # noqa: E402


def sox_from_raw(raw, out, rate, bits, channels):
    subprocess.run(["sox", "-t", "raw", "-r", str(rate), "-e", "signed-integer", "-b", str(bits),
                    "-c", str(channels), "-L", raw, out], check=True)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    raw = os.path.join(folder, "samples.raw")
    left = [16384, -16384, 8192, 0]
    right = [0, 16384, -8192, -32768]
    with open(raw, "wb") as f:
        for l, r in zip(left, right):
            f.write(struct.pack("<hh", l, r))
    sox_from_raw(raw, os.path.join(folder, "stereo16.wav"), 8000, 16, 2)
    sox_from_raw(raw, os.path.join(folder, "stereo16.aiff"), 8000, 16, 2)
    with open(raw, "wb") as f:
        for v in [0x400000, -0x200000, 0x100000]:
            f.write(struct.pack("<i", v)[:3])
    sox_from_raw(raw, os.path.join(folder, "mono24.wav"), 22050, 24, 1)
    os.remove(raw)
    subprocess.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", os.path.join(folder, "saw220.wav"),
                    "synth", "1", "sawtooth", "220", "vol", "0.5"], check=True)
    sine_with_root_key(folder)


def sine_with_root_key(folder):
    frames = 4410
    made = os.path.join(folder, "sine_sox.wav")
    subprocess.run(["sox", "-D", "-r", "44100", "-n", "-r", "44100", "-c", "1", "-b", "32", "-e", "floating-point", made,
                    "synth", "%ds" % frames, "sine", "441", "vol", "0.5"], check=True)
    raw = os.path.join(folder, "sine_root69.f32")
    subprocess.run(["sox", made, "-t", "f32", raw], check=True)
    with open(raw, "rb") as f:
        samples = (ctypes.c_float * frames).from_buffer_copy(f.read(4 * frames))
    lib = ctypes.CDLL(ctypes.util.find_library("sndfile"))
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(Info)]
    lib.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    lib.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    SFM_WRITE, SF_FORMAT_WAV_FLOAT, SFC_SET_INSTRUMENT = 0x20, 0x010006, 0x10D1
    path = os.path.join(folder, "sine_root69.wav")
    info = Info(0, 44100, 1, SF_FORMAT_WAV_FLOAT, 0, 0)
    handle = lib.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
    if not handle:
        raise SystemExit("libsndfile cannot write " + path)
    inst = Instrument()
    inst.basenote, inst.key_lo, inst.key_hi, inst.velocity_lo, inst.velocity_hi = 69, 0, 127, 0, 127
    if not lib.sf_command(handle, SFC_SET_INSTRUMENT, ctypes.byref(inst), ctypes.sizeof(inst)):
        raise SystemExit("libsndfile refuses the instrument of " + path)
    lib.sf_writef_float(handle, samples, frames)
    lib.sf_close(handle)
    os.remove(made)


if __name__ == "__main__":
    main(sys.argv[1])
