"""The knob face: a dark spun-metal cap with a bright bevelled rim and a soft drop shadow.

The editor locates the disc from its opaque pixels and scales it onto each knob,
drawing its own pointer from 0.35 to 0.935 of the radius; so the face carries no
marking, and the rim starts just outside the pointer's tip.
"""
import numpy as np

from raster import blur, pixel_grid, rgb, smoothstep, streaks, to_bytes

SIZE = 1254
CENTRE_X = 618.5
CENTRE_Y = 616.5
RADIUS = 528.5

GROOVE_START = 0.925   # fraction of the radius
RIM_START = 0.94

# Shadow below the disc: a blurred, slightly smaller disc moved down, plus a faint halo.
SHADOW_DROP = 64.2
SHADOW_SCALE = 0.975
SHADOW_SIGMA = 16.0
SHADOW_OPACITY = 0.9
HALO_SCALE = 1.04
HALO_SIGMA = 22.0
HALO_OPACITY = 0.28

LIGHT = np.array([-0.38, -0.72, 0.58])   # from the upper left, towards the viewer
LIGHT = LIGHT / np.linalg.norm(LIGHT)


def _disc(xs, ys, cx, cy, radius):
    """Antialiased coverage of a disc."""
    return np.clip(radius - np.hypot(xs - cx, ys - cy) + 0.5, 0.0, 1.0)


def _polar_grain(rng, q, theta):
    """Concentric turning marks: noise smeared along the circumference, looked up in polar form."""
    rings, steps = 1100, 4096
    fine = streaks(rng, (rings, steps), along_x=60.0, across=0.6)
    coarse = streaks(rng, (rings, steps), along_x=400.0, across=2.5)
    ring_index = np.clip((q * (rings - 1)).astype(int), 0, rings - 1)
    step_index = ((theta / (2 * np.pi) % 1.0) * steps).astype(int) % steps
    return 0.6 * fine[ring_index, step_index] + 0.4 * coarse[ring_index, step_index]


def _face(q, theta, grain):
    """Spun-metal cap: light rays fan out towards and away from the light."""
    light_angle = np.arctan2(LIGHT[1], LIGHT[0])
    lobes = np.abs(np.cos(theta - light_angle)) ** 6
    side_lobes = np.abs(np.cos(theta - light_angle - 1.25)) ** 10
    top_down = -np.sin(theta) * q      # brighter towards the top
    tone = 0.125 + 0.11 * lobes + 0.035 * side_lobes + 0.025 * top_down
    tone = tone * (1.0 - 0.10 * q * q) + 0.012 * grain * (0.4 + lobes)
    # Low central boss: a faint step at 0.3 of the radius, lit on its far side.
    boss = smoothstep(0.29, 0.31, q) * (1.0 - smoothstep(0.31, 0.335, q))
    tone = tone + 0.05 * boss * (np.cos(theta - light_angle - np.pi) * 0.5 + 0.2)
    return tone


def _rim(q, theta, grain):
    """Rounded bevel from RIM_START to the edge, lit by LIGHT with a metallic highlight."""
    t = np.clip((q - RIM_START) / (1.0 - RIM_START), 0.0, 1.0)
    tilt = t * 1.25                      # surface normal tilts outwards towards the edge
    nx = np.sin(tilt) * np.cos(theta)
    ny = np.sin(tilt) * np.sin(theta)
    nz = np.cos(tilt)
    diffuse = np.clip(nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2], 0.0, 1.0)
    half = LIGHT + np.array([0.0, 0.0, 1.0])
    half = half / np.linalg.norm(half)
    specular = np.clip(nx * half[0] + ny * half[1] + nz * half[2], 0.0, 1.0) ** 40
    tone = 0.40 + 0.42 * diffuse + 0.45 * specular + 0.012 * grain
    edge_darkening = smoothstep(0.985, 1.0, q)
    return tone * (1.0 - 0.35 * edge_darkening)


def _groove(q):
    """Dark cut between face and rim."""
    return smoothstep(GROOVE_START - 0.004, GROOVE_START + 0.002, q) * (
        1.0 - smoothstep(RIM_START - 0.003, RIM_START + 0.002, q))


def make_knob(seed=4931):
    rng = np.random.default_rng(seed)
    xs, ys = pixel_grid(SIZE, SIZE)
    dx, dy = xs - CENTRE_X, ys - CENTRE_Y
    q = np.hypot(dx, dy) / RADIUS
    theta = np.arctan2(dy, dx)
    grain = _polar_grain(rng, np.clip(q, 0.0, 1.0), theta)

    rim_weight = smoothstep(RIM_START - 0.002, RIM_START + 0.004, q)
    tone = _face(q, theta, grain) * (1.0 - rim_weight) + _rim(q, theta, grain) * rim_weight
    tone = tone * (1.0 - 0.75 * _groove(q))
    tint = rgb("f1f6fa")                 # cool steel
    colour = np.clip(tone[..., None] * tint / tint.max(), 0.0, 1.0)

    disc = _disc(xs, ys, CENTRE_X, CENTRE_Y, RADIUS)
    shadow = SHADOW_OPACITY * blur(
        _disc(xs, ys, CENTRE_X, CENTRE_Y + SHADOW_DROP, RADIUS * SHADOW_SCALE), SHADOW_SIGMA)
    halo = HALO_OPACITY * blur(_disc(xs, ys, CENTRE_X, CENTRE_Y, RADIUS * HALO_SCALE), HALO_SIGMA)
    under = 1.0 - (1.0 - shadow) * (1.0 - halo)

    alpha = disc + under * (1.0 - disc)
    # Straight alpha: the shadow is black, so the colour is the disc's share of the coverage.
    colour = colour * (disc / np.maximum(alpha, 1e-6))[..., None]
    alpha_u8 = np.clip(np.round(alpha * 255.0), 0, 255).astype(np.uint8)
    colour_u8 = to_bytes(colour, rng)
    colour_u8[alpha_u8 == 0] = 0
    return np.dstack([colour_u8, alpha_u8])
