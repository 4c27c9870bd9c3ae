"""What the build's drawn resources share: pixel rows packed as bits, and the files with the
resource script that embeds them."""
import os
import struct


def bit_rows(px, bit_of):
    """The rows of a square picture bottom-up, each as 32-bit big-endian words of one bit per pixel."""
    size = len(px)
    data = b""
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            bits = (bits << 1) | bit_of(px[y][x])
        data += struct.pack(">I", bits)
    return data


def write_resources(out, script, keyword, comment, entries):
    """Writes each (id, file name, bytes) of the entries into the folder `out` and the resource
    script naming them as resources of the keyword (ICON, CURSOR)."""
    os.makedirs(out, exist_ok=True)
    lines = []
    for rid, name, data in entries:
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        lines.append('%d %s "%s"\n' % (rid, keyword, name))
    with open(os.path.join(out, script), "w") as f:
        f.write("// Generated: %s.\n" % comment)
        f.writelines(lines)
