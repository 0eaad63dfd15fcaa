"""The "LUMEO" logotype, built from straight strokes and circular arcs (no font).

Letters are laid out in design units with the cap height as the unit, drawn at four
times the pixel size and box-filtered down for clean antialiased edges.
"""
import math

import numpy as np
from PIL import Image, ImageDraw

SUPERSAMPLE = 4
STROKE = 0.16        # stroke weight, in cap heights
TRACKING = 0.42      # space between letters, in cap heights
OVERSHOOT = 0.03     # round letters reach a little past the cap and base lines

WIDTHS = {"L": 0.56, "U": 0.74, "M": 0.92, "E": 0.54, "O": 1.0 + OVERSHOOT}


def _diagonal_width(dx_full, dy, stroke):
    """Horizontal cross-section of a slanted stroke of the given perpendicular weight."""
    a = stroke
    for _ in range(8):
        dx = dx_full - a
        a = stroke * math.hypot(dx, dy) / dy
    return a


def _letter(glyph, w, s):
    """Shapes of one letter in cap-height units: ('poly', points) or ('ring'/'arc', box)."""
    if glyph == "L":
        return [("poly", [(0, 0), (s, 0), (s, 1 - s), (w, 1 - s), (w, 1), (0, 1)])]
    if glyph == "E":
        return [("rect", (0, 0, s, 1)), ("rect", (0, 0, w, s)),
                ("rect", (0, 0.5 - s / 2, 0.9 * w, 0.5 + s / 2)), ("rect", (0, 1 - s, w, 1))]
    if glyph == "U":
        bowl_centre = 1 + OVERSHOOT - w / 2
        return [("rect", (0, 0, s, bowl_centre)), ("rect", (w - s, 0, w, bowl_centre)),
                ("arc", (0, 1 + OVERSHOOT - w, w, 1 + OVERSHOOT))]
    if glyph == "M":
        a = _diagonal_width(w / 2, 1.0, s)
        return [("rect", (0, 0, s, 1)), ("rect", (w - s, 0, w, 1)),
                ("poly", [(0, 0), (a, 0), (w / 2 + a / 2, 1), (w / 2 - a / 2, 1)]),
                ("poly", [(w, 0), (w - a, 0), (w / 2 - a / 2, 1), (w / 2 + a / 2, 1)])]
    if glyph == "O":
        return [("ring", (0, -OVERSHOOT / 2, w, 1 + OVERSHOOT / 2))]
    raise ValueError(glyph)


def logotype_width(cap_height, text="LUMEO"):
    return (sum(WIDTHS[g] for g in text) + TRACKING * (len(text) - 1)) * cap_height


def logotype_mask(width, height, sx, sy, top, centre, cap_height, text="LUMEO"):
    """Coverage in [0, 1] of the logotype on an image of width x height pixels.

    sx, sy: pixels per design unit; top: design y of the image's first row;
    centre: design point at the middle of the lettering.
    """
    left = centre[0] - logotype_width(cap_height, text) / 2
    cap_top = centre[1] - cap_height / 2
    k = SUPERSAMPLE
    image = Image.new("L", (width * k, height * k), 0)
    draw = ImageDraw.Draw(image)
    stroke_px = STROKE * cap_height * sx * k

    def to_px(u, v, origin):
        return ((origin + u * cap_height) * sx * k, (cap_top + v * cap_height - top) * sy * k)

    origin = left
    for glyph in text:
        w = WIDTHS[glyph]
        for kind, geometry in _letter(glyph, w, STROKE):
            if kind == "poly":
                draw.polygon([to_px(u, v, origin) for u, v in geometry], fill=255)
            elif kind == "rect":
                x0, y0 = to_px(geometry[0], geometry[1], origin)
                x1, y1 = to_px(geometry[2], geometry[3], origin)
                draw.rectangle((x0, y0, x1 - 1, y1 - 1), fill=255)
            elif kind == "arc":
                box = to_px(geometry[0], geometry[1], origin) + to_px(geometry[2], geometry[3], origin)
                draw.arc(box, start=0, end=180, fill=255, width=round(stroke_px))
            else:
                box = to_px(geometry[0], geometry[1], origin) + to_px(geometry[2], geometry[3], origin)
                draw.ellipse(box, outline=255, width=round(stroke_px))
        origin += (w + TRACKING) * cap_height
    small = image.resize((width, height), Image.Resampling.BOX)
    return np.asarray(small, dtype=np.float64) / 255.0
