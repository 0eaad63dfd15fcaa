"""The editor's knob-face analysis, so the generator can prove its output loads.

Opaque means alpha >= 128; the disc's radius is half the opaque width and its
centre is placed from the top and left, so a shadow below does not move it.
"""
import numpy as np


class FaceAnalysisError(ValueError):
    pass


def analyse_face(rgba):
    height, width = rgba.shape[:2]
    if not (32 <= width <= 4096 and 32 <= height <= 4096):
        raise FaceAnalysisError(f"size {width} x {height} outside [32, 4096]")
    rows, cols = np.nonzero(rgba[..., 3] >= 128)
    if rows.size == 0:
        raise FaceAnalysisError("no opaque pixel")
    min_x, max_x, min_y, max_y = int(cols.min()), int(cols.max()), int(rows.min()), int(rows.max())
    if not (min_x < max_x and min_y < max_y):
        raise FaceAnalysisError("opaque area is a line or a point")
    bw, bh = np.float32(max_x - min_x + 1), np.float32(max_y - min_y + 1)
    if bw < 32 or np.float32(0.9) * bw > bh or bh > np.float32(1.25) * bw:
        raise FaceAnalysisError(f"opaque area {int(bw)} x {int(bh)} is not a disc")
    radius = bw / np.float32(2)
    return {
        "box": (min_x, max_x, min_y, max_y),
        "radius": float(radius),
        "centre": (float(min_x + radius), float(min_y + radius)),
    }
