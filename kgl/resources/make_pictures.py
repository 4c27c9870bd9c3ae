"""The program's drawn pictures (PICTURE resources beside the picture fonts), made with PIL from the
DejaVu faces at build time; make_fonts.py writes them and enters them in the picture index.

  90-92    the push buttons, big, medium and small: 4 frames (off, on, off pressed, on pressed) of
           22, 18 and 14 pixels square, one above the other
  93-95    the thumbs of horizontal faders, big, medium and small: 13 by 18, 11 by 15, 9 by 13
  96-98    the knobs, big, medium and small: 128 frames of 32, 24 and 18 pixels square, one above
           the other, the pointer turning through 270 degrees from frame 0 to frame 127; the panel
           tints them: red adds white, green weighs the panel colour, blue the indicator colour
  99, 100  the switches' buttons, big and medium or small: 4 frames as the push buttons' of 15 and
           12 pixels square (a button's height is the column's pitch)
  101-103  the thumbs of vertical faders, big, medium and small: 18 by 13, 15 by 11, 13 by 9
  104      the face of the panel menus: 2 frames (up, pressed) of 48 by 17, its ends (4 pixels left,
           16 right with the arrow) kept and its middle stretched
  105      the face of the spin fields: 32 by 17, its ends (4 pixels) kept
  106, 107 the spin fields' up and down buttons: 2 frames (up, pressed) of 14 by 17
  156, 157 the port boxes' markers, 6 by 7 frames one above the other: inputs 6 frames (event,
           audio, event taking audio, audio behind a unit delay, muted or cut off, unavailable),
           outputs 5 frames (event, audio, event taking audio, muted, unavailable)
  174      the splash screen: 468 by 326 pixels, opaque
  180      the handle of the horizontal sliders (the audio setup's latencies): 11 by 20 pixels
  181      the toolbox's level meters: 27 frames of 91 by 5, one above the other, frame n lighting the
           first n of 26 segments (green, then yellow from -10 dB, red at 0 dB), opaque
  131, 132 the sample map editor's reverse and alternating-loop switches: 4 frames as the push
           buttons' (off, on, off pressed, on pressed) of 36 by 18, an arrow to the left and an
           arrow both ways on the cap, lit amber when on
  133      the face of the sample map editor's text switches: 4 frames as 131's of 24 by 18, its
           3-pixel borders kept and its middle stretched; its cap lit amber when on
  163      the sample map editor's phase-align switch: 4 frames as 131's of 18 by 18, one cycle of a
           wave starting at a line
  28       the sample map editor's matrix page: 455 by 219 pixels, opaque
  68-70    one octave of keys for the map editor's matrix: 192, 120 and 72 by 41 pixels (16, 10 and
           6 pixels per key), opaque, the keys' outlines those of the matrix's key shapes scaled

The module boxes' pictures, of type TGAX (structure_pictures):
  7600-7603  the state lamps, 9 by 9 with alpha: muted (a red letter M), poly (yellow), mono
             (orange), off (dark teal)
  8016, 8088-8091, 12005, 12006, 12009
             the box icons, 11 by 14 with alpha: meter, button, knob, list, MIDI socket, lamp, fader,
             text
"""

import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

DEJAVU = "/usr/share/fonts/truetype/dejavu"

SPLASH = 174
IN_MARKERS, OUT_MARKERS = 156, 157
MARKER_SIZE = (6, 7)
SLIDER_HANDLE = 180
TOOLBOX_METER = 181
TOOLBOX_METER_SIZE = (91, 5)
TOOLBOX_METER_LEVELS = 26
HORIZONTAL_THUMBS = (93, 94, 95)
KNOBS = (96, 97, 98)
VERTICAL_THUMBS = (101, 102, 103)
PUSH_BUTTONS = (90, 91, 92)
PUSH_BUTTON_SIDES = (22, 18, 14)
SWITCH_BUTTONS = (99, 100)
SWITCH_BUTTON_SIDES = (15, 12)
MENU_FACE = 104
SPIN_FACE = 105
SPIN_UP = 106
SPIN_DOWN = 107
MATRIX_PAGE = 28
REVERSE_SWITCH, ALTERNATE_SWITCH, TEXT_SWITCH_FACE, PHASE_SWITCH = 131, 132, 133, 163
SWITCH_FACE_BORDER = 3
# The matrix's keyboards, by width: picture id and pixels per octave.
MATRIX_KEYBOARDS = ((70, 72), (69, 120), (68, 192))
MATRIX_KEYBOARD_HEIGHT = 41
# The keys of one octave on the 72-pixel keyboard: the upper part (beside the black keys) and, for a
# white key, the full-width lower part; right and bottom exclusive.
MATRIX_KEY_SHAPES = (
    ((1, 1, 6, 24), (1, 24, 10, 40)), ((6, 1, 13, 24), None), ((13, 1, 18, 24), (11, 24, 20, 40)),
    ((18, 1, 25, 24), None), ((25, 1, 30, 24), (21, 24, 30, 40)), ((31, 1, 36, 24), (31, 24, 40, 40)),
    ((36, 1, 43, 24), None), ((43, 1, 48, 24), (41, 24, 52, 40)), ((48, 1, 55, 24), None),
    ((55, 1, 60, 24), (52, 24, 62, 40)), ((60, 1, 67, 24), None), ((67, 1, 72, 24), (63, 24, 72, 40)))

LAMP_MUTED, LAMP_POLY, LAMP_MONO, LAMP_OFF = 7600, 7601, 7602, 7603
LAMP_SIDE = 9
ICON_METER, ICON_BUTTON, ICON_KNOB, ICON_LIST, ICON_MIDI = 8016, 8088, 8089, 8090, 8091
ICON_LAMP, ICON_FADER, ICON_TEXT = 12005, 12006, 12009
ICON_SIZE = (11, 14)

KNOB_FRAMES = 128
KNOB_SIDES = (32, 24, 18)
# The thumb's thickness along the travel and its breadth across it, by size.
THUMB_SIZES = ((13, 18), (11, 15), (9, 13))
# The knobs are drawn this many times larger and reduced, for smooth edges.
SCALE = 4


def splash():
    width, height = 468, 326
    image = Image.new("RGBA", (width, height))
    draw = ImageDraw.Draw(image)
    # A dark slate ground growing lighter toward the bottom.
    top, bottom = (28, 36, 48), (64, 84, 104)
    for y in range(height):
        t = y / (height - 1)
        colour = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom)) + (255,)
        draw.line([(0, y), (width - 1, y)], fill=colour)
    # Three waves across the middle: a sine, its octave and a saw.
    for amplitude, period, colour in ((38, 180.0, (96, 160, 200)), (20, 90.0, (150, 200, 120)),
                                      (14, 60.0, (220, 170, 90))):
        points = []
        for x in range(0, width, 2):
            phase = x / period
            if colour == (220, 170, 90):
                value = 2.0 * (phase - math.floor(phase + 0.5))
            else:
                value = math.sin(2.0 * math.pi * phase)
            points.append((x, 206 - amplitude * value))
        draw.line(points, fill=colour + (255,), width=2)
    title = ImageFont.truetype(os.path.join(DEJAVU, "DejaVuSans-Bold.ttf"), 56)
    subtitle = ImageFont.truetype(os.path.join(DEJAVU, "DejaVuSans.ttf"), 16)
    draw.text((width // 2, 96), "Tessorn 4", font=title, fill=(240, 244, 248, 255), anchor="mm")
    draw.text((width // 2, 146), "modular synthesizer and sampler", font=subtitle, fill=(190, 204, 216, 255),
              anchor="mm")
    draw.rectangle([0, 0, width - 1, height - 1], outline=(140, 156, 172, 255))
    return image


def slider_handle():
    width, height = 11, 20
    image = Image.new("RGBA", (width, height), (212, 208, 200, 255))
    draw = ImageDraw.Draw(image)
    # A raised grip: light top and left, dark bottom and right, a groove down the middle.
    draw.line([(0, 0), (width - 1, 0)], fill=(255, 255, 255, 255))
    draw.line([(0, 0), (0, height - 1)], fill=(255, 255, 255, 255))
    draw.line([(0, height - 1), (width - 1, height - 1)], fill=(64, 64, 64, 255))
    draw.line([(width - 1, 0), (width - 1, height - 1)], fill=(64, 64, 64, 255))
    draw.line([(width // 2, 4), (width // 2, height - 5)], fill=(96, 96, 96, 255))
    return image


def reduce(image, scale):
    """The picture drawn `scale` times larger, reduced with its alpha weighing every colour."""
    small = image.convert("RGBa").resize((image.width // scale, image.height // scale), Image.BOX)
    return small.convert("RGBA")


def knob_weights(r, g, b, a=255):
    """A pixel of a knob: white, panel colour and indicator colour weights (red, green, blue)."""
    return (int(round(r)), int(round(g)), int(round(b)), a)


def knob_base(side):
    """The still parts of a knob at SCALE: its shadow, the track of the value ring and the body."""
    big = side * SCALE
    centre = big / 2.0
    ring = big * 0.47
    body = big * 0.34
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))

    shadow = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    offset = big * 0.04
    ImageDraw.Draw(shadow).ellipse([centre - body + offset, centre - body + 2 * offset,
                                    centre + body + offset, centre + body + 2 * offset], fill=(0, 0, 0, 110))
    image = Image.alpha_composite(image, shadow.filter(ImageFilter.GaussianBlur(big * 0.03)))

    # The track of the value ring: the panel colour, darkened.
    track = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    width = max(SCALE, int(round(big * 0.08)))
    ImageDraw.Draw(track).arc([centre - ring, centre - ring, centre + ring, centre + ring], 135, 405,
                              fill=knob_weights(0, 120, 0), width=width)
    image = Image.alpha_composite(image, track)

    # The body: lit from the top left, a dark rim, a soft highlight.
    shade = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    pixels = shade.load()
    for y in range(big):
        for x in range(big):
            dx, dy = (x + 0.5 - centre) / body, (y + 0.5 - centre) / body
            d = math.hypot(dx, dy)
            if d > 1.0:
                continue
            light = 0.5 - 0.5 * (0.6 * dx + 0.8 * dy) / max(d, 1e-6) * min(d, 1.0)
            green = 150 + 105 * light
            white = 70 * max(0.0, 1.0 - math.hypot(dx + 0.35, dy + 0.45) / 0.7) ** 2
            if d > 0.88:
                green *= 0.7
                white = 0
            pixels[x, y] = knob_weights(white, green, 0)
    return Image.alpha_composite(image, shade), centre, ring, body, width


def knob(side):
    base, centre, ring, body, width = knob_base(side)
    big = side * SCALE
    strip = Image.new("RGBA", (side, side * KNOB_FRAMES), (0, 0, 0, 0))
    for frame in range(KNOB_FRAMES):
        turn = 270.0 * frame / (KNOB_FRAMES - 1)  # degrees clockwise from the lowest position
        image = base.copy()
        draw = ImageDraw.Draw(image)
        if frame > 0:
            # The value: the ring in the indicator colour from its start to the pointer.
            draw.arc([centre - ring, centre - ring, centre + ring, centre + ring], 135, 135 + turn,
                     fill=knob_weights(0, 0, 255), width=width)
        angle = math.radians(135 + turn)
        inner, outer = body * 0.25, body * 0.86
        draw.line([(centre + inner * math.cos(angle), centre + inner * math.sin(angle)),
                   (centre + outer * math.cos(angle), centre + outer * math.sin(angle))],
                  fill=knob_weights(20, 0, 255), width=max(SCALE, int(round(big * 0.075))))
        strip.paste(reduce(image, SCALE), (0, frame * side))
    return strip


def thumb(thickness, breadth, vertical):
    """A fader cap, grey whatever the panel's colours: raised edges, ribs and a centre line across
    the travel. Vertical faders move it up and down, horizontal ones sideways."""
    width, height = (breadth, thickness) if vertical else (thickness, breadth)
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    along = height if vertical else width
    for i in range(along):
        # The cap's face: lighter toward its middle line.
        t = abs(i - (along - 1) / 2.0) / max(1.0, (along - 1) / 2.0)
        level = int(round(222 - 60 * t))
        colour = (level, level, level + 4, 255)
        if vertical:
            draw.line([(0, i), (width - 1, i)], fill=colour)
        else:
            draw.line([(i, 0), (i, height - 1)], fill=colour)
    # The raised frame: light top and left, dark bottom and right.
    draw.line([(0, 0), (width - 1, 0)], fill=(250, 250, 252, 255))
    draw.line([(0, 0), (0, height - 1)], fill=(250, 250, 252, 255))
    draw.line([(0, height - 1), (width - 1, height - 1)], fill=(70, 70, 76, 255))
    draw.line([(width - 1, 0), (width - 1, height - 1)], fill=(70, 70, 76, 255))
    middle = (along - 1) // 2
    for step in (-2, 2):
        rib = middle + step
        if 1 < rib < along - 2:
            if vertical:
                draw.line([(2, rib), (width - 3, rib)], fill=(150, 150, 156, 255))
            else:
                draw.line([(rib, 2), (rib, height - 3)], fill=(150, 150, 156, 255))
    if vertical:
        draw.line([(1, middle), (width - 2, middle)], fill=(24, 24, 28, 255))
    else:
        draw.line([(middle, 1), (middle, height - 2)], fill=(24, 24, 28, 255))
    return image


def tinted(panel, indicator=0, white=0, a=255):
    """A pixel of a tinted picture: white, panel colour and indicator colour weights."""
    return knob_weights(white, panel, indicator, a)


def button_frame(side, on, pressed, round_lamp):
    """One frame of a button: a raised (or, pressed, sunken) cap in the panel colour with a lamp in
    its middle, dark when off and in the indicator colour when on."""
    image = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    last = side - 1
    # The cap: one pixel of shadow round it, the face lighter than the panel.
    draw.rectangle([0, 0, last, last], fill=tinted(75))
    draw.rectangle([1, 1, last - 1, last - 1], fill=tinted(235 if not pressed else 200))
    light, dark = (tinted(255, white=90), tinted(130)) if not pressed else (tinted(130), tinted(255, white=60))
    draw.line([(1, 1), (last - 1, 1)], fill=light)
    draw.line([(1, 1), (1, last - 1)], fill=light)
    draw.line([(1, last - 1), (last - 1, last - 1)], fill=dark)
    draw.line([(last - 1, 1), (last - 1, last - 1)], fill=dark)
    # The lamp, one pixel lower and to the right while pressed.
    inset = max(3, side // 4)
    shift = 1 if pressed else 0
    box = [inset + shift, inset + shift, last - inset + shift, last - inset + shift]
    lamp = tinted(0, 255, white=40) if on else tinted(70)
    rim = tinted(0, 140) if on else tinted(45)
    if round_lamp:
        draw.ellipse(box, fill=lamp, outline=rim)
    else:
        draw.rectangle(box, fill=lamp, outline=rim)
    return image


def button_strip(side, round_lamp):
    strip = Image.new("RGBA", (side, side * 4), (0, 0, 0, 0))
    for frame, (on, pressed) in enumerate(((False, False), (True, False), (False, True), (True, True))):
        strip.paste(button_frame(side, on, pressed, round_lamp), (0, frame * side))
    return strip


def raised_box(draw, width, height, top, pressed):
    """A raised (or, pressed, sunken) box of the panel colour from the row top."""
    last_x, last_y = width - 1, top + height - 1
    draw.rectangle([0, top, last_x, last_y], fill=tinted(210 if not pressed else 180))
    light, dark = (tinted(255, white=80), tinted(90)) if not pressed else (tinted(90), tinted(255, white=60))
    draw.line([(0, top), (last_x, top)], fill=light)
    draw.line([(0, top), (0, last_y)], fill=light)
    draw.line([(0, last_y), (last_x, last_y)], fill=dark)
    draw.line([(last_x, top), (last_x, last_y)], fill=dark)


def arrow(draw, centre_x, centre_y, down, colour):
    """A small triangle of 7 pixels' base pointing up or down."""
    for row in range(4):
        half = 3 - row if down else row
        y = centre_y - 2 + row
        draw.line([(centre_x - half, y), (centre_x + half, y)], fill=colour)


def menu_face():
    width, height = 48, 17
    image = Image.new("RGBA", (width, height * 2), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for frame in range(2):
        top = frame * height
        raised_box(draw, width, height, top, frame == 1)
        # The arrow's part on the right, parted from the text by a groove.
        draw.line([(width - 16, top + 3), (width - 16, top + height - 4)], fill=tinted(110))
        draw.line([(width - 15, top + 3), (width - 15, top + height - 4)], fill=tinted(255, white=60))
        arrow(draw, width - 8 + frame, top + height // 2 + frame, True, tinted(0, 255))
    return image


def spin_face():
    """The sunken field the spin's text sits in: the panel's dark shade, a darker frame."""
    width, height = 32, 17
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, 0, width - 1, height - 1], fill=tinted(60))
    draw.line([(0, 0), (width - 1, 0)], fill=tinted(30))
    draw.line([(0, 0), (0, height - 1)], fill=tinted(30))
    draw.line([(0, height - 1), (width - 1, height - 1)], fill=tinted(255, white=60))
    draw.line([(width - 1, 0), (width - 1, height - 1)], fill=tinted(255, white=60))
    return image


def spin_button(down):
    width, height = 14, 17
    image = Image.new("RGBA", (width, height * 2), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for frame in range(2):
        top = frame * height
        raised_box(draw, width, height, top, frame == 1)
        arrow(draw, width // 2 - 1 + frame, top + height // 2 + frame, down, tinted(0, 255))
    return image


def matrix_keyboard(width):
    height = MATRIX_KEYBOARD_HEIGHT
    image = Image.new("RGBA", (width, height), (40, 46, 52, 255))
    draw = ImageDraw.Draw(image)
    f = width / 72.0
    for upper, lower in MATRIX_KEY_SHAPES:
        black = lower is None
        colour = (28, 30, 34, 255) if black else (236, 236, 230, 255)
        for r in (upper, lower):
            if r is None:
                continue
            left, top, right, bottom = int(f * r[0]), r[1], int(f * r[2] + 0.5), r[3]
            draw.rectangle([left, top, right - 1, bottom - 1], fill=colour)
        if black:
            left, right = int(f * upper[0]), int(f * upper[2] + 0.5)
            draw.line([(left + 1, upper[3] - 3), (right - 2, upper[3] - 3)], fill=(80, 84, 92, 255))
    return image


def matrix_page():
    width, height = 455, 219
    image = Image.new("RGBA", (width, height))
    draw = ImageDraw.Draw(image)
    top, bottom = (58, 74, 86), (40, 52, 62)
    for y in range(height):
        t = y / (height - 1)
        colour = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom)) + (255,)
        draw.line([(0, y), (width - 1, y)], fill=colour)
    draw.rectangle([0, 0, width - 1, height - 1], outline=(90, 110, 124, 255))
    return image


def toolbox_meter():
    """The toolbox's meter strip: frame n lights the first n segments of 26 (2 dB each from -52 dB);
    a segment is 3 pixels wide with a dark pixel between, the last red, the five before it yellow."""
    width, height = TOOLBOX_METER_SIZE
    frames = TOOLBOX_METER_LEVELS + 1
    image = Image.new("RGBA", (width, height * frames), (24, 28, 32, 255))
    draw = ImageDraw.Draw(image)
    for frame in range(frames):
        top = frame * height
        for segment in range(TOOLBOX_METER_LEVELS):
            left = 1 + segment * 3 + segment // 2
            if segment >= TOOLBOX_METER_LEVELS - 1:
                lit, dim = (230, 40, 30, 255), (70, 30, 28, 255)
            elif segment >= TOOLBOX_METER_LEVELS - 6:
                lit, dim = (230, 210, 40, 255), (64, 60, 28, 255)
            else:
                lit, dim = (60, 210, 80, 255), (30, 56, 36, 255)
            colour = lit if segment < frame else dim
            draw.rectangle([left, top + 1, min(left + 1, width - 1), top + height - 2], fill=colour)
    return image


def editor_switch_frame(width, height, on, pressed, mark):
    """One frame of a switch of the map editor: a raised (pressed: sunken) grey cap, amber when on,
    with the mark (a function of the draw, the cap's box and the mark's colour) on it."""
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    last_x, last_y = width - 1, height - 1
    face = (244, 174, 68, 255) if on else (176, 176, 176, 255)
    if pressed:
        face = tuple(int(c * 0.85) for c in face[:3]) + (255,)
    draw.rectangle([0, 0, last_x, last_y], fill=(70, 70, 74, 255))
    draw.rectangle([1, 1, last_x - 1, last_y - 1], fill=face)
    light, dark = ((250, 250, 250, 255), (96, 96, 100, 255))
    if pressed:
        light, dark = dark, light
    draw.line([(1, 1), (last_x - 1, 1)], fill=light)
    draw.line([(1, 1), (1, last_y - 1)], fill=light)
    draw.line([(1, last_y - 1), (last_x - 1, last_y - 1)], fill=dark)
    draw.line([(last_x - 1, 1), (last_x - 1, last_y - 1)], fill=dark)
    if mark is not None:
        shift = 1 if pressed else 0
        mark(draw, (3 + shift, 3 + shift, last_x - 3 + shift, last_y - 3 + shift), (20, 20, 24, 255))
    return image


def editor_switch(width, height, mark):
    strip = Image.new("RGBA", (width, height * 4), (0, 0, 0, 0))
    for frame, (on, pressed) in enumerate(((False, False), (True, False), (False, True), (True, True))):
        strip.paste(editor_switch_frame(width, height, on, pressed, mark), (0, frame * height))
    return strip


def arrow_head(draw, tip_x, middle_y, left, colour):
    """A filled head of 4 pixels pointing left or right from its tip."""
    step = 1 if left else -1
    for i in range(4):
        draw.line([(tip_x + step * i, middle_y - i), (tip_x + step * i, middle_y + i)], fill=colour)


def reverse_mark(draw, box, colour):
    left, top, right, bottom = box
    middle = (top + bottom) // 2
    draw.line([(left + 6, middle), (right - 5, middle)], fill=colour, width=2)
    arrow_head(draw, left + 5, middle, True, colour)


def alternate_mark(draw, box, colour):
    left, top, right, bottom = box
    middle = (top + bottom) // 2
    draw.line([(left + 6, middle), (right - 6, middle)], fill=colour, width=2)
    arrow_head(draw, left + 5, middle, True, colour)
    arrow_head(draw, right - 5, middle, False, colour)


def phase_mark(draw, box, colour):
    """One cycle of a wave starting at a line: grains that start in phase."""
    left, top, right, bottom = box
    middle, amplitude = (top + bottom) / 2.0, (bottom - top) / 2.0 - 1
    draw.line([(left, top), (left, bottom)], fill=colour)
    points = [(x, round(middle - amplitude * math.sin(2 * math.pi * (x - left - 1) / (right - left - 1))))
              for x in range(left + 1, right + 1)]
    draw.line(points, fill=colour)


# id, picture, transparent, frames (one above the other)
def port_markers(inputs):
    """The frames of one side's port markers, one above the other: an arrow into the box for an
    input (its left edge), a round socket for an output (its right edge)."""
    width, height = MARKER_SIZE
    event, audio, grey = (200, 70, 30, 255), (30, 30, 30, 255), (120, 120, 120, 255)
    # (fill, outline, cross): the event kinds in their colour, one that also takes audio hollow.
    if inputs:
        styles = [(event, event, False), (audio, audio, False), (None, event, False),
                  ((40, 90, 200, 255), (40, 90, 200, 255), False), (grey, grey, True),
                  ((190, 190, 190, 255), (190, 190, 190, 255), False)]
    else:
        styles = [(event, event, False), (audio, audio, False), (None, event, False), (grey, grey, True),
                  ((190, 190, 190, 255), (190, 190, 190, 255), False)]
    image = Image.new("RGBA", (width, height * len(styles)), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for frame, (fill, outline, cross) in enumerate(styles):
        top = frame * height
        if inputs:
            shape = [(0, top), (width - 1, top + height // 2), (0, top + height - 1)]
            draw.polygon(shape, fill=fill, outline=outline)
        else:
            draw.ellipse([0, top, width - 1, top + height - 2], fill=fill, outline=outline)
        if cross:
            draw.line([(0, top), (width - 1, top + height - 1)], fill=(220, 24, 24, 255))
    return image


def pictures():
    drawn = [(SPLASH, splash(), False, 1), (SLIDER_HANDLE, slider_handle(), True, 1)]
    drawn.append((TOOLBOX_METER, toolbox_meter(), False, TOOLBOX_METER_LEVELS + 1))
    drawn.append((IN_MARKERS, port_markers(True), True, 6))
    drawn.append((OUT_MARKERS, port_markers(False), True, 5))
    for ids, vertical in ((HORIZONTAL_THUMBS, False), (VERTICAL_THUMBS, True)):
        for picture_id, (thickness, breadth) in zip(ids, THUMB_SIZES):
            drawn.append((picture_id, thumb(thickness, breadth, vertical), True, 1))
    for picture_id, side in zip(KNOBS, KNOB_SIDES):
        drawn.append((picture_id, knob(side), True, KNOB_FRAMES))
    for picture_id, side in zip(PUSH_BUTTONS, PUSH_BUTTON_SIDES):
        drawn.append((picture_id, button_strip(side, True), True, 4))
    for picture_id, side in zip(SWITCH_BUTTONS, SWITCH_BUTTON_SIDES):
        drawn.append((picture_id, button_strip(side, False), True, 4))
    drawn.append((MENU_FACE, menu_face(), True, 2))
    drawn.append((SPIN_FACE, spin_face(), True, 1))
    drawn.append((SPIN_UP, spin_button(False), True, 2))
    drawn.append((SPIN_DOWN, spin_button(True), True, 2))
    drawn.append((MATRIX_PAGE, matrix_page(), False, 1))
    drawn.append((REVERSE_SWITCH, editor_switch(36, 18, reverse_mark), True, 4))
    drawn.append((ALTERNATE_SWITCH, editor_switch(36, 18, alternate_mark), True, 4))
    drawn.append((PHASE_SWITCH, editor_switch(18, 18, phase_mark), True, 4))
    # Borders kept on all four sides, as (top, bottom, left, right).
    drawn.append((TEXT_SWITCH_FACE, editor_switch(24, 18, None), True, 4, (SWITCH_FACE_BORDER,) * 4))
    for picture_id, width in MATRIX_KEYBOARDS:
        drawn.append((picture_id, matrix_keyboard(width), False, 1))
    return drawn


def lamp(colour, letter=False):
    """A round lamp of the colour with a light spot, or a red letter M on clear ground."""
    big = LAMP_SIDE * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    if letter:
        w = SCALE + 1
        left, right, top, bottom = SCALE // 2, big - SCALE // 2 - 1, SCALE // 2, big - SCALE // 2 - 1
        red = (220, 24, 24, 255)
        draw.line([(left, bottom), (left, top), (big // 2, big // 2 + SCALE), (right, top), (right, bottom)],
                  fill=red, width=w, joint="curve")
    else:
        draw.ellipse([SCALE // 2, SCALE // 2, big - SCALE // 2 - 1, big - SCALE // 2 - 1], fill=colour + (255,),
                     outline=(40, 40, 40, 255), width=SCALE)
        spot = tuple(min(255, c + 90) for c in colour) + (255,)
        draw.ellipse([big // 3 - SCALE, big // 3 - SCALE, big // 3 + SCALE, big // 3 + SCALE], fill=spot)
    return reduce(image, SCALE)


def icon(paint):
    """An icon of the box size: the painter draws on a clear ground at the icon's own scale."""
    width, height = ICON_SIZE
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    paint(ImageDraw.Draw(image), width, height)
    return image


DARK = (48, 48, 48, 255)
LIGHT = (236, 236, 236, 255)


def meter_icon(draw, w, h):
    draw.rectangle([2, 0, w - 3, h - 1], fill=DARK)
    for y in range(1, h - 1, 2):
        colour = (220, 40, 40, 255) if y < 4 else (230, 200, 40, 255) if y < 7 else (60, 190, 80, 255)
        draw.line([(4, y), (w - 5, y)], fill=colour)


def button_icon(draw, w, h):
    draw.rectangle([0, 2, w - 1, h - 3], fill=(200, 200, 200, 255), outline=DARK)
    draw.line([(1, 3), (w - 2, 3)], fill=LIGHT)
    draw.rectangle([3, 5, w - 4, h - 6], fill=(220, 60, 40, 255))


def knob_icon(draw, w, h):
    draw.ellipse([0, 1, w - 1, w], fill=(90, 90, 90, 255), outline=DARK)
    draw.line([(w // 2, w // 2 + 1), (2, 3)], fill=LIGHT)
    draw.line([(1, h - 2), (w - 2, h - 2)], fill=DARK)


def list_icon(draw, w, h):
    draw.rectangle([0, 0, w - 1, h - 1], fill=LIGHT, outline=DARK)
    for y in (3, 6, 9):
        draw.line([(2, y), (w - 3, y)], fill=DARK)
    draw.rectangle([1, 5, w - 2, 7], fill=(70, 110, 200, 255))


def midi_icon(draw, w, h):
    draw.ellipse([0, 1, w - 1, w], fill=DARK)
    for x, y in ((2, 5), (5, 3), (8, 5), (3, 8), (7, 8)):
        draw.point((x, y), fill=LIGHT)
    draw.rectangle([4, w + 1, 6, h - 1], fill=DARK)


def lamp_icon(draw, w, h):
    draw.ellipse([0, 1, w - 1, w], fill=(250, 210, 40, 255), outline=DARK)
    draw.point((3, 3), fill=LIGHT)
    draw.rectangle([3, w + 1, w - 4, h - 1], fill=(120, 120, 120, 255))


def fader_icon(draw, w, h):
    draw.line([(w // 2, 0), (w // 2, h - 1)], fill=DARK)
    draw.rectangle([1, 5, w - 2, 8], fill=(200, 200, 200, 255), outline=DARK)
    draw.line([(2, 6), (w - 3, 6)], fill=LIGHT)


def text_icon(draw, w, h):
    draw.rectangle([0, 0, w - 1, h - 1], fill=LIGHT, outline=DARK)
    draw.line([(2, 2), (w - 3, 2)], fill=DARK, width=2)
    draw.line([(w // 2, 2), (w // 2, h - 3)], fill=DARK, width=2)


# id, picture: the module boxes' pictures, of resource type TGAX
def structure_pictures():
    drawn = [(LAMP_MUTED, lamp((220, 24, 24), letter=True)), (LAMP_POLY, lamp((240, 220, 40))),
             (LAMP_MONO, lamp((240, 140, 30))), (LAMP_OFF, lamp((24, 84, 84)))]
    for picture_id, paint in ((ICON_METER, meter_icon), (ICON_BUTTON, button_icon), (ICON_KNOB, knob_icon),
                              (ICON_LIST, list_icon), (ICON_MIDI, midi_icon), (ICON_LAMP, lamp_icon),
                              (ICON_FADER, fader_icon), (ICON_TEXT, text_icon)):
        drawn.append((picture_id, icon(paint)))
    return drawn
