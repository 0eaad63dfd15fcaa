"""The background panel: a dark brushed panel inside a metallic rounded frame, with the logotype.

The image is stretched by the editor into the design rectangle (0, 34, 360, 476), below
its header bar, so every shape here is placed in design units and converted to pixels;
the recessed wells sit exactly under the three knobs, and nothing here collides with the
scales, labels and value boxes the editor draws on top.
"""
import numpy as np

from logotype import logotype_mask, logotype_width
from raster import band, blur, mix, pixel_grid, rgb, smoothstep, streaks, to_bytes

WIDTH, HEIGHT = 1090, 1443
TOP = 34.0                       # design y of the image's top edge
DESIGN_W, DESIGN_H = 360.0, 476.0
SX, SY = WIDTH / DESIGN_W, HEIGHT / DESIGN_H
PX = 1.0 / SX                    # one pixel in design units

FRAME_INSET = 3.0
FRAME_WIDTH = 5.0
FRAME_RADIUS = 13.0
FRAME_HEIGHT = 1.6

# (centre x, centre y, well radius) of the Decay, Mix and Low Cut knobs.
WELLS = ((180.0, 215.0, 77.0), (104.0, 383.0, 42.5), (256.0, 383.0, 42.5))
SCREWS = ((16.0, 50.0), (344.0, 50.0), (16.0, 494.0), (344.0, 494.0))
SCREW_RADIUS = 3.1

LOGO_CENTRE = (180.0, 74.0)
LOGO_CAP_HEIGHT = 13.0
LOGO_RULE_GAP = 9.0      # from the lettering to the rules beside it
LOGO_RULE_LENGTH = 44.0

LIGHT_3D = np.array([-0.30, -0.62, 0.72])   # from the upper left, towards the viewer
LIGHT_3D = LIGHT_3D / np.linalg.norm(LIGHT_3D)
LIGHT_2D = LIGHT_3D[:2] / np.linalg.norm(LIGHT_3D[:2])


def _design_grid():
    xs, ys = pixel_grid(WIDTH, HEIGHT)
    return xs / SX, TOP + ys / SY


def _rounded_rect_sdf(x, y, left, top, right, bottom, radius):
    cx, cy = (left + right) / 2, (top + bottom) / 2
    qx = np.abs(x - cx) - ((right - left) / 2 - radius)
    qy = np.abs(y - cy) - ((bottom - top) / 2 - radius)
    outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    return outside + np.minimum(np.maximum(qx, qy), 0.0) - radius


def _outward_normal(d):
    gy, gx = np.gradient(d)
    length = np.maximum(np.hypot(gx, gy), 1e-9)
    return gx / length, gy / length


def _panel(rng, x, y):
    top_colour, bottom_colour = rgb("1f272b"), rgb("111618")
    colour = mix(top_colour, bottom_colour, smoothstep(TOP, TOP + DESIGN_H, y))
    glow = np.exp(-((x - 180.0) ** 2 + ((y - 205.0) * 0.85) ** 2) / (2 * 120.0 ** 2))
    colour = colour + (0.045 * glow)[..., None] * rgb("b8d4dc")
    vignette = 1.0 - 0.28 * smoothstep(120.0, 330.0, np.hypot((x - 180.0) * 1.25, y - 250.0))
    grain = (0.6 * streaks(rng, x.shape, along_x=140.0, across=0.4)
             + 0.4 * streaks(rng, x.shape, along_x=12.0, across=0.3))
    colour = colour * vignette[..., None] + (0.004 * grain)[..., None]
    return colour


def _wells(colour, x, y):
    """Shallow recesses under the knobs: darker floor, shaded lip lit from the upper left."""
    for cx, cy, radius in WELLS:
        dx, dy = x - cx, y - cy
        r = np.hypot(dx, dy)
        inside = band(r, -1.0, radius, soft=PX)
        facing = (dx * LIGHT_2D[0] + dy * LIGHT_2D[1]) / np.maximum(r, 1e-9)
        floor = 1.0 - 0.22 * inside * (1.0 - 0.5 * smoothstep(0.0, radius, r))
        lip = band(r, radius - 1.1, radius, soft=PX)
        lit = 0.07 * lip * np.clip(-facing, 0.0, 1.0)      # the far (lower right) wall catches light
        shade = 0.35 * lip * np.clip(facing, 0.0, 1.0)      # the near wall is in shadow
        colour = colour * (floor * (1.0 - shade))[..., None] + lit[..., None]
        outer_glint = band(r, radius, radius + 0.6, soft=PX) * np.clip(-facing, 0.0, 1.0)
        colour = colour + (0.035 * outer_glint)[..., None]
    return colour


def _frame_profile_slope(t):
    """Slope of the frame's cross-section: a flat top whose edges roll off (a superellipse)."""
    s = np.clip(2.0 * t / FRAME_WIDTH - 1.0, -0.999, 0.999)
    p = 4.0
    dh_ds = -FRAME_HEIGHT * (1.0 - np.abs(s) ** p) ** ((1.0 - p) / p) * np.abs(s) ** (p - 1) * np.sign(s)
    return np.clip(dh_ds * 2.0 / FRAME_WIDTH, -4.0, 4.0)


def _frame(rng, colour, x, y):
    d = _rounded_rect_sdf(x, y, FRAME_INSET, TOP + FRAME_INSET,
                          DESIGN_W - FRAME_INSET, TOP + DESIGN_H - FRAME_INSET, FRAME_RADIUS)
    gx, gy = _outward_normal(d)
    t = -d                                            # depth into the frame from its outer edge
    slope = _frame_profile_slope(t)
    # Height rises inwards (along -g), so the surface normal leans outwards by the slope.
    normal = np.stack([slope * gx, slope * gy, np.ones_like(t)], axis=-1)
    normal /= np.linalg.norm(normal, axis=-1, keepdims=True)
    diffuse = np.clip(normal @ LIGHT_3D, 0.0, 1.0)
    half = LIGHT_3D + np.array([0.0, 0.0, 1.0])
    specular = np.clip(normal @ (half / np.linalg.norm(half)), 0.0, 1.0) ** 28
    sky = 0.5 - 0.5 * normal[..., 1]                  # faces turned upwards reflect the bright room

    along_x = streaks(rng, x.shape, along_x=60.0, across=0.5)
    along_y = streaks(rng, x.shape[::-1], along_x=60.0, across=0.5).T
    grain = np.where(np.abs(gy) > np.abs(gx), along_x, along_y)
    height_fraction = (y - TOP) / DESIGN_H
    tone = (0.16 + 0.30 * diffuse + 0.30 * specular + 0.22 * sky) * (1.0 - 0.22 * height_fraction)
    tone = np.clip(tone + 0.026 * grain, 0.0, 1.0)
    metal = tone[..., None] * rgb("eef3f6")
    edges = band(t, 0.0, FRAME_WIDTH, soft=PX) * (1.0 - band(t, 0.35, FRAME_WIDTH - 0.35, soft=PX))
    metal = metal * (1.0 - 0.45 * edges)[..., None]   # dark hairlines define both edges

    coverage = band(t, 0.0, FRAME_WIDTH, soft=PX)
    colour = mix(colour, metal, coverage)

    # The raised frame shades the panel just inside it, most below its lit top and left.
    facing = gx * LIGHT_2D[0] + gy * LIGHT_2D[1]
    gap = np.maximum(t - FRAME_WIDTH, 0.0)
    drop = np.exp(-gap / 2.2) * (0.30 + 0.35 * np.clip(facing, 0.0, 1.0)) * (t > FRAME_WIDTH)
    colour = colour * (1.0 - drop)[..., None]
    outside = np.clip(-t / PX + 0.5, 0.0, 1.0)       # dark bezel around the frame
    bezel = rgb("0a0d0f")[None, None, :] * (1.0 + 0.8 * np.exp(np.minimum(t, 0.0) / 1.2))[..., None]
    return mix(colour, bezel, outside)


def _screws(colour, x, y):
    for cx, cy in SCREWS:
        dx, dy = x - cx, y - cy
        r = np.hypot(dx, dy)
        head = band(r, -1.0, SCREW_RADIUS, soft=PX)
        facing = (dx * LIGHT_2D[0] + dy * LIGHT_2D[1]) / np.maximum(r, 1e-9)
        dome = 0.30 + 0.16 * facing * smoothstep(0.0, SCREW_RADIUS, r) - 0.08 * (r / SCREW_RADIUS) ** 2
        ring = band(r, SCREW_RADIUS - 0.45, SCREW_RADIUS, soft=PX) * (0.5 + 0.5 * facing)
        metal = (dome + 0.12 * ring)[..., None] * rgb("e8eef2")
        angle = np.arctan2(dy, dx)
        sector = np.pi / 3
        hex_r = r * np.cos((angle % sector) - sector / 2) / np.cos(sector / 2)
        socket = band(hex_r, -1.0, 1.25, soft=PX)
        metal = mix(metal, rgb("0c0f11"), socket * 0.9)
        ring_shadow = band(r, SCREW_RADIUS, SCREW_RADIUS + 0.9, soft=PX) * 0.5
        colour = colour * (1.0 - ring_shadow)[..., None]
        colour = mix(colour, metal, head)
    return colour


def _logotype(colour, x, y):
    mask = logotype_mask(WIDTH, HEIGHT, SX, SY, TOP, LOGO_CENTRE, LOGO_CAP_HEIGHT)
    shadow = blur(np.roll(mask, (int(round(0.8 * SY)), int(round(0.3 * SX))), axis=(0, 1)), 2.2)
    colour = colour * (1.0 - 0.55 * shadow)[..., None]
    cap_top = LOGO_CENTRE[1] - LOGO_CAP_HEIGHT / 2
    v = np.clip((y - cap_top) / LOGO_CAP_HEIGHT, 0.0, 1.0)
    # Polished silver: bright top, a darker band just below the middle, lifting again.
    tone = 0.93 - 0.30 * smoothstep(0.15, 0.6, v) + 0.14 * smoothstep(0.6, 1.0, v)
    silver = tone[..., None] * rgb("f0f4f7")
    colour = mix(colour, silver, mask)
    half_width = logotype_width(LOGO_CAP_HEIGHT) / 2
    for side in (-1.0, 1.0):
        start = LOGO_CENTRE[0] + side * (half_width + LOGO_RULE_GAP)
        along = side * (x - start)
        fade = 1.0 - smoothstep(0.0, LOGO_RULE_LENGTH, along)
        rule = (band(along, 0.0, LOGO_RULE_LENGTH, soft=PX)
                * band(y, LOGO_CENTRE[1] - 0.3, LOGO_CENTRE[1] + 0.3, soft=PX))
        colour = mix(colour, rgb("aeb7bc"), rule * fade * 0.8)
    return colour


def make_background(seed=4930):
    rng = np.random.default_rng(seed)
    x, y = _design_grid()
    colour = _panel(rng, x, y)
    colour = _wells(colour, x, y)
    colour = _frame(rng, colour, x, y)
    colour = _screws(colour, x, y)
    colour = _logotype(colour, x, y)
    return to_bytes(np.clip(colour, 0.0, 1.0), rng)
