"""The shared part of the render checks: a render is <name>.f32 (little-endian float32) with
<name>.txt ("key value" lines); each check prints one line and remembers a failure."""
import numpy as np

F32 = np.float32
FAILURES = []


def check(name, ok, detail):
    print(("ok   " if ok else "FAIL ") + name + ": " + detail)
    if not ok:
        FAILURES.append(name)


def load(path):
    info = {}
    with open(path + ".txt") as f:
        for line in f:
            key, value = line.split()
            info[key] = float(value)
    data = np.fromfile(path + ".f32", dtype="<f4")
    assert len(data) == int(info["frames"]), path
    return info, data
