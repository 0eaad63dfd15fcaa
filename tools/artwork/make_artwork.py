#!/usr/bin/python3
"""Remakes the editor's two images and the product icon in source/module/resources, checks the
knob face and scales the panels for the common view sizes from the two images (scale_panels.py).

Deterministic: the same script gives the same bytes (fixed seeds, no clock, no fonts).
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from background import make_background  # noqa: E402
from face_analysis import analyse_face  # noqa: E402
from icon import save_icon  # noqa: E402
from knob import make_knob  # noqa: E402
from raster import save_png  # noqa: E402
import scale_panels  # noqa: E402

RESOURCES = pathlib.Path(__file__).resolve().parents[2] / "source" / "module" / "resources"

# What the editor is expected to find in the shipped knob face.
EXPECTED_FACE = {"box": (90, 1146, 88, 1193), "radius": 528.5, "centre": (618.5, 616.5)}


def main():
    knob = make_knob()
    face = analyse_face(knob)
    print(f"knob face: opaque box x {face['box'][0]}-{face['box'][1]}, y {face['box'][2]}-{face['box'][3]},"
          f" radius {face['radius']}, centre {face['centre']}")
    if face != EXPECTED_FACE:
        sys.exit(f"knob face analysis gives {face}, expected {EXPECTED_FACE}")
    save_png(knob, "RGBA", RESOURCES / "knob.png")
    save_png(make_background(), "RGB", RESOURCES / "background.png")
    save_icon(RESOURCES / "knob.png", RESOURCES / "PlugIn.ico")
    print(f"wrote {RESOURCES / 'knob.png'}, {RESOURCES / 'background.png'} and {RESOURCES / 'PlugIn.ico'}")
    scale_panels.main(check=False)


if __name__ == "__main__":
    main()
