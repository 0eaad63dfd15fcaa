#!/usr/bin/python3
"""Scales the editor's artwork once for the view sizes of the common content scales.

For each size it composes what the editor's static layer would draw from the two full-size images
before its scales, labels and boxes: the panel colour, the background stretched into the design
rectangle (0, 34, 360, 476) reaching one view pixel up under the header, and the three knob faces
with their discs on the knob centres. The editor copies the matching panel unscaled instead of
decoding and scaling the large images; any other size still scales those.

Writes source/module/resources/panel-WxH.png; with --check, only compares the files with what it
would write and fails when any differs. Deterministic: the same images give the same bytes.
"""
import pathlib
import struct
import sys
import zlib

import numpy as np
from PIL import Image

RESOURCES = pathlib.Path(__file__).resolve().parents[2] / "source" / "module" / "resources"

DESIGN_WIDTH, DESIGN_HEIGHT = 360, 510
# lroundf(360 f) x lroundf(510 f) for the content scales 1, 1.25, 1.5 and 2.
SIZES = [(360, 510), (450, 638), (540, 765), (720, 1020)]
PANEL_COLOUR = (0x16, 0x22, 0x28)
ARTWORK_TOP, ARTWORK_HEIGHT = 34, 476
# Knob centre and face radius in design units: Decay, Mix, Low Cut.
KNOBS = [((180, 215), 64), ((104, 383), 35), ((256, 383), 35)]
# The shipped knob face's disc (the editor's analysis, checked by make_artwork.py).
FACE_CENTRE, FACE_RADIUS = (618.5, 616.5), 528.5
# Bicubic with a support widened to the reduction, as close to both editors' own scaling as any.
FILTER = Image.BICUBIC


def background_band(background, width, height):
    """The background over the view rows it touches; the first row partly covered."""
    sy = height / DESIGN_HEIGHT
    top = (ARTWORK_TOP - DESIGN_HEIGHT / height) * sy
    first = int(np.floor(top))
    scale = (height - top) / background.height
    # The image's first row repeats above it, as the editors' padded edges do.
    padded = Image.new("RGB", (background.width, background.height + 2))
    padded.paste(background.crop((0, 0, background.width, 1)).resize((background.width, 2)), (0, 0))
    padded.paste(background, (0, 2))
    box = (0, (first - top) / scale + 2, background.width, (height - top) / scale + 2)
    band = np.array(padded.resize((width, height - first), FILTER, box=box).convert("RGBA"))
    band[0, :, 3] = round(255 * (first + 1 - top))
    return Image.fromarray(band), first


def face_patch(knob, centre, radius, sx, sy):
    """The knob face as the editor places it, over the whole view pixels it reaches."""
    margin = 64
    padded = Image.new("RGBA", (knob.width + 2 * margin, knob.height + 2 * margin))
    padded.paste(knob, (margin, margin))
    cx, cy = centre[0] * sx, centre[1] * sy
    kx, ky = radius / FACE_RADIUS * sx, radius / FACE_RADIUS * sy
    x0, x1 = int(np.floor(cx - FACE_CENTRE[0] * kx)), int(np.ceil(cx + (knob.width - FACE_CENTRE[0]) * kx))
    y0, y1 = int(np.floor(cy - FACE_CENTRE[1] * ky)), int(np.ceil(cy + (knob.height - FACE_CENTRE[1]) * ky))
    box = ((x0 - cx) / kx + FACE_CENTRE[0] + margin, (y0 - cy) / ky + FACE_CENTRE[1] + margin,
           (x1 - cx) / kx + FACE_CENTRE[0] + margin, (y1 - cy) / ky + FACE_CENTRE[1] + margin)
    return padded.resize((x1 - x0, y1 - y0), FILTER, box=box), (x0, y0)


def panel(background, knob, width, height):
    sx, sy = width / DESIGN_WIDTH, height / DESIGN_HEIGHT
    out = Image.new("RGBA", (width, height), PANEL_COLOUR + (255,))
    band, first = background_band(background, width, height)
    out.alpha_composite(band, (0, first))
    for centre, radius in KNOBS:
        patch, at = face_patch(knob, centre, radius, sx, sy)
        out.alpha_composite(patch, at)
    return np.array(out.convert("RGB"))


def png_bytes(rgb):
    """8-bit RGB PNG, every row with the Sub filter: smaller here than adaptive filtering, and
    quicker to decode."""
    height, width, _ = rgb.shape
    rows = rgb.astype(np.int16)
    filtered = rows.copy()
    filtered[:, 1:] -= rows[:, :-1]
    raw = np.concatenate([np.ones((height, 1), np.uint8), (filtered & 0xFF).astype(np.uint8).reshape(height, -1)],
                         axis=1).tobytes()

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def panel_path(width, height):
    return RESOURCES / f"panel-{width}x{height}.png"


def main(check):
    background = Image.open(RESOURCES / "background.png").convert("RGB")
    knob = Image.open(RESOURCES / "knob.png").convert("RGBA")
    stale = []
    for width, height in SIZES:
        data = png_bytes(panel(background, knob, width, height))
        path = panel_path(width, height)
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path.name)
        else:
            path.write_bytes(data)
            print(f"wrote {path} ({len(data)} bytes)")
    if stale:
        sys.exit(f"not made from the current artwork (run tools/artwork/scale_panels.py): {', '.join(stale)}")


if __name__ == "__main__":
    main("--check" in sys.argv[1:])
