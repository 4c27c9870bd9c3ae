#!/usr/bin/env python3
"""Writes the form sources of the properties window's send/receive pages and of the picture
properties dialog, with the helpers of make_function_pages.py.

    python3 tools/make_send_receive_pages.py        # writes kgl/forms/<id>-<name>.form

The ids are those the pages' code names; captions and frames get ids of 200 and up.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_function_pages as fp  # noqa: E402

fp.SUB_FORMS.update({
    "SubReceiveExt": 32,
    "SubMidiReceive": 134,
    "SubReceiveInt": 33,
    "SubAutomation": 37,
})


class Page(fp.Page):
    def write(self):
        path = os.path.join(fp.FORMS, "%d-%s.form" % (self.frm, self.name))
        height = max(self.y + 4, 40)
        with open(path, "w") as f:
            f.write("# %s\n" % self.comment)
            f.write("# Written by tools/make_send_receive_pages.py; change the script, not this file.\n")
            f.write("background colour 0x%08x\n" % fp.BACKGROUND)
            f.write("size %d %d\n\n" % (fp.WIDTH, height))
            block = []
            for line in self.lines:
                block.append(line)
                if line == "end":
                    f.write("\n".join(block) + "\n\n")
                    block = []
        return path

    def separator(self, cid):
        self.lines += fp.frame_line(cid, self.y)
        self.y += 2

    def generic(self, cid, type_name, height):
        self.lines += ["control %d Generic %s" % (cid, type_name),
                       "    rect %d %d %d %d" % (6, self.y, fp.WIDTH - 6, self.y + height),
                       "    opaque",
                       "end"]
        self.y += height + 4

    def text_field(self, cid, caption, text):
        self.caption(caption)
        h = self.row - 4
        self.lines += fp.text_edit(cid, (6, self.y, fp.WIDTH - 6, self.y + h), text, False)
        self.y += self.row

    def button(self, cid, text, width):
        x = (fp.WIDTH - width) // 2
        self.lines += fp.switch(cid, (x, self.y, x + width, self.y + self.row), text, toggle=0, colour=fp.BUTTON)
        self.y += self.row + 4


# Small captions (5 pixels high in the layout) grow around their place to the small font's height.
SMALL_FONT = 10


def caption_rect(rect):
    left, top, right, bottom = rect
    if bottom - top < 9:
        return (left, top - 3, right, bottom + 2)
    return rect


def text(cid, rect, words, font=SMALL_FONT, align=0):
    return fp.label(cid, caption_rect(rect), words, font=font, align=align)


def line(cid, rect):
    return fp.label(cid, rect, "", fp.FRAME)


def list_control(cid, rect):
    return ["control %d List" % cid,
            "    rect %d %d %d %d" % rect,
            "    int 9",
            "    textpanel 1 0xfff4f4f4 0 1 0 1 \"\" 1 1 1 1",
            "    textpanel 1 0xffb0b0b0 0 1 0 1 \"\" 1 1 1 1",
            "    int 2               # multiple selection",
            "    int 3", "    int 1", "    int 1",
            "    int 0xfff4f4f4", "    int 0xff516861", "    int 0x80404080", "    int 0x80000080",
            "    int 0xc0000000", "    byte 0", "    int 0xff808080", "    int 0", "    int 0",
            "    byte 0", "    byte 0",
            "end"]


class Absolute(Page):
    """A page whose controls stand at the rectangles given."""

    def __init__(self, frm, name, comment, height):
        Page.__init__(self, frm, name, comment)
        self.y = height - 4

    def add(self, lines):
        self.lines += lines

    def label(self, cid, rect, words=""):
        self.add(text(cid, rect, words) if words else line(cid, rect))

    def switch(self, cid, rect, words="", toggle=1):
        self.add(fp.switch(cid, rect, words, toggle=toggle, colour=fp.FIELD if not words else fp.BUTTON))

    def value(self, cid, rect, minimum, maximum, fmt):
        self.add(fp.value_edit(cid, rect, minimum, maximum, fmt) + ["end"])

    def menu(self, cid, rect, caption, items=()):
        lines = fp.button_menu(cid, rect, list(items))
        # The caption the resource gives before the program fills the menu (the switch record's
        # text panel, after the control line, the rectangle and the version).
        lines[3] = "    textpanel 1 0x%08x 0 1 1 1 %s 1 1 1 1" % (fp.BUTTON, fp.quote(caption))
        self.add(lines)

    def listing(self, cid, rect):
        self.add(list_control(cid, rect))

    def sub_at(self, cid, rect, name):
        self.add(fp.sub_form(cid, rect, name))


def connections_section(p, dy):
    """The source and OSC target menus, the connection list with its delete button and the path."""
    r = lambda l, t, rr, b: (l, t + dy, rr, b + dy)  # noqa: E731
    p.label(63, r(6, 224, 100, 229), "SOURCE")
    p.label(64, r(110, 224, 204, 229), "OSC TARGET")
    p.menu(23, r(5, 232, 99, 247), "Source")
    p.menu(28, r(109, 232, 203, 247), "OSC Target")
    p.label(54, r(6, 251, 204, 256), "Connections")
    p.label(20, r(5, 259, 175, 335))
    p.listing(56, r(6, 260, 174, 334))
    p.switch(55, r(179, 259, 203, 283), "Del", toggle=0)
    p.label(58, r(5, 339, 203, 354), "Path")


def instrument_page():
    p = Absolute(110, "send-receive-instrument", "The send/receive page of an instrument: MIDI ports and "
                 "channels, note range and shift, sustain, hold and morph controllers, the MIDI options of "
                 "all its controls, its connections and its automation ids.", 420)
    p.label(1, (6, 5, 100, 10), "MIDI IN DEVICE")
    p.menu(22, (5, 13, 99, 28), "MIDI Device")
    p.switch(4, (109, 13, 124, 28))
    p.label(5, (128, 15, 200, 25), "Activate MIDI In")
    p.label(50, (6, 33, 86, 38), "Receive Channel")
    p.value(42, (5, 41, 69, 56), 1, 16, "%2.0f")
    p.label(12, (0, 58, 207, 60))
    p.label(13, (103, 59, 105, 135))
    p.label(35, (9, 66, 67, 71), "Upper Note")
    p.value(36, (9, 74, 67, 87), 1, 127, "%3.0f")
    p.label(14, (9, 88, 67, 93), "Lower Note")
    p.value(15, (9, 96, 67, 109), 0, 126, "%3.0f")
    p.label(10, (9, 110, 67, 115), "Note Shift")
    p.value(11, (9, 118, 67, 131), -127, 127, "%3.0f")
    p.label(16, (143, 66, 201, 71), "Sustain Ctrl")
    p.switch(24, (109, 74, 124, 87))
    p.value(17, (143, 74, 201, 87), 0, 127, "%3.0f")
    p.label(18, (143, 88, 201, 93), "Hold Ctrl")
    p.switch(27, (109, 96, 124, 109))
    p.value(19, (143, 96, 201, 109), 0, 127, "%3.0f")
    p.label(31, (143, 110, 201, 115), "Morph Ctrl")
    p.switch(30, (109, 118, 124, 131))
    p.value(21, (143, 118, 201, 131), 0, 127, "%3.0f")
    p.label(8, (0, 135, 207, 137))
    p.menu(6, (5, 140, 99, 155), "ALL")
    p.menu(9, (109, 140, 203, 155), "NONE")
    p.label(2, (0, 158, 207, 160))
    p.label(51, (6, 164, 100, 169), "MIDI OUT DEVICE")
    p.menu(44, (5, 172, 99, 187), "MIDI Device")
    p.switch(3, (109, 172, 124, 187))
    p.label(38, (128, 174, 203, 184), "Activate MIDI Out")
    p.label(53, (6, 192, 86, 197), "Send Channel")
    p.value(43, (5, 200, 69, 215), 1, 16, "%2.0f")
    p.label(52, (0, 218, 207, 220))
    connections_section(p, 0)
    p.label(59, (0, 359, 207, 361))
    p.label(25, (6, 365, 70, 370), "AUTOMATION")
    p.switch(29, (5, 373, 20, 388))
    p.label(33, (24, 375, 74, 385), "Hide Name")
    p.menu(26, (109, 373, 203, 388), "IDs",
           ["Instrument Up", "Instrument Down", "Compress IDs", "Sort And Compress IDs"])
    p.label(65, (6, 392, 46, 397), "BASE ID")
    p.label(66, (5, 400, 69, 415), "ID")
    p.label(60, (73, 392, 113, 397), "MAX ID")
    p.value(45, (72, 400, 136, 415), 0, 9999, "%4.0f")
    p.label(61, (140, 392, 200, 397), "MAX ID IN USE")
    p.label(62, (139, 400, 203, 415), "ID")
    return p


def ensemble_page():
    p = Absolute(143, "send-receive-ensemble", "The send/receive page of the ensemble: MIDI ports and "
                 "channels, the morph controller, its connections and the external MIDI clock.", 420)
    p.label(1, (6, 5, 100, 10), "MIDI IN DEVICE")
    p.menu(22, (5, 13, 99, 28), "MIDI Device")
    p.switch(4, (109, 13, 124, 28))
    p.label(5, (128, 15, 200, 25), "Activate MIDI In")
    p.label(53, (6, 35, 86, 40), "Receive Channel")
    p.value(43, (5, 43, 69, 58), 1, 16, "%2.0f")
    p.label(57, (123, 35, 203, 40), "Morph Controller")
    p.switch(7, (109, 43, 124, 58))
    p.value(45, (139, 43, 203, 58), 0, 127, "%3.0f")
    p.label(2, (0, 62, 207, 64))
    p.label(51, (6, 69, 100, 74), "MIDI OUT DEVICE")
    p.menu(44, (5, 77, 99, 92), "MIDI Device")
    p.switch(3, (109, 77, 124, 92))
    p.label(38, (128, 79, 203, 89), "Activate MIDI Out")
    p.label(50, (6, 97, 86, 102), "Send Channel")
    p.value(42, (5, 105, 69, 120), 1, 16, "%2.0f")
    p.label(52, (0, 123, 207, 125))
    connections_section(p, -95)
    p.label(59, (0, 262, 207, 264))
    p.switch(6, (5, 267, 20, 282))
    p.label(39, (24, 269, 99, 279), "External Sync")
    p.label(60, (0, 285, 207, 287))
    return p


def xy_page():
    p = Absolute(133, "send-receive-xy", "The send/receive page of an XY control: its MIDI options, the "
                 "controllers of X and Y, the connections of both value sources with their learn buttons, "
                 "and automation.", 420)
    p.sub_at(2, (0, 0, 208, fp.sub_form_height(32)), "SubReceiveExt")
    dy = fp.sub_form_height(32) - 32
    r = lambda l, t, rr, b: (l, t + dy, rr, b + dy)  # noqa: E731
    p.label(1, r(0, 31, 207, 33))
    p.label(6, r(6, 37, 204, 42), "MIDI")
    p.switch(9, r(5, 45, 20, 60))
    p.label(13, r(24, 47, 104, 56), "Soft Takeover")
    p.switch(7, r(109, 45, 124, 60))
    p.label(11, r(128, 47, 208, 56), "Remote to MIDI")
    p.switch(4, r(5, 63, 20, 78))
    p.label(5, r(24, 65, 104, 74), "Incremental")
    p.switch(8, r(109, 63, 124, 78))
    p.label(12, r(128, 65, 208, 74), "Panel to MIDI")
    p.label(30, r(6, 87, 70, 92), "X/Y")
    p.switch(16, r(7, 97, 18, 108))
    p.label(18, r(24, 97, 104, 106), "Controller")
    p.switch(17, r(7, 109, 18, 120))
    p.label(19, r(24, 109, 104, 119), "Poly Aftertouch")
    p.label(21, r(6, 127, 70, 132), "Cont/Note X")
    p.value(20, r(5, 135, 69, 150), 0, 127, "%3.0f")
    p.label(31, r(110, 127, 174, 132), "Cont/Note Y")
    p.value(32, r(109, 135, 173, 150), 0, 127, "%3.0f")
    p.label(10, r(0, 153, 207, 155))
    p.label(26, r(6, 159, 204, 164), "Connections")
    p.label(28, r(5, 167, 147, 243))
    p.listing(3, r(6, 168, 146, 242))
    p.switch(25, r(151, 167, 175, 191), "XS")
    p.switch(42, r(179, 167, 203, 191), "YS")
    p.switch(29, r(151, 193, 175, 217), "XR")
    p.switch(41, r(179, 193, 203, 217), "YR")
    p.switch(27, r(151, 219, 175, 243), "Del", toggle=0)
    p.label(34, r(5, 247, 203, 262), "Path")
    p.label(22, r(0, 265, 207, 267))
    p.sub_at(23, r(0, 268, 208, 268 + fp.sub_form_height(37)), "SubAutomation")
    return p


def module_page():
    p = Page(38, "send-receive-module", "The send/receive page of a Fader, Knob, Button, List, Switch or Receive "
             "control: MIDI reception and sending, the MIDI controller, internal connections and automation.")
    p.sub(2, "SubReceiveExt")
    p.sub(4, "SubMidiReceive")
    p.sub(3, "SubReceiveInt")
    p.sub(23, "SubAutomation")
    p.separator(22)
    return p


def connect_page():
    p = Page(132, "send-receive-connect", "The send/receive page of the controls that only take part in "
             "internal and OSC connections (Lamp, Meter, Multi Picture, Multi Text, OSC and MIDI controllers).")
    p.sub(3, "SubReceiveInt")
    p.separator(1)
    return p


def empty_page():
    return Page(111, "send-receive-empty", "The send/receive page of a module that sends and receives nothing.")


def picture_properties():
    p = Page(29, "picture-properties", "The picture properties dialog: name, alpha channel, animation frames, "
             "stretching and borders of a panel picture, and the preview of its frames.", row=20, cap=18)
    p.text_field(2, "NAME", "Name")
    p.caption("TRANSPARENCY")
    p.switch(4, "Has Alpha Channel")
    p.caption("NUM ANIMATIONS")
    p.value(7, "Frames", 1, 9999, "%1.0f")
    p.switch(10, "Horizontal")
    p.value(34, "ANIMATION HEIGHT", 1, 9999, "%1.0f")
    p.value(31, "ANIMATION WIDTH", 1, 9999, "%1.0f")
    p.caption("RESIZABILITY")
    p.switches([(14, "Vertical", None), (16, "Horizontal", None)])
    p.value(24, "BORDER TOP", 0, 9999, "%1.0f")
    p.value(26, "BORDER BOTTOM", 0, 9999, "%1.0f")
    p.value(19, "BORDER LEFT", 0, 9999, "%1.0f")
    p.value(21, "BORDER RIGHT", 0, 9999, "%1.0f")
    p.caption("PREVIEW")
    p.generic(28, "PicturePreview", 98)
    p.separator(35)
    p.button(38, "CLOSE", 68)
    return p


def main():
    for p in [module_page(), connect_page(), empty_page(), picture_properties(), instrument_page(),
              ensemble_page(), xy_page()]:
        print(os.path.relpath(p.write(), fp.ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
