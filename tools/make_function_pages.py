#!/usr/bin/env python3
"""Writes the form sources of the properties window's function pages and its info page.

    python3 tools/make_function_pages.py            # writes kgl/forms/<id>-func-<name>.form

Every page is 208 pixels wide. A page is a column of items laid out from the top: sub-forms (a
"SubForm" control naming the registered sub-form and the form it loads; its height is the size
that the sub-form's own source gives, so run this again when a sub-form changes height), captioned
number fields, switches with a label, button menus and section captions. The ids are those the
pages' code names; captions and frames get ids of 200 and up.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FORMS = os.path.join(ROOT, "kgl", "forms")

WIDTH = 208
BACKGROUND = 0xFFC0C8D0
FIELD = 0xFFF0F0F0
BUTTON = 0xFFB0B0B0
FRAME = 0xFF808890

# The sub-forms by registered name: the form each loads.
SUB_FORMS = {
    "SubDefault": 164,
    "SubFuncSwitch": 151,
    "SubFuncSwitch2": 152,
    "SubGrainCloud": 104,
    "SubGrowMin": 149,
    "SubIteration": 163,
    "SubMidiRange": 94,
    "SubRange": 93,
    "SubRangeButton": 25,
    "SubRangeKnob": 11,
    "SubSampler": 102,
    "SubSnapshotID": 14,
    "SubStatusActive": 62,
    "SubStatusActiveM": 31,
    "SubStatusMono": 61,
    "SubStatusPoly": 23,
}

# Heights used until a sub-form's source gives its size.
DEFAULT_SUB_HEIGHT = 64

SYNC_ITEMS = ["4/1", "2/1", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32",
              "1/1T", "1/2T", "1/4T", "1/8T", "1/16T", "1/32T"]


def sub_form_height(frm):
    for name in os.listdir(FORMS):
        if name.startswith("%d-" % frm) and name.endswith(".form"):
            with open(os.path.join(FORMS, name)) as f:
                for line in f:
                    m = re.match(r"\s*size\s+(\d+)\s+(\d+)", line)
                    if m:
                        return int(m.group(2))
    return DEFAULT_SUB_HEIGHT


def quote(text):
    return '"%s"' % text


def label(cid, rect, text, colour=BACKGROUND, font=1, align=0):
    return ["control %d Label" % cid,
            "    rect %d %d %d %d" % rect,
            "    layer 0",
            "    int 2               # the label's record version",
            "    textpanel 0 0x%08x 0 %d %d 1 %s 2 2 1 1" % (colour, font, align, quote(text)),
            "    int 0",
            "end"]


def frame_line(cid, y):
    return label(cid, (4, y, WIDTH - 4, y + 1), "", FRAME)


def switch_record(text, toggle, colour):
    return ["    int 10              # version",
            "    textpanel 1 0x%08x 0 1 1 1 %s 1 1 1 1" % (colour, quote(text)),
            "    int 0               # value",
            "    byte %d              # toggle" % toggle,
            "    byte 0              # hover frames",
            "    byte 1              # pressed frames",
            "    byte 0              # disabled frame",
            "    byte 0              # left button only",
            "    int 4               # toggle on release",
            "    int 0               # repeat interval",
            "    int 1               # repeat delay",
            "    byte 0              # double click as press",
            '    text ""             # link']


def switch(cid, rect, text="", toggle=1, colour=FIELD):
    return ["control %d Switch" % cid, "    rect %d %d %d %d" % rect] + \
        switch_record(text, toggle, colour) + ["end"]


def value_edit(cid, rect, minimum, maximum, fmt):
    return ["control %d ValueEdit" % cid,
            "    rect %d %d %d %d" % rect,
            "    int 3               # record version",
            "    textpanel 1 0x%08x 0 1 2 1 \"\" 2 2 1 1" % FIELD,
            "    float %s" % minimum,
            "    float %s" % maximum,
            "    text %s" % quote(fmt),
            "    byte 1              # typing allowed",
            "    byte 0              # blank when zero",
            "    int 1               # linear drag",
            "    float 0.05          # sensitivity",
            "    byte 1              # keyboard",
            "    int 0               # a plain number"]


def button_menu(cid, rect, items):
    lines = ["control %d ButtonMenu" % cid, "    rect %d %d %d %d" % rect] + \
        switch_record(items[0] if items else "", 0, BUTTON) + \
        ["    int 2               # button menu version",
         "    byte 1              # shows the selected caption",
         "    int 6               # the menu's control base record",
         "    int 0", "    int 0", "    int 0", "    int 0", "    byte 1", "    int 0", "    int 3",
         "    int 1               # the menu record: version, count, entries",
         "    int %d" % len(items)]
    for i, item in enumerate(items):
        lines += ["    byte 0", "    text %s" % quote(item), "    int %d" % i]
    return lines + ["end"]


def text_edit(cid, rect, text, multi_line):
    return ["control %d TextEdit" % cid,
            "    rect %d %d %d %d" % rect,
            "    int 5               # record version",
            "    textpanel 1 0x%08x 0 1 0 0 %s 2 2 2 2" % (FIELD, quote(text)),
            "    byte %d              # multi-line" % (1 if multi_line else 0),
            "    byte 0              # read-only",
            "    byte 0              # password",
            "    byte 0              # trim wrapped lines",
            "end"]


def list_control(cid, rect):
    return ["control %d List" % cid,
            "    rect %d %d %d %d" % rect,
            "    int 9               # record version",
            "    textpanel 1 0xfff4f4f4 0 1 0 1 \"\" 1 1 1 1",
            "    textpanel 1 0xffb0b0b0 0 1 0 1 \"\" 1 1 1 1",
            "    int 1               # single selection",
            "    int 3", "    int 1", "    int 1",
            "    int 0xfff4f4f4", "    int 0xff516861", "    int 0x80404080", "    int 0x80000080",
            "    int 0xc0000000", "    byte 0", "    int 0xff808080", "    int 0", "    int 0",
            "    byte 0", "    byte 0",
            "end"]


def sub_form(cid, rect, name):
    return ["control %d SubForm" % cid,
            "    rect %d %d %d %d" % rect,
            "    int 1               # record version",
            "    text %s" % quote(name),
            "    int %d" % SUB_FORMS[name],
            "end"]


class Page:
    """A column of items from the top of a 208-pixel page."""

    def __init__(self, frm, name, comment, row=24, cap=22):
        self.frm, self.name, self.comment = frm, name, comment
        # The height of a row of controls (a control is 4 pixels lower) and of a section caption.
        self.row, self.cap = row, cap
        self.y = 4
        self.lines = []
        self.next_label = 200

    def label_id(self):
        self.next_label += 1
        return self.next_label

    def sub(self, cid, name):
        h = sub_form_height(SUB_FORMS[name])
        self.lines += sub_form(cid, (0, self.y, WIDTH, self.y + h), name)
        self.y += h + 2

    def caption(self, text, cid=None):
        cid = cid if cid is not None else self.label_id()
        self.lines += frame_line(self.label_id(), self.y)
        self.lines += label(cid, (6, self.y + 2, WIDTH - 6, self.y + self.cap - 3), text, font=1)
        self.y += self.cap

    def value(self, cid, text, minimum, maximum, fmt, label_cid=None, unit=None):
        label_cid = label_cid if label_cid is not None else self.label_id()
        h = self.row - 4
        self.lines += label(label_cid, (6, self.y, 118, self.y + h), text)
        right = WIDTH - 6 if unit is None else WIDTH - 30
        self.lines += value_edit(cid, (120, self.y, right, self.y + h), minimum, maximum, fmt) + ["end"]
        if unit is not None:
            self.lines += label(self.label_id(), (WIDTH - 28, self.y, WIDTH - 4, self.y + h), unit)
        self.y += self.row

    def switch(self, cid, text, label_cid=None):
        self.switches([(cid, text, label_cid)])

    def switches(self, entries, x0=6):
        """Switches with their labels side by side in one row (two share the width)."""
        h = self.row - 4
        width = (WIDTH - x0) // len(entries)
        for i, (cid, text, label_cid) in enumerate(entries):
            label_cid = label_cid if label_cid is not None else self.label_id()
            x = x0 + i * width
            self.lines += switch(cid, (x, self.y, x + h, self.y + h))
            self.lines += label(label_cid, (x + h + 4, self.y, min(x + width, WIDTH - 6), self.y + h), text)
        self.y += self.row

    def captioned_switch(self, caption_cid, caption, cid, text, label_cid):
        """A section caption with its one switch on the same row."""
        h = self.row - 4
        self.lines += frame_line(self.label_id(), self.y)
        self.lines += label(caption_cid, (6, self.y + 2, 100, self.y + 2 + h), caption)
        self.lines += switch(cid, (104, self.y + 2, 104 + h, self.y + 2 + h))
        self.lines += label(label_cid, (108 + h, self.y + 2, WIDTH - 6, self.y + 2 + h), text)
        self.y += self.row + 2

    def menu(self, cid, text, items, label_cid=None):
        label_cid = label_cid if label_cid is not None else self.label_id()
        h = self.row - 4
        self.lines += label(label_cid, (6, self.y, 118, self.y + h), text)
        self.lines += button_menu(cid, (120, self.y, WIDTH - 6, self.y + h), items)
        self.y += self.row

    def text_row(self, cid, text, label_cid):
        """A label with a text label beside it (the file name)."""
        h = self.row - 4
        self.lines += frame_line(self.label_id(), self.y)
        self.lines += label(label_cid, (6, self.y + 2, 50, self.y + 2 + h), text)
        self.lines += label(cid, (52, self.y + 2, WIDTH - 6, self.y + 2 + h), "")
        self.y += self.row + 2

    def icons(self, entries):
        """A row of small switches: buttons that act at once (open the structure, the panel ...) and
        the panel lock, which toggles."""
        x = 6
        for cid, text, width, toggle in entries:
            self.lines += switch(cid, (x, self.y, x + width, self.y + self.row - 4), text, toggle=toggle,
                                 colour=BUTTON)
            x += width + 4
        self.y += self.row

    def value_pair(self, first, second):
        """Two captioned number fields side by side: each (id, caption, minimum, maximum, format)."""
        h = self.row - 4
        for i, (cid, text, minimum, maximum, fmt) in enumerate((first, second)):
            x = 6 + i * 100
            self.lines += label(self.label_id(), (x, self.y, x + 48, self.y + h), text)
            self.lines += value_edit(cid, (x + 50, self.y, x + 98, self.y + h), minimum, maximum, fmt) + ["end"]
        self.y += self.row

    def list(self, cid, height):
        self.lines += list_control(cid, (4, self.y, WIDTH - 4, self.y + height))
        self.y += height + 4

    def buttons(self, entries):
        """A row of push buttons with their captions, sharing the width."""
        h = self.row - 4
        width = (WIDTH - 6) // len(entries)
        for i, (cid, text) in enumerate(entries):
            x = 6 + i * width
            self.lines += switch(cid, (x, self.y, x + width - 4, self.y + h), text, toggle=0, colour=BUTTON)
        self.y += self.row

    def text(self, cid, text, label_cid=None):
        """A captioned one-line text field."""
        label_cid = label_cid if label_cid is not None else self.label_id()
        h = self.row - 4
        self.lines += label(label_cid, (6, self.y, 70, self.y + h), text)
        self.lines += text_edit(cid, (72, self.y, WIDTH - 6, self.y + h), "", False)
        self.y += self.row

    def note(self, cid, text):
        """A label across the page (a display field or a warning line)."""
        h = self.row - 8
        self.lines += label(cid, (6, self.y, WIDTH - 6, self.y + h), text)
        self.y += self.row - 4

    def file_row(self, cid, text, button_cid, label_cid=None):
        """A caption, the file name shown in a label and a button beside it."""
        label_cid = label_cid if label_cid is not None else self.label_id()
        h = self.row - 4
        self.lines += frame_line(self.label_id(), self.y)
        self.lines += label(label_cid, (6, self.y + 2, 44, self.y + 2 + h), text)
        self.lines += label(cid, (46, self.y + 2, WIDTH - 34, self.y + 2 + h), "")
        self.lines += switch(button_cid, (WIDTH - 30, self.y + 2, WIDTH - 6, self.y + 2 + h), "...", toggle=0,
                             colour=BUTTON)
        self.y += self.row + 2

    def write(self):
        path = os.path.join(FORMS, "%d-%s.form" % (self.frm, self.name))
        height = max(self.y + 4, 40)
        with open(path, "w") as f:
            f.write("# %s\n" % self.comment)
            f.write("# Written by tools/make_function_pages.py; change the script, not this file.\n")
            f.write("background colour 0x%08x\n" % BACKGROUND)
            f.write("size %d %d\n\n" % (WIDTH, height))
            block = []
            for line in self.lines:
                block.append(line)
                if line == "end":
                    f.write("\n".join(block) + "\n\n")
                    block = []
        return path


def composed_pages():
    """The pages made of sub-forms and fields bound one to one."""
    pages = []

    def page(frm, name, comment, items):
        p = Page(frm, name, comment)
        for item in items:
            getattr(p, item[0])(*item[1:])
        pages.append(p)

    big = ("-1e38", "1e38", "%G")
    page(6, "func-poly", "The function page of every module without one of its own: the voice status.",
         [("sub", 1, "SubStatusPoly")])
    page(148, "func-poly-grow", "The function page of the growing polyphonic modules (Add, Amp/Mixer, Relay, Merge).",
         [("sub", 1, "SubStatusPoly"), ("sub", 2, "SubGrowMin")])
    page(53, "func-mono", "The function page of the mono modules (ports, voice combiners, info modules).",
         [("sub", 1, "SubStatusMono")])
    page(150, "func-mono-grow", "The function page of OSC Receive.",
         [("sub", 1, "SubStatusMono"), ("sub", 2, "SubGrowMin")])
    page(139, "func-always-active", "The function page of the always-active modules (Send, RGB Lamp, Tuning ...).",
         [("sub", 1, "SubStatusActive")])
    page(131, "func-always-active-grow", "The function page of OSC Send.",
         [("sub", 1, "SubStatusActive"), ("sub", 2, "SubGrowMin")])
    page(162, "func-iteration", "The function page of Iteration.",
         [("sub", 1, "SubStatusPoly"), ("sub", 2, "SubIteration")])
    page(39, "func-knob", "The function page of a Fader or Knob: its range and snapshot id.",
         [("sub", 2, "SubRangeKnob"), ("sub", 3, "SubSnapshotID")])
    page(46, "func-button", "The function page of a Button: its range and snapshot id.",
         [("sub", 4, "SubRangeButton"), ("sub", 3, "SubSnapshotID")])
    page(79, "func-snap-value", "The function page of Snap Value.",
         [("sub", 1, "SubStatusActive"), ("sub", 2, "SubDefault"), ("sub", 3, "SubSnapshotID")])
    page(153, "func-snapshot", "The function page of Snapshot: the mouse resolution.",
         [("sub", 1, "SubStatusActive"), ("caption", "MOUSE"),
          ("value", 5, "MOUSE RESO", "0", "1e8", "%8.0f")])
    page(47, "func-constant", "The function page of Constant: its value, which is also its name.",
         [("caption", "CONSTANT"), ("value", 1, "VALUE") + big])
    page(59, "func-event-delay", "The function page of a Single Delay on an event signal.",
         [("sub", 1, "SubStatusPoly"), ("caption", "MAX. COUNT OF BUFFERED EVENTS"),
          ("value", 4, "EVENTS", "0", "1000000", "%7.0f")])
    page(56, "func-scope", "The function page of Scope: the buffer length.",
         [("sub", 1, "SubStatusActive"), ("caption", "BUFFER"),
          ("value", 6, "MAX. BUFFER", "0", "1000000", "%7.0f", None, "ms")])
    page(58, "func-smoother", "The function page of the smoothers: the transition time.",
         [("sub", 1, "SubStatusPoly"), ("caption", "SMOOTHING"),
          ("value", 6, "Transition Time (ms)", "0", "1000000", "%7.0f")])
    page(50, "func-lamp", "The function page of Lamp and Level Lamp: range and mode.",
         [("sub", 1, "SubStatusActive"), ("caption", "RANGE"),
          ("value", 9, "Max. Value") + big, ("value", 7, "Min. Value") + big,
          ("caption", "Mode"), ("switch", 3, "Continuous")])
    page(51, "func-meter", "The function page of Meter and Level Meter: the range in dB.",
         [("sub", 1, "SubStatusActive"), ("caption", "RANGE (DB)"),
          ("value", 9, "Max. Value") + big, ("value", 7, "Min. Value") + big])
    page(112, "func-router-m", "The function page of the routers M->1 and 1->M.",
         [("sub", 1, "SubStatusPoly"), ("sub", 15, "SubGrowMin"), ("caption", "MODE"),
          ("switch", 4, "Wrap")])
    page(145, "func-midi-in-poly", "The function page of the polyphonic MIDI inputs.",
         [("sub", 4, "SubStatusPoly"), ("sub", 1, "SubRange"), ("sub", 2, "SubMidiRange")])
    page(74, "func-midi-pitchbend", "The function page of the MIDI pitchbend input.",
         [("sub", 5, "SubStatusMono"), ("sub", 1, "SubRange")])
    page(71, "func-midi-mono", "The function page of Single Trig. Gate, Ch. Aftertouch and Program Change.",
         [("sub", 4, "SubStatusMono"), ("sub", 1, "SubRange"), ("sub", 2, "SubMidiRange")])
    page(75, "func-midi-out", "The function page of the MIDI outputs with a value range.",
         [("sub", 3, "SubStatusActiveM"), ("sub", 1, "SubRange")])
    page(67, "func-midi-out-note", "The function page of the MIDI note output.",
         [("sub", 1, "SubStatusActiveM"), ("sub", 3, "SubMidiRange")])
    page(66, "func-midi-out-controller", "The function page of the MIDI controller output.",
         [("sub", 2, "SubStatusActive"), ("caption", "MIDI"),
          ("value", 3, "MIDI CONTROLLER NO.", "0", "127", "%3.0f"),
          ("switch", 9, "Disable MIDI Out"), ("sub", 1, "SubRange")])
    page(68, "func-midi-out-poly-at", "The function page of the MIDI selected poly aftertouch output.",
         [("sub", 2, "SubStatusActive"), ("caption", "MIDI"),
          ("value", 3, "MIDI NOTE", "0", "127", "%3.0f"), ("sub", 1, "SubRange")])
    page(72, "func-midi-clock", "The function page of the MIDI clock inputs: the output value.",
         [("sub", 5, "SubStatusMono"), ("caption", "OUTPUT"),
          ("value", 3, "OUTPUT VALUE", "-99999", "99999", "%5.3f")])
    page(73, "func-midi-controller", "The function page of the MIDI controller and selected poly aftertouch inputs.",
         [("sub", 5, "SubStatusMono"), ("caption", "MIDI"),
          ("value", 13, "CONTROLLER / NOTE", "0", "127", "%1.0f"),
          ("value", 11, "STEP SIZE") + big, ("switch", 16, "Soft Takeover"),
          ("sub", 1, "SubRange"), ("sub", 2, "SubMidiRange"), ("sub", 3, "SubSnapshotID")])
    page(76, "func-midi-note-gate", "The function page of the selected note gate input.",
         [("sub", 3, "SubStatusMono"), ("caption", "MIDI"),
          ("value", 13, "NOTE", "0", "255", "%1.0f"),
          ("sub", 1, "SubRange"), ("sub", 2, "SubMidiRange")])
    page(77, "func-sync-clock", "The function page of Sync Clock: output value, rate and note duration.",
         [("sub", 9, "SubStatusMono"), ("caption", "OUTPUT"),
          ("value", 3, "OUTPUT VALUE", "-99999", "99999", "%5.3f"),
          ("caption", "CLOCK"), ("menu", 10, "RATE", SYNC_ITEMS),
          ("menu", 11, "DURATION", SYNC_ITEMS)])
    return pages


def control_pages():
    """The pages whose controls their own code fills: lists, texts, pictures, XY, tables, modes,
    samplers and files."""
    big = ("-1e38", "1e38", "%G")
    pages = []

    p = Page(117, "func-list", "The function page of List: its entries and the value generator.")
    p.sub(21, "SubFuncSwitch2")
    p.sub(20, "SubSnapshotID")
    p.caption("ENTRIES")
    p.value(1, "Num Entries", "0", "1023", "%1.0f")
    p.buttons([(18, "Append"), (17, "Insert"), (16, "Delete")])
    p.list(31, 90)
    p.caption("Value Generator")
    p.value(4, "Min", *big)
    p.value(9, "Max", *big)
    p.value(7, "STEPSIZE", *big)
    p.buttons([(36, "Apply")])
    pages.append(p)

    p = Page(78, "func-receive", "The function page of Receive: the send terminals it may connect to.")
    p.sub(1, "SubStatusMono")
    p.sub(5, "SubFuncSwitch")
    p.sub(11, "SubSnapshotID")
    p.menu(10, "Connect", ["Off"])
    p.caption("Sorting")
    p.buttons([(17, "Up"), (16, "Down")])
    p.caption("Send Terminals")
    p.list(31, 120)
    pages.append(p)

    p = Page(82, "func-multi-text", "The function page of Multi Text: its strings.")
    p.sub(8, "SubStatusActive")
    p.caption("TEXTS")
    p.value(1, "Text ID", "0", "1", "%1.0f")
    p.buttons([(2, "Append"), (3, "Insert"), (6, "Delete")])
    p.lines += text_edit(7, (6, p.y, WIDTH - 6, p.y + 60), "", True)
    p.y += 64
    pages.append(p)

    p = Page(64, "func-picture", "The function page of Picture: the picture and its index.")
    p.caption("PICTURE")
    p.menu(13, "Select Picture", [])
    p.value(1, "Picture Index", "0", "10", "%1.0f")
    pages.append(p)

    def axis(page, ids, default=None):
        """An axis' range in pairs of fields."""
        mx, mn, reso, steps, step = ids
        page.value_pair((mx, "MAX") + big, (mn, "MIN") + big)
        page.value_pair((reso, "MOUSE RESO", "0", "1e8", "%8.0f"), (steps, "NUM STEPS", "-1e8", "1e8", "%8.0f"))
        if default is not None:
            page.value_pair((step, "STEPSIZE") + big, (default, "Default") + big)
        else:
            page.value(step, "STEPSIZE", *big)

    p = Page(83, "func-multi-picture", "The function page of Multi Picture: picture, mouse mode and two "
             "value ranges.", row=21, cap=17)
    p.sub(3, "SubStatusActive")
    p.caption("PICTURE")
    p.menu(13, "Select Picture", [])
    p.value(2, "Num Pictures", "0", "1000", "%4.0f")
    p.switch(39, "Incremental Mouse Mode")
    p.caption("X")
    axis(p, (16, 18, 25, 23, 21))
    p.caption("Y")
    axis(p, (28, 30, 37, 32, 34))
    pages.append(p)

    p = Page(84, "func-xy", "The function page of XY: axis labels, mouse mode and two value ranges.",
             row=21, cap=17)
    p.sub(3, "SubStatusActiveM")
    p.sub(1, "SubSnapshotID")
    p.switch(2, "Incremental Mouse Mode")
    p.text(6, "LABEL X")
    p.text(8, "LABEL Y")
    p.caption("X")
    axis(p, (11, 13, 15, 17, 21), 37)
    p.caption("Y")
    axis(p, (24, 26, 28, 30, 34), 39)
    pages.append(p)

    p = Page(60, "func-switch", "The function page of Switch.")
    p.sub(4, "SubFuncSwitch")
    p.sub(3, "SubSnapshotID")
    p.sub(15, "SubGrowMin")
    p.caption("STATUS")
    p.switch(7, "Always Active (= All Inports active)")
    pages.append(p)

    p = Page(45, "func-array", "The function page of Audio Table and Event Table: the module's table "
             "settings and its table's size, file, range and units.", row=19, cap=16)
    p.sub(1, "SubStatusPoly")
    p.menu(10, "INTERPOLATION", ["None", "X", "Y", "XY"])
    p.menu(11, "CLIP/WRAP XY", ["Wrap", "Clip"])
    p.switch(2, "Backup Data With Module")
    p.caption("TABLE")
    p.text(26, "File")
    h = p.row - 4
    x = 6
    for cid, text, width in ((29, "Open", 40), (30, "Save", 40), (28, "Release", 48)):
        p.lines += switch(cid, (x, p.y, x + width, p.y + h), text, toggle=0, colour=BUTTON)
        x += width + 4
    p.lines += label(p.label_id(), (x + 2, p.y, x + 40, p.y + h), "Clients")
    p.lines += label(31, (x + 42, p.y, WIDTH - 6, p.y + h), " - ")
    p.y += p.row
    p.lines += label(p.label_id(), (6, p.y, 40, p.y + h), "X Size")
    p.lines += label(34, (42, p.y, 80, p.y + h), "empty")
    p.lines += label(p.label_id(), (84, p.y, 118, p.y + h), "Y Size")
    p.lines += label(37, (120, p.y, 158, p.y + h), "empty")
    p.lines += switch(38, (162, p.y, WIDTH - 6, p.y + h), "Set", toggle=0, colour=BUTTON)
    p.y += p.row
    p.caption("Value")
    p.value_pair((40, "MAX") + big, (42, "MIN") + big)
    p.value_pair((44, "DEFAULT") + big, (46, "STEPSIZE") + big)
    p.value(48, "NUM STEPS", "-1e8", "1e8", "%8.0f")
    p.menu(53, "Display Units", [])
    p.caption("Units")
    p.menu(12, "X Units", [])
    p.menu(13, "Y Units", [])
    p.value_pair((21, "Samples/Sec", "0", "999999", "%6.0f"), (3, "Samples/Tick", "0", "999999", "%6.0f"))
    p.value_pair((20, "BPM", "0", "300", "%3.2f"), (23, "Ticks/Beat", "0", "9999", "%4.0f"))
    p.value(19, "Num. of Beats", "0", "999", "%3.0f")
    pages.append(p)

    p = Page(48, "func-delay", "The function page of the delays: buffer length and interpolation.")
    p.sub(1, "SubStatusPoly")
    p.caption("BUFFER")
    p.value(4, "MAX. DELAY BUFFER", "0", "1000000", "%7.0f", None, "ms")
    p.menu(10, "QUALITY", [])
    pages.append(p)

    p = Page(137, "func-cloud-delay", "The function page of Grain Cloud Delay.")
    p.value(13, "Selected Voice", "1", "1024", "%4.0f")
    p.sub(1, "SubStatusActiveM")
    p.sub(3, "SubGrainCloud")
    p.caption("BUFFER")
    p.value(4, "MAX. DELAY BUFFER", "0", "1000000", "%7.0f", None, "ms")
    p.switch(12, "Save Audio File")
    p.menu(10, "QUALITY", [])
    pages.append(p)

    p = Page(54, "func-ramp-osc", "The function page of Ramp Oscillator: the oscillator type.")
    p.sub(1, "SubStatusPoly")
    p.menu(10, "OSC TYPE", [])
    pages.append(p)

    p = Page(49, "func-ladder", "The function page of the ladder filters: quality and distortion.")
    p.sub(1, "SubStatusPoly")
    p.switch(2, "Distortion and Self-Oscillation")
    p.menu(10, "QUALITY", [])
    pages.append(p)

    p = Page(57, "func-scrub", "The function page of Sample Lookup: its sample and quality.")
    p.sub(1, "SubStatusPoly")
    p.file_row(2, "FILE", 7)
    p.switch(9, "Store Sound with Module")
    p.menu(10, "QUALITY", ["Poor", "Good", "Excellent"])
    pages.append(p)

    p = Page(80, "func-sampler", "The function page of Sampler and Sampler FM.")
    p.sub(2, "SubSampler")
    p.sub(1, "SubStatusPoly")
    p.switch(3, "Oscillator Mode")
    pages.append(p)

    p = Page(106, "func-sampler2", "The function page of Resynth, Pitch Former and Beat Loop.")
    p.sub(2, "SubSampler")
    p.sub(1, "SubStatusPoly")
    p.switch(6, "No Stereo")
    pages.append(p)

    p = Page(105, "func-sampler3", "The function page of Sampler Loop.")
    p.sub(2, "SubSampler")
    p.sub(1, "SubStatusPoly")
    p.switch(6, "No Stereo")
    p.switch(3, "Oscillator Mode")
    pages.append(p)

    p = Page(70, "func-grain-cloud", "The function page of Grain Cloud.")
    p.sub(2, "SubSampler")
    p.sub(1, "SubStatusPoly")
    p.sub(3, "SubGrainCloud")
    p.switch(6, "No Stereo")
    pages.append(p)

    p = Page(108, "func-relay", "The function page of Selector/Scanner and Distributor: wrap and curve.")
    p.sub(1, "SubStatusPoly")
    p.sub(15, "SubGrowMin")
    p.caption("MODE")
    p.switch(4, "Wrap")
    p.caption("Curve")
    p.switches([(2, "None", None), (7, "Linear", None), (6, "Sine", None)])
    pages.append(p)

    p = Page(109, "func-crossfade", "The function page of Crossfade and Stereo Pan: the curve.")
    p.sub(1, "SubStatusPoly")
    p.sub(15, "SubGrowMin")
    p.caption("Curve")
    p.switches([(7, "Linear", None), (6, "Sine", None)])
    pages.append(p)

    p = Page(52, "func-macro", "The function page of a macro: its file and event loops.")
    p.sub(1, "SubStatusPoly")
    p.file_row(2, "FILE", 9)
    p.captioned_switch(p.label_id(), "Event Loops", 11, "Enable", p.label_id())
    pages.append(p)

    p = Page(81, "func-tapedeck", "The function page of the tape decks: file, memory or disk, size.")
    p.sub(1, "SubStatusActive")
    p.caption("FILE")
    p.text(12, "Name")
    p.note(11, "")
    p.buttons([(13, "Select File"), (14, "New File")])
    p.caption("MODE")
    p.switch(2, "Keep audio only in memory")
    p.switch(7, "Stream audio from/to hard disk")
    p.value(15, "Max Recording Size (sec)", "0", "9999", "%4.0f")
    p.note(p.label_id(), "Attention!")
    p.note(p.label_id(), "Changing the recording size will erase")
    p.note(p.label_id(), "audio data in memory!")
    p.buttons([(16, "Save"), (17, "Save As"), (18, "Load")])
    pages.append(p)
    return pages


def empty_page():
    p = Page(65, "func-empty", "The function page of a Text panel control: nothing to set.")
    return p


def instrument_page():
    p = Page(40, "func-instrument", "The function page of an instrument: status, tuning, voices, "
             "voice assignment, snapshots, event loops and its file.", row=21, cap=17)
    p.icons([(1, "Struct", 44, 0), (8, "Panel", 40, 0), (10, "Snap", 36, 0), (9, "Save", 36, 0), (57, "Lock", 32, 1)])
    p.caption("STATUS", 17)
    p.switches([(15, "Solo", 16), (2, "Mute", 14)])
    p.caption("TUNING", 21)
    p.value(20, "TUNE", "-120", "120", "%3.2f", 19)
    p.value(23, "UNISON SPRD", "-120", "120", "%3.2f", 22)
    p.caption("VOICE ALLOCATION", 40)
    p.value(46, "VOICES", "1", "1024", "%3.0f", 45)
    p.value(28, "MAX UNISON V", "1", "1024", "%3.0f", 27)
    p.value(29, "MIN UNISON V", "1", "1024", "%3.0f", 30)
    p.switch(4, "Automatic Voice Reduction", 25)
    p.caption("VOICE ASSIGN", 42)
    p.switches([(35, "Oldest", 36), (33, "Newest", 34)])
    p.switches([(31, "Nearest", 32), (38, "Reassign", 39)])
    p.caption("SNAPSHOT", 51)
    p.switches([(52, "Store by Parent", 53), (60, "Only if changed", 59)])
    p.switches([(5, "Recall by Parent", 50), (48, "Recall by MIDI", 49)])
    p.switch(7, "Snapshot Master for PlugIn", 58)
    p.captioned_switch(61, "Event Loops", 12, "Enable", 13)
    p.text_row(6, "FILE", 55)
    return p


def ensemble_page():
    p = Page(141, "func-ensemble", "The function page of the ensemble: status, master tune and level, "
             "snapshots, event loops, its file and the sample and control rates.", row=21, cap=17)
    p.icons([(1, "Struct", 44, 0), (8, "Panel", 40, 0), (10, "Snap", 36, 0), (9, "Save", 36, 0), (57, "Lock", 32, 1)])
    p.caption("STATUS", 17)
    p.switch(2, "Mute All", 14)
    p.caption("Master Tune/Level", 21)
    p.value(20, "TUNE", "-120", "120", "%3.2f", 19)
    p.value(23, "Level (dB)", "-100", "20", "%3.2f", 22)
    p.caption("SNAPSHOT", 51)
    p.switch(48, "Recall by MIDI", 49)
    p.switch(50, "Snapshot Master for PlugIn", 52)
    p.switch(53, "Set BPM by Snapshot", 59)
    p.captioned_switch(16, "Event Loops", 13, "Enable", 15)
    p.text_row(6, "FILE", 55)
    p.caption("RATES")
    p.menu(4, "Internal Sample Rate", [], 5)
    p.menu(7, "Control Rate", [], 12)
    return p


def info_page():
    p = Page(5, "info", "The info page: the selected module's info text.")
    p.lines += label(3, (6, 4, WIDTH - 6, 22), "INFO")
    p.lines += text_edit(2, (4, 26, WIDTH - 4, 196), "Hello, I'm an info text", True)
    p.y = 196
    return p


def main():
    written = []
    for p in composed_pages() + control_pages() + [empty_page(), instrument_page(), ensemble_page(), info_page()]:
        written.append(p.write())
    for path in written:
        print(os.path.relpath(path, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
