#!/usr/bin/env python3
"""Writes the form sources of the properties window's appearance pages.

    python3 tools/make_appearance_pages.py          # writes kgl/forms/<id>-appear-<name>.form

The pages are laid out as the function pages are (tools/make_function_pages.py: a column of
sub-forms, captions, fields, switches and menus, 208 pixels wide). Every page but the ensemble's
starts with the panel choice ("SubPanelSelect"). The ids are those the pages' code names.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_function_pages as fp  # noqa: E402

fp.SUB_FORMS.update({
    "SubPanelSelect": 98,
    "SubSizeKnob": 18,
    "SubSizeFader": 19,
    "SubType": 20,
    "SubColor": 21,
    "SubSwitch": 22,
    "SubSizeXY": 85,
    "SubSizeDefault": 113,
    "SubVisibility": 17,
    "SubVisibilityLabel": 120,
    "SubVisibilityMtr": 136,
})

W = fp.WIDTH


class Page(fp.Page):
    def __init__(self, frm, name, comment, row=22, cap=18):
        super().__init__(frm, "appear-" + name, comment, row, cap)

    def picture_label(self, cid):
        """The caption-only label "(Picture)" of the pages whose control shows a picture."""
        h = self.row - 4
        self.lines += fp.label(cid, (6, self.y, W - 6, self.y + h), "(Picture)")
        self.y += self.row

    def list(self, cid, height):
        self.lines += ["control %d List" % cid,
                       "    rect 4 %d %d %d" % (self.y, W - 4, self.y + height),
                       "    int 9",
                       "    textpanel 1 0xfff4f4f4 0 1 0 1 \"\" 1 1 1 1",
                       "    textpanel 1 0xffb0b0b0 0 1 0 1 \"\" 1 1 1 1",
                       "    int 1               # single selection",
                       "    int 3", "    int 1", "    int 1",
                       "    int 0xfff4f4f4", "    int 0xff516861", "    int 0x80404080", "    int 0x80000080",
                       "    int 0xc0000000", "    byte 0", "    int 0xff808080", "    int 0", "    int 0",
                       "    byte 0", "    byte 0",
                       "end"]
        self.y += height + 4

    def values_row(self, text, entries, label_cid=None):
        """A label and several small number fields side by side."""
        label_cid = label_cid if label_cid is not None else self.label_id()
        h = self.row - 4
        self.lines += fp.label(label_cid, (6, self.y, 80, self.y + h), text)
        width = (W - 6 - 84) // len(entries)
        for i, (cid, minimum, maximum, fmt) in enumerate(entries):
            x = 84 + i * width
            self.lines += fp.value_edit(cid, (x, self.y, x + width - 4, self.y + h), minimum, maximum, fmt) + ["end"]
        self.y += self.row

    def buttons(self, entries):
        """Push buttons side by side (they act at once)."""
        self.icons([(cid, text, width, 0) for cid, text, width in entries])


def page(frm, name, comment, items, panel=2):
    p = Page(frm, name, comment)
    if panel is not None:
        p.sub(panel, "SubPanelSelect")
    for item in items:
        getattr(p, item[0])(*item[1:])
    return p


SIZE = ("0", "1e6", "%4.0f")
PIXELS = ("8", "1024", "%4.0f")
BYTE = ("0", "255", "%1.0f")


def pages():
    return [
        page(87, "button", "The appearance page of a Button.",
             [("picture_label", 6), ("sub", 3, "SubSizeKnob"), ("sub", 4, "SubVisibility")]),
        page(86, "knob-fader", "The appearance page of a Fader or Knob.",
             [("picture_label", 6), ("sub", 1, "SubType"), ("sub", 3, "SubSizeKnob"),
              ("sub", 7, "SubSizeFader"), ("sub", 4, "SubVisibility")]),
        page(91, "size-vis", "The appearance page of the graphs: size and visibility.",
             [("sub", 3, "SubSizeXY"), ("sub", 4, "SubVisibility")]),
        page(140, "scope", "The appearance page of Scope.",
             [("sub", 3, "SubSizeXY"), ("sub", 4, "SubVisibilityLabel")]),
        page(88, "switch", "The appearance page of a Switch or Snapshot switch.",
             [("menu", 10, "Style", ["Buttons", "Menu", "Text Panel", "Spin"], 13),
              ("picture_label", 5), ("sub", 1, "SubSizeXY"), ("sub", 3, "SubSizeKnob"),
              ("picture_label", 7), ("sub", 6, "SubSwitch"), ("sub", 4, "SubVisibilityLabel")]),
        page(124, "list", "The appearance page of a List or Receive terminal.",
             [("menu", 10, "Style", ["Buttons", "Menu", "Text Panel", "Spin"]),
              ("switches", [(5, "Show Entries", None), (8, "1 Toggle Button", None)]),
              ("sub", 1, "SubSizeXY"), ("sub", 3, "SubSizeKnob"), ("sub", 4, "SubVisibilityLabel")]),
        page(89, "lamp", "The appearance page of a Lamp.",
             [("caption", "Style"), ("switch", 8, "Has Frame"), ("sub", 6, "SubSizeXY"),
              ("sub", 15, "SubSizeDefault"), ("sub", 5, "SubColor"), ("sub", 4, "SubVisibilityMtr")]),
        page(123, "lamp-rgb", "The appearance page of an RGB Lamp.",
             [("caption", "Style"), ("switch", 8, "Has Frame"), ("sub", 6, "SubSizeXY"),
              ("sub", 15, "SubSizeDefault"), ("sub", 4, "SubVisibilityLabel")]),
        page(119, "picture", "The appearance page of a Picture.",
             [("switch", 8, "Has Frame"), ("sub", 5, "SubSizeXY"), ("sub", 4, "SubVisibilityLabel")]),
        page(92, "single-text", "The appearance page of the Text controls.",
             [("menu", 10, "Frame", ["Transparent", "Flat", "Frame"]),
              ("menu", 11, "Alignment", ["Left", "Center", "Right"]),
              ("sub", 3, "SubSizeXY"), ("sub", 4, "SubVisibilityLabel")]),
        page(90, "meter", "The appearance page of a Meter.",
             [("switches", [(1, "Horizontal", None), (11, "Vertical", None)]),
              ("value", 21, "Number of Segments", "1", "1024", "%4.0f"),
              ("sub", 7, "SubSizeXY"), ("sub", 3, "SubSizeDefault"), ("sub", 5, "SubColor"),
              ("sub", 4, "SubVisibilityMtr")]),
        page(44, "xy", "The appearance page of an XY field.",
             [("menu", 10, "OBJECT TYPE", ["Pixel", "2 Pixels", "Bar", "Shadowed Bar", "Rectangle", "Cross",
                                            "2 Crosses", "Line", "Scope"]),
              ("menu", 11, "CURSOR TYPE", ["None", "Tiny", "Small", "Normal", "Big", "Huge"]),
              ("value", 1, "FADE TIME", "0", "100", "%1.0f"),
              ("switch", 51, "Small Label/Value"),
              ("sub", 3, "SubSizeXY"), ("sub", 6, "SubVisibility")], panel=7),
        page(43, "array", "The appearance page of the Event and Audio Tables.",
             [("value", 3, "SIZE X", *PIXELS), ("value", 47, "SIZE Y", *PIXELS),
              ("menu", 6, "Graph", ["Pixel", "Line", "Line & Fill", "Fill", "Multi Line", "2D Color"]),
              ("switches", [(9, "Picture", None), (15, "H Scroll Bar", None)]),
              ("switches", [(16, "V Scroll Bar", None), (20, "X Auto Fit", None)]),
              ("switches", [(23, "Y Auto Fit", None), (25, "Value Auto Fit", None)]),
              ("values_row", "Alignment", [(2, "0", "1", "%1.0f"), (19, "0", "1", "%1.0f")]),
              ("switches", [(33, "Enable Grid", None), (35, "Enable Grid", None)]),
              ("switch", 37, "Value"),
              ("list", 31, 72),
              ("caption", "VISIBLE"),
              ("switches", [(13, "Visible", None), (1, "Label", None)]),
              ("switches", [(11, "Value", None), (51, "Small Label/Value", None)])], panel=4),
        page(126, "tape", "The appearance page of the tape decks and samplers.",
             [("value", 3, "SIZE X", *PIXELS), ("value", 48, "SIZE Y", *PIXELS),
              ("switches", [(15, "Scroll Bar", None), (51, "Small Label/Value", None)]),
              ("sub", 4, "SubVisibility")]),
        page(41, "instrument", "The appearance page of an instrument: its colours, controls and pictures.",
             [("caption", "EDIT COLORS"), ("list", 33, 120), ("buttons", [(34, "Choose Color", 90)]),
              ("menu", 17, "Color Scheme", ["Save as Custom", "Set to Custom", "Set to Default"]),
              ("switch", 21, "Visible in Main Panel"),
              ("caption", "ALL CONTROLS"), ("buttons", [(22, "Visible", 60), (28, "Invisible", 60)]),
              ("menu", 13, "STRUCTURE ICON", ["<none>"]), ("value", 11, "Picture Index", "0", "1e6", "%1.0f"),
              ("menu", 16, "BACKGROUND BITMAP", ["<none>"]), ("value", 12, "Picture Index", "0", "1e6", "%1.0f")],
             panel=10),
        page(142, "ensemble", "The appearance page of the ensemble: its panel colour and layout.",
             [("buttons", [(34, "Choose Color", 90)]),
              ("values_row", "Panel Color", [(4, *BYTE), (10, *BYTE), (13, *BYTE)]),
              ("menu", 17, "Color Scheme", ["Save as Custom", "Set to Custom", "Set to Default"]),
              ("switch", 21, "Visible in Main Panel"), ("switch", 22, "Automatic Panel Layout")], panel=None),
        page(42, "macro", "The appearance page of a macro: its frame and pictures.",
             [("switch", 15, "Visible"), ("switch", 21, "Includes Frame"), ("switch", 19, "Frame with Label"),
              ("caption", "Frame Style"),
              ("switches", [(1, "3D Frame", None), (7, "Line Frame", None)]), ("switch", 6, "No Frame"),
              ("menu", 23, "STRUCTURE ICON", ["<none>"]), ("value", 26, "Picture Index", "0", "1e6", "%1.0f"),
              ("menu", 28, "BACKGROUND BITMAP", ["<none>"]), ("value", 29, "Picture Index", "0", "1e6", "%1.0f")],
             panel=3),
    ]


def main():
    for p in pages():
        path = p.write().replace("make_function_pages", "make_appearance_pages")
        # The generated note names this script.
        with open(path) as f:
            text = f.read().replace("tools/make_function_pages.py", "tools/make_appearance_pages.py")
        with open(path, "w") as f:
            f.write(text)
        print(os.path.relpath(path, fp.ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
