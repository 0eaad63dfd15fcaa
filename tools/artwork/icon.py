"""The product icon, PlugIn.ico: the knob face with its pointer, at the sizes Windows asks for.

Drawn from knob.png, the editor's own knob, so installer, uninstaller and the bundle folder show the
face the plug-in shows. Each size is drawn on its own, four times larger and box-filtered down, with a
pointer no thinner than a pixel and a half.
"""
import math

from PIL import Image, ImageDraw

from knob import CENTRE_X, CENTRE_Y, RADIUS

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
SUPERSAMPLE = 4
MARGIN = 1.02               # the disc with its rim fills the icon but for this much air
POINTER_ANGLE = 40.0        # degrees clockwise from straight up: a knob turned past its middle
POINTER_COLOUR = (245, 247, 248, 255)
POINTER_SHADOW = (0, 0, 0, 110)


def _pointer(draw, centre, radius, width, offset=(0.0, 0.0), colour=POINTER_COLOUR):
    """The editor's pointer: from 0.35 to 0.935 of the radius, square cap."""
    a = math.radians(POINTER_ANGLE)
    dx, dy = math.sin(a) * radius, -math.cos(a) * radius
    inner = (centre + 0.35 * dx + offset[0], centre + 0.35 * dy + offset[1])
    outer = (centre + 0.935 * dx + offset[0], centre + 0.935 * dy + offset[1])
    draw.line([inner, outer], fill=colour, width=round(width))


def icon_image(knob, size):
    """One size of the icon, RGBA."""
    big = size * SUPERSAMPLE
    half = RADIUS * MARGIN
    face = knob.crop((round(CENTRE_X - half), round(CENTRE_Y - half),
                      round(CENTRE_X + half), round(CENTRE_Y + half)))
    image = face.resize((big, big), Image.Resampling.LANCZOS)
    # Only the disc: the drop shadow below it is cropped off, and would read as a smudge here.
    mask = Image.new("L", (big, big), 0)
    disc = big / (2 * MARGIN)
    ImageDraw.Draw(mask).ellipse((big / 2 - disc, big / 2 - disc, big / 2 + disc, big / 2 + disc), fill=255)
    alpha = Image.composite(image.getchannel("A"), mask, mask)
    image.putalpha(alpha)
    draw = ImageDraw.Draw(image)
    width = max(0.066 * disc, 1.5 * SUPERSAMPLE)
    _pointer(draw, big / 2, disc, width * 1.15, (0.45 * SUPERSAMPLE, 0.55 * SUPERSAMPLE), POINTER_SHADOW)
    _pointer(draw, big / 2, disc, width)
    return image.resize((size, size), Image.Resampling.BOX)


def save_icon(knob_path, path):
    knob = Image.open(knob_path).convert("RGBA")
    images = [icon_image(knob, size) for size in SIZES]
    images[-1].save(path, format="ICO", sizes=[(s, s) for s in SIZES], append_images=images[:-1])
