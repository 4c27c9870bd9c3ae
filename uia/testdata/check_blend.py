#!/usr/bin/env python3
"""Checks the fill and copy routines of pictures against a numpy model of the two blend rules.

Usage: check_blend.py <folder>
uia_core_tests writes blend.bin into the folder: int32 width, height, first column and run width,
then little-endian uint32 arrays: one fill colour per row, the destination pixels, the destination
after the rows were filled (plain routine, then SSE2 routine), the source pixels, and the
destination after the source was copied from a transparent picture (plain, then SSE2). Each row's
run of columns [first, first + run) is drawn; the other columns must stay as they were. Exit 77
when the test wrote nothing
(a skip; a failure where checks are required, testing/required_checks.py).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from required_checks import cannot_run  # noqa: E402


def channels(p):
    return [(p >> s) & 0xFF for s in (16, 8, 0)]


def model_fill(dst, colours):
    a = (colours >> 24)[:, None] & 0xFF
    src = colours[:, None] & np.uint32(0xFFFFFFFF)
    out = np.zeros_like(dst)
    for s, (c, d) in zip((16, 8, 0), zip(channels(src), channels(dst))):
        out |= (((c * a + d * (256 - a)) >> 8) & 0xFF) << s
    return np.where(a == 255, np.broadcast_to(src, dst.shape), np.where(a == 0, dst, out)).astype(np.uint32)


def model_copy(dst, src):
    a = (src >> 24) & 0xFF
    out = np.zeros_like(dst)
    for s, (c, d) in zip((16, 8, 0), zip(channels(src), channels(dst))):
        out |= (((c * a + d * (255 - a)) >> 8) & 0xFF) << s
    return np.where(a == 255, src, np.where(a == 0, dst, out)).astype(np.uint32)


def main():
    path = os.path.join(sys.argv[1], "blend.bin")
    if not os.path.exists(path):
        cannot_run(f"{path} was not written (the blend test did not run)")
    raw = open(path, "rb").read()
    width, height, first, run = np.frombuffer(raw[:16], "<i4")
    words = np.frombuffer(raw[16:], "<u4").astype(np.int64)
    n = width * height
    if len(words) != height + 6 * n:
        print("blend.bin has %d words, not %d" % (len(words), height + 6 * n))
        return 1
    colours = words[:height]
    arrays = [words[height + i * n: height + (i + 1) * n].reshape(height, width) for i in range(6)]
    dst, fill_plain, fill_sse2, src, copy_plain, copy_sse2 = arrays
    cols = slice(first, first + run)
    fill_expected = dst.copy()
    fill_expected[:, cols] = model_fill(dst[:, cols], colours)
    copy_expected = dst.copy()
    copy_expected[:, cols] = model_copy(dst[:, cols], src[:, cols])
    failures = 0
    for name, got, want in (("fill, plain", fill_plain, fill_expected), ("fill, SSE2", fill_sse2, fill_expected),
                            ("copy, plain", copy_plain, copy_expected), ("copy, SSE2", copy_sse2, copy_expected)):
        bad = np.argwhere(got != want)
        if len(bad):
            y, x = bad[0]
            print("%s: %d pixels differ, first (%d, %d): %08x, model %08x" % (name, len(bad), x, y, got[y, x], want[y, x]))
            failures += 1
        else:
            print("%s: %d pixels agree with the model" % (name, n))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
