#!/usr/bin/env python3
"""Runs every check that can find itself unable to run in the state that causes it (an empty render
folder, a PATH without the tools it needs), once as a plain ctest run sees it and once as
tools/test.sh runs it (TESSORN_REQUIRE_CHECKS=1). The first must skip (exit code 77), the second
fail (exit code 1); each prints one line that names what is missing.

    required_checks_test.py PROJECT_ROOT
"""
import os
import shutil
import subprocess
import sys
import tempfile

# (script, arguments, what its one line must name, whether PATH holds only the basic tools).
# {empty} is an empty folder, {out} a folder the check may write into.
CASES = [
    ("src/audio/testdata/check_poly_render.py", ["{empty}", "{empty}"], "poly_synth.wav", False),
    ("src/audio/testdata/check_lfo_render.py", ["{empty}"], "lfo_amp.wav", False),
    ("src/audio/testdata/check_delay_renders.py", ["{empty}"], "diffuser-impulse.txt", False),
    ("src/ToolsLib/testdata/check_stream_renders.py", ["{empty}"], "stream-record-", False),
    ("src/ToolsLib/testdata/check_written_wavs.py", ["{empty}"], "NAME.wav", False),
    ("dsp/testdata/check_resampler_snr.py", ["{empty}"], "sine_2to1.f32", False),
    ("uia/testdata/check_blend.py", ["{empty}"], "blend.bin", False),
    ("ksa/testdata/check_midi_out.py", ["{empty}"], "sent.txt", False),
    ("src/mod/testdata/check_midi_out.py", ["{empty}"], "midi_out.txt", False),
    ("ksa/testdata/play_null_sink.py", ["wine-run", "program.exe", "mme", "{out}"], "pulseaudio", True),
    ("ksa/testdata/null_sink_run.py", ["{out}", "true"], "pulseaudio", True),
    ("src/tessorn/testdata/osc_null_sink.py", ["wine-run", "program.exe", "{out}"], "pulseaudio", True),
    ("OSC_tessorn/testdata/oscdump_prints_ours.py", ["program"], "oscdump", True),
    ("src/tessorn/osc/testdata/in_network_namespace.sh", ["true"], "network namespace", True),
]

# What the checks themselves run before they look for their tools.
BASIC_TOOLS = ["nice", "true"]


def run(root, script, args, bare_path, required, scratch):
    env = {k: v for k, v in os.environ.items() if k != "TESSORN_REQUIRE_CHECKS"}
    if required:
        env["TESSORN_REQUIRE_CHECKS"] = "1"
    if bare_path:
        env["PATH"] = os.path.join(scratch, "bin")
    empty = tempfile.mkdtemp(dir=scratch)
    out = tempfile.mkdtemp(dir=scratch)
    args = [a.format(empty=empty, out=out) for a in args]
    path = os.path.join(root, script)
    command = (["/bin/bash", path] if script.endswith(".sh") else [sys.executable, path]) + args
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=120)
    return done.returncode, [l for l in (done.stdout + done.stderr).splitlines() if l.strip()]


def main():
    root = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        os.makedirs(os.path.join(scratch, "bin"))
        for tool in BASIC_TOOLS:
            os.symlink(shutil.which(tool), os.path.join(scratch, "bin", tool))
        for script, args, names, bare_path in CASES:
            for required, code, word in ((False, 77, "SKIP: "), (True, 1, "FAIL: ")):
                rc, lines = run(root, script, args, bare_path, required, scratch)
                ok = rc == code and len(lines) == 1 and lines[0].startswith(word) and names in lines[0]
                mode = "required" if required else "plain"
                print(f"{'ok  ' if ok else 'FAIL'} {script} ({mode}): exit {rc}: " + " | ".join(lines))
                if not ok:
                    failures.append(f"{script} ({mode})")
    if failures:
        print(f"{len(failures)} failed: expected one line naming what is missing, exit 77 plain and 1 "
              "required: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
