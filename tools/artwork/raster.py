"""Small numpy building blocks shared by the two artwork generators.

Images are float arrays in [0, 1]; colour images have shape (h, w, 3).
"""
import numpy as np
from PIL import Image


def pixel_grid(width, height):
    """Pixel-centre coordinates (x, y), each of shape (height, width)."""
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float64)
    return xs + 0.5, ys + 0.5


def smoothstep(edge0, edge1, x):
    t = np.clip((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def band(x, start, end, soft=1.0):
    """1 inside [start, end], fading over `soft` at both edges (antialiased)."""
    return np.clip((x - start) / soft + 0.5, 0.0, 1.0) * np.clip((end - x) / soft + 0.5, 0.0, 1.0)


def _box_blur_axis(a, radius, axis, wrap):
    if radius < 1:
        return a
    pad = [(0, 0)] * a.ndim
    pad[axis] = (radius + 1, radius)
    padded = np.pad(a, pad, mode="wrap" if wrap else "edge")
    c = np.cumsum(padded, axis=axis)
    n = a.shape[axis]
    upper = np.take(c, np.arange(2 * radius + 1, 2 * radius + 1 + n), axis=axis)
    lower = np.take(c, np.arange(0, n), axis=axis)
    return (upper - lower) / (2 * radius + 1)


def blur(a, sigma_x, sigma_y=None, wrap_x=False):
    """Near-Gaussian blur from three box passes per axis."""
    sigma_y = sigma_x if sigma_y is None else sigma_y
    for sigma, axis, wrap in ((sigma_x, 1, wrap_x), (sigma_y, 0, False)):
        radius = int(round(np.sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0))
        for _ in range(3):
            a = _box_blur_axis(a, radius, axis, wrap)
    return a


def streaks(rng, shape, along_x, across):
    """Brushed-metal grain: white noise smeared along x, normalised to unit deviation."""
    n = rng.standard_normal(shape)
    n = blur(n, along_x, across, wrap_x=True)
    return n / n.std()


def mix(a, b, t):
    t = np.asarray(t)[..., None] if np.ndim(t) == 2 else t
    return a + (b - a) * t


def rgb(hex_colour):
    return np.array([int(hex_colour[i:i + 2], 16) / 255.0 for i in (0, 2, 4)])


def to_bytes(a, rng):
    """Quantise to 8 bits with a little dither so smooth gradients do not band."""
    dither = rng.random(a.shape[:2])[..., None] if a.ndim == 3 else rng.random(a.shape)
    return np.clip(np.floor(a * 255.0 + dither), 0, 255).astype(np.uint8)


def save_png(array_u8, mode, path):
    Image.fromarray(array_u8, mode).save(path, optimize=True, compress_level=9)
