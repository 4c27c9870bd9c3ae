#!/usr/bin/env python3
"""Makes the folder tree that the batch processing test converts:

    make_batch_tree.py TREE SOURCE_TREE

TREE/source (made anew) holds, two levels deep, audio files written by sox and other files:

    tone.wav                    16-bit mono, 44100 Hz
    Song.ens                    an ensemble saved by the program (tests/data/sine-note.ens)
    level1/pad.aif              16-bit stereo AIFF, 22050 Hz
    level1/broken.wav           a WAV whose header breaks off
    level1/notes.txt            no audio
    level1/level2/deep.wav      24-bit mono, 48000 Hz
    level1/level2/low.aiff      16-bit mono AIFF, 8000 Hz

TREE/converted is the empty destination folder. check_batch_tree.py reads the result.
"""
import os
import shutil
import subprocess
import sys

# name: (sox's format options, synth arguments)
SOUNDS = {
    "tone.wav": (["-b", "16", "-c", "1", "-r", "44100"], ["0.5", "sine", "441", "vol", "0.7"]),
    "level1/pad.aif": (["-b", "16", "-c", "2", "-r", "22050"], ["0.4", "sine", "300", "sine", "500", "vol", "0.9"]),
    "level1/level2/deep.wav": (["-b", "24", "-c", "1", "-r", "48000"], ["0.3", "square", "200", "vol", "0.5"]),
    "level1/level2/low.aiff": (["-b", "16", "-c", "1", "-r", "8000"], ["0.25", "whitenoise", "vol", "0.8"]),
}


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    tree, sources = sys.argv[1], sys.argv[2]
    shutil.rmtree(tree, ignore_errors=True)
    source = os.path.join(tree, "source")
    os.makedirs(os.path.join(source, "level1", "level2"))
    os.makedirs(os.path.join(tree, "converted"))
    for name, (form, synth) in SOUNDS.items():
        path = os.path.join(source, *name.split("/"))
        # No dither: the samples are the synth's, rounded.
        subprocess.run(["sox", "-D", "-n"] + form + [path, "synth"] + synth, check=True)
    shutil.copyfile(os.path.join(sources, "tests", "data", "sine-note.ens"), os.path.join(source, "Song.ens"))
    with open(os.path.join(source, "level1", "broken.wav"), "wb") as out:
        out.write(b"RIFF\x10\x00\x00\x00WAVEjunkjunk")
    with open(os.path.join(source, "level1", "notes.txt"), "w") as out:
        out.write("not audio\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
