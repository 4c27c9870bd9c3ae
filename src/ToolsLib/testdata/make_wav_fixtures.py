#!/usr/bin/env python3
"""Writes the WAV files that toolslib_tests loads, with independent writers: sox for the sample
formats (and the samples it decodes from them, as raw native 32-bit integers or floats beside each
file), libsndfile (through ctypes) for the "smpl" loops.

    python3 make_wav_fixtures.py OUTPUT_FOLDER

Files (a 440 Hz sine, and a 1000 Hz sine in the second channel; 441 frames at 44100 Hz):
    u8_mono, s16_mono, s16_stereo, s24_stereo (extensible), s32_stereo (extensible),
    f32_stereo (format 3), each NAME.wav with NAME.s32 or NAME.f32 as sox decodes it;
    s16_quad.wav (4 channels); ulaw.wav, alaw.wav, adpcm.wav (not PCM);
    loop_forward.wav, loop_alternating.wav, loop_backward.wav: 8000 frames of 16-bit mono with
    root key 64 and one loop from 1000 to 5000 (end exclusive) of the named mode.
"""
import ctypes
import ctypes.util
import os
import subprocess
import sys

SOX_FORMATS = {
    "u8_mono": (1, ["-b", "8", "-e", "unsigned-integer"], "s32"),
    "s16_mono": (1, ["-b", "16", "-e", "signed-integer"], "s32"),
    "s16_stereo": (2, ["-b", "16", "-e", "signed-integer"], "s32"),
    "s24_stereo": (2, ["-b", "24", "-e", "signed-integer"], "s32"),
    "s32_stereo": (2, ["-b", "32", "-e", "signed-integer"], "s32"),
    "f32_stereo": (2, ["-b", "32", "-e", "floating-point"], "f32"),
}
REFUSED = {
    "s16_quad": ["-c", "4", "-b", "16", "-e", "signed-integer"],
    "ulaw": ["-c", "1", "-e", "u-law"],
    "alaw": ["-c", "1", "-e", "a-law"],
    "adpcm": ["-c", "1", "-e", "ima-adpcm"],
}
LOOP_MODES = {"loop_forward": 801, "loop_backward": 802, "loop_alternating": 803}


def sox(*args):
    subprocess.run(["sox", *args], check=True)


def synth(path, channels, options):
    tones = ["sine", "440", "sine", "1000"][: 2 * channels]
    sox("-D", "-r", "44100", "-n", "-r", "44100", "-c", str(channels), *options, path, "synth", "441s", *tones,
        "gain", "-1")


class Loop(ctypes.Structure):
    _fields_ = [("mode", ctypes.c_int), ("start", ctypes.c_uint), ("end", ctypes.c_uint), ("count", ctypes.c_uint)]


class Instrument(ctypes.Structure):
    _fields_ = [("gain", ctypes.c_int), ("basenote", ctypes.c_byte), ("detune", ctypes.c_byte),
                ("velocity_lo", ctypes.c_byte), ("velocity_hi", ctypes.c_byte), ("key_lo", ctypes.c_byte),
                ("key_hi", ctypes.c_byte), ("loop_count", ctypes.c_int), ("loops", Loop * 16)]


class Info(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def write_loop_file(path, mode):
    lib = ctypes.CDLL(ctypes.util.find_library("sndfile"))
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(Info)]
    lib.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    lib.sf_writef_short.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    SFM_WRITE, SF_FORMAT_WAV_PCM16, SFC_SET_INSTRUMENT = 0x20, 0x010002, 0x10D1
    info = Info(0, 44100, 1, SF_FORMAT_WAV_PCM16, 0, 0)
    handle = lib.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
    if not handle:
        raise SystemExit("libsndfile cannot write " + path)
    inst = Instrument()
    inst.basenote, inst.loop_count = 64, 1
    inst.loops[0].mode, inst.loops[0].start, inst.loops[0].end = mode, 1000, 5000
    if not lib.sf_command(handle, SFC_SET_INSTRUMENT, ctypes.byref(inst), ctypes.sizeof(inst)):
        raise SystemExit("libsndfile refuses the instrument of " + path)
    frames = (ctypes.c_short * 8000)(*[(i % 100) * 300 - 15000 for i in range(8000)])
    lib.sf_writef_short(handle, frames, 8000)
    lib.sf_close(handle)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (channels, options, raw) in SOX_FORMATS.items():
        wav = os.path.join(out, name + ".wav")
        synth(wav, channels, options)
        sox(wav, "-t", raw, os.path.join(out, name + "." + raw))
    for name, options in REFUSED.items():
        sox("-D", "-r", "8000", "-n", "-r", "8000", *options, os.path.join(out, name + ".wav"), "synth", "441s", "sine", "440")
    for name, mode in LOOP_MODES.items():
        write_loop_file(os.path.join(out, name + ".wav"), mode)


if __name__ == "__main__":
    main()
