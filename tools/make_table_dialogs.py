#!/usr/bin/env python3
"""Writes the form sources of the two table dialogs with the function pages' control records.

    python3 tools/make_table_dialogs.py     # writes kgl/forms/116-table-size.form, 115-table-processing.form

"Set Table Size" (116, 141 by 50) and "Processing Table Data" (115, 208 by 160); the rectangles are
the dialogs' own.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_function_pages as fp  # noqa: E402

BIG = ("-3.40282e38", "3.40282e38")


def edit(cid, rect, minimum, maximum, fmt, sensitivity):
    lines = fp.value_edit(cid, rect, minimum, maximum, fmt)
    return [("    float %s          # sensitivity" % sensitivity) if "# sensitivity" in line else line
            for line in lines] + ["end"]


def button(cid, rect, text, toggle=0):
    return fp.switch(cid, rect, text, toggle=toggle, colour=fp.BUTTON)


def write(frm, name, comment, size, lines):
    path = os.path.join(fp.FORMS, "%d-%s.form" % (frm, name))
    with open(path, "w") as f:
        f.write("# %s\n" % comment)
        f.write("# Written by tools/make_table_dialogs.py; change the script, not this file.\n")
        f.write("background colour 0x%08x\n" % fp.BACKGROUND)
        f.write("size %d %d\n\n" % size)
        block = []
        for line in lines:
            block.append(line)
            if line == "end":
                f.write("\n".join(block) + "\n\n")
                block = []
    return path


def size_dialog():
    lines = []
    lines += fp.label(31, (6, 4, 70, 11), "X", font=1)
    lines += fp.label(33, (73, 4, 137, 11), "Y", font=1)
    lines += edit(30, (5, 13, 69, 28), "1", "999999", "%3.0f", "0.2")
    lines += edit(32, (72, 13, 136, 28), "1", "999999", "%3.0f", "0.2")
    lines += button(34, (5, 31, 69, 46), "Apply !")
    lines += button(35, (72, 31, 136, 46), "Cancel")
    return write(116, "table-size", "The \"Set Table Size\" dialog: columns and rows of a table.", (141, 50), lines)


def processing_dialog():
    lines = []
    lines += fp.label(23, (6, 5, 70, 12), "Add Value")
    lines += edit(22, (5, 14, 69, 29), BIG[0], BIG[1], "%G", "0.25")
    lines += button(26, (139, 14, 203, 29), "Add !")
    lines += fp.label(31, (6, 32, 70, 39), "Rotate X")
    lines += fp.label(33, (73, 32, 137, 39), "Rotate Y")
    lines += edit(30, (5, 41, 69, 56), "0", "100", "%3.0f", "0.2")
    lines += edit(32, (72, 41, 136, 56), "0", "100", "%3.0f", "0.2")
    lines += button(34, (139, 41, 203, 56), "Rotate !")
    lines += fp.label(28, (6, 59, 70, 66), "Scale Factor")
    lines += fp.label(29, (73, 59, 137, 66), "End Factor")
    lines += edit(24, (5, 68, 69, 83), BIG[0], BIG[1], "%G", "0.25")
    lines += edit(25, (72, 68, 136, 83), BIG[0], BIG[1], "%G", "0.25")
    lines += button(27, (139, 68, 203, 83), "Scale !")
    lines += fp.switch(3, (72, 86, 180, 101), "", toggle=1)
    lines += fp.label(8, (90, 88, 180, 98), "Link to Start Factor")
    lines += fp.label(2, (0, 104, 207, 106), "", fp.FRAME)
    lines += fp.label(36, (6, 109, 70, 116), "2D Draw Value")
    lines += edit(35, (5, 118, 69, 133), BIG[0], BIG[1], "%G", "0.25")
    lines += fp.label(4, (0, 136, 207, 138), "", fp.FRAME)
    lines += button(37, (69, 141, 133, 156), "Close")
    return write(115, "table-processing", "The \"Processing Table Data\" dialog: add, rotate and scale "
                 "the selected region, the 2D draw value.", (208, 160), lines)


def main():
    for path in (size_dialog(), processing_dialog()):
        print(os.path.relpath(path, fp.ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
