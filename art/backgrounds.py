"""The two backgrounds, 640 x 240. Their skies are the colour key: the
battlefield lets the cycling sky colour through, the epitaph scene white."""


import numpy as np

from canvas import Canvas, INDEX
from render import BAYER, noise  # noqa: F401

W, H = 640, 240
GROUND = 224


def ridge(xs, base, amp, scale, seed, octaves=3):
    """A height line across the picture built from a few octaves of noise."""
    y = np.zeros_like(xs, dtype=float)
    a, s = amp, scale
    for o in range(octaves):
        y += a * (noise(xs / s, np.full_like(xs, 0.5 + o * 7.3, dtype=float), seed + o) - 0.5)
        a *= 0.5
        s *= 0.5
    return base + y


def fill_below(c, line, ramp, fade=0.0, seed=0):
    """Fills every column from its line down; with fade, the lower part
    dithers into the later colours of the ramp."""
    ys, xs = np.mgrid[0:H, 0:W]
    top = line[None, :]
    inside = ys >= top
    depth = (ys - top) / max(fade, 1e-6) if fade else np.zeros_like(ys, dtype=float)
    lev = np.clip(depth + BAYER[ys % 4, xs % 4] * (1 if fade else 0), 0, len(ramp) - 1)
    idx = np.array([INDEX[n] for n in ramp])[lev.astype(int)]
    c.px[inside] = idx[inside]


def battlefield():
    c = Canvas(W, H)
    xs = np.arange(W, dtype=float)
    # Far mountains, hazy, with light snowy crests.
    far = ridge(xs, 156, 120, 150, 11)
    fill_below(c, far, ["far0", "far0", "far1"], fade=30)
    for x in range(W):
        y = int(far[x])
        if 0 <= y < H and far[x] < 136:
            for k in range(3):
                if (x + k) % 2 == 0 or k == 0:
                    c.put(x, y + k, "mist1")
    # Nearer hills, darker, where the enemies come from.
    mid = ridge(xs, 196, 30, 90, 23)
    fill_below(c, mid, ["hill0", "hill0", "hill1"], fade=14)
    # A ruined watchtower on the right-hand hills.
    tx = 560
    base = int(mid[tx])
    c.polygon([(tx - 14, base + 4), (tx - 11, base - 52), (tx + 11, base - 52),
               (tx + 14, base + 4)], "hill1")
    for k in range(-11, 12, 6):
        c.polygon([(tx + k, base - 52), (tx + k + 4, base - 52), (tx + k + 4, base - 58),
                   (tx + k, base - 58)], "hill1")
    for wy in (base - 42, base - 24):
        c.polygon([(tx - 2, wy), (tx + 2, wy), (tx + 2, wy + 6), (tx - 2, wy + 6)], "ink2")
    # Broken banners and spears on the hills.
    rng = np.random.default_rng(7)
    for x in (300, 372, 455, 610):
        y = int(mid[x])
        h = int(rng.integers(16, 26))
        c.line(x, y + 2, x + int(rng.integers(-3, 4)), y - h, "ink2")
        if x in (372, 610):
            c.polygon([(x, y - h), (x + 9, y - h + 2), (x + 7, y - h + 5), (x + 1, y - h + 6)],
                      "rust")
    # The ground: a band of grass along the line, churned earth below.
    ys, xs2 = np.mgrid[0:H, 0:W]
    n = noise(xs2 / 6.0, ys / 3.0, 5)
    earth = ys >= GROUND
    lev = np.clip(((ys - GROUND) / 5.0 + n * 1.6 + BAYER[ys % 4, xs2 % 4] * 0.6).astype(int), 0,
                  2)
    ramp = np.array([INDEX["dirt2"], INDEX["dirt1"], INDEX["dirt0"]])
    c.px[earth] = ramp[lev][earth]
    for x in range(W):
        t = int(2 + 3 * noise(np.array([x / 3.0]), np.array([1.5]), 9)[0])
        for k in range(t):
            c.put(x, GROUND - k, "grass1" if k < t - 1 else "grass2")
        c.put(x, GROUND, "grass0")
    # Stones and bones strewn over the earth.
    for _ in range(40):
        x, y = int(rng.integers(0, W)), int(rng.integers(GROUND + 3, H - 1))
        c.put(x, y, "smoke2")
        c.put(x + 1, y, "smoke1")
        c.put(x, y + 1, "ink2")
    return c


def epitaph():
    c = Canvas(W, H)
    xs = np.arange(W, dtype=float)
    # A far range behind the epitaph line (y 90..106), dark enough for white text.
    far = np.minimum(ridge(xs, 72, 80, 120, 41), 84)
    fill_below(c, far, ["far0", "far1", "far1", "far1", "mist0", "mist1"], fade=16)
    for x in range(W):
        y = int(far[x])
        c.put(x, y, "mist1")
    # Rolling meadow: calm and light where the closing lines stand (x 430..540).
    hill = ridge(xs, 142, 22, 220, 53)
    fill_below(c, hill, ["grass2", "meadow0", "meadow1", "meadow2"], fade=6)
    near = ridge(xs, 196, 20, 140, 61)
    near[380:600] = np.maximum(near[380:600], 196)
    fill_below(c, near, ["grass2", "meadow0"], fade=5)
    # The ground under the giant's feet and a line of grass.
    ys, xs2 = np.mgrid[0:H, 0:W]
    grass = ys >= GROUND
    lev = np.clip(((ys - GROUND) / 6.0 + BAYER[ys % 4, xs2 % 4] * 0.8).astype(int), 0, 2)
    ramp = np.array([INDEX["grass1"], INDEX["grass0"], INDEX["dirt0"]])
    c.px[grass] = ramp[lev][grass]
    # Flowers left at the giant's resting place, and the graves of the fallen.
    rng = np.random.default_rng(17)
    for _ in range(90):
        x = int(rng.normal(185, 70))
        y = int(rng.integers(GROUND - 6, H - 2))
        if 0 <= x < W and not (420 <= x <= 545):
            c.put(x, y - 1, "flower" if rng.random() < 0.6 else "flower2")
            c.put(x, y, "grass0")
    for x in (40, 74, 300, 336, 372, 590, 620):
        y = int(near[x]) + 6 if x > 250 else GROUND - 2
        c.line(x, y, x, y - 9, "dirt1", 2)
        c.line(x - 3, y - 6, x + 3, y - 6, "dirt1", 1)
    # A weathered stele beside the giant, flowers heaped at its foot.
    stele = Canvas(W, H)
    stele.polygon([(252, GROUND), (254, 184), (262, 176), (274, 176), (282, 184), (284, GROUND)],
                  "stone2")
    stele.polygon([(254, GROUND), (256, 186), (262, 180), (264, 180), (260, 188), (258, GROUND)],
                  "stone3")
    stele.polygon([(278, 186), (282, 186), (284, GROUND), (279, GROUND)], "stone1")
    for y in range(190, 214, 5):
        stele.line(262, y, 274, y, "stone1")
    stele.outline("ink")
    stele.px[GROUND + 1:, :] = -1
    c.paste(stele, 0, 0)
    for k in range(26):
        x = 248 + int(rng.integers(0, 42))
        y = GROUND - int(rng.integers(0, 4))
        c.put(x, y, "flower" if k % 3 else "flower2")
    # Drifting petals in the air.
    for _ in range(24):
        x, y = int(rng.integers(0, W)), int(rng.integers(12, 80))
        c.put(x, y, "flower2")
    return c
