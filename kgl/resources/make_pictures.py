"""The program's drawn pictures (PICTURE resources beside the picture fonts), made with PIL from the
DejaVu faces at build time; make_fonts.py writes them and enters them in the picture index.

  174  the splash screen: 468 by 326 pixels, opaque
  180  the handle of the horizontal sliders (the audio setup's latencies): 11 by 20 pixels
"""

import math
import os

from PIL import Image, ImageDraw, ImageFont

DEJAVU = "/usr/share/fonts/truetype/dejavu"

SPLASH = 174
SLIDER_HANDLE = 180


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


# id, picture, transparent
def pictures():
    return [(SPLASH, splash(), False), (SLIDER_HANDLE, slider_handle(), True)]
