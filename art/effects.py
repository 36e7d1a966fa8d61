"""The giant's effects: the beam flash (drawn where the giant is), the
ground blasts (256-wide frames, ground at y 224, the middle 64 pixels strike)
and the soul that rises when the giant falls."""

import math

import numpy as np

from canvas import Canvas
from giant import BEAM_POSES, beam_mouth, burst, layer_over
from render import noise

GROUND = 244        # the ground line in the giant's frame

FIRE = ["fire0", "fire1", "fire2", "fire3", "fire4"]
SMOKE = ["smoke0", "smoke1", "smoke2", "smoke3"]


def beam_band(c, a, b, width, name):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    l = math.hypot(dx, dy)
    nx, ny = -dy / l, dx / l
    w0, w1 = width * 0.45, width * 0.5
    c.polygon([(ax + nx * w0, ay + ny * w0), (bx + nx * w1, by + ny * w1),
               (bx - nx * w1, by - ny * w1), (ax - nx * w0, ay - ny * w0)], name)


def beam(c, a, b, width):
    for k, name in enumerate(["fire1", "fire2", "fire3", "fire4", "white"]):
        w = width * (1 - k * 0.2)
        if w >= 1:
            beam_band(c, a, b, w, name)


# Where the blasts go off, as x in the giant's frame (the middle of each).
BLAST_SPOTS = [31, 78, 124, 166, 199, 220, 228]


def ground_seam(c, x0, x1, seed, flames):
    """A seam of fire split open along the ground from x0 to x1, with short
    tongues of flame rising from it where the blasts will burst."""
    rng = np.random.default_rng(seed)
    x0, x1 = int(max(x0, 0)), int(min(x1, 255))
    y = GROUND + 2.0
    for x in range(x0, x1 + 1):
        y += rng.uniform(-0.7, 0.7)
        y = min(max(y, GROUND), GROUND + 5)
        c.put(x, y - 1, "fire2")
        c.put(x, y, "fire4" if rng.random() < 0.3 else "fire3")
        c.put(x, y + 1, "fire3")
        c.put(x, y + 2, "fire1")
    for sx in BLAST_SPOTS:
        if x0 + 3 <= sx <= x1 - 3 and flames:
            h = flames * rng.uniform(0.7, 1.1)
            c.polygon([(sx - 4, GROUND + 2), (sx + rng.uniform(-1.5, 1.5), GROUND + 1 - h),
                       (sx + 4, GROUND + 2)], "fire2")
            c.polygon([(sx - 1.5, GROUND + 2), (sx, GROUND + 2 - h * 0.55),
                       (sx + 1.5, GROUND + 2)], "fire4")


def beam_effect_frames():
    """The beam leaves the giant's mouth, strikes the ground just before its
    toes and sweeps out along the field; where it has passed the ground splits
    into a seam of fire over screen x 130..355, the line the blasts follow."""
    targets = [None, None, (142, GROUND), (196, GROUND), (244, GROUND), (250, GROUND)]
    widths = [0, 0, 14, 18, 14, 4]
    seams = [None, None, (112, 170, 0), (70, 222, 7), (30, 255, 12), (30, 255, 7)]
    frames = []
    for i in range(6):
        c = Canvas(256, 256)
        # The beam leaves the giant's mouth as the giant's own frame i shows it.
        MOUTH = beam_mouth(BEAM_POSES[i])

        def draw(c, i=i, MOUTH=MOUTH):
            if seams[i]:
                ground_seam(c, *seams[i][:2], seed=30 + i, flames=seams[i][2])
            if i == 0:
                burst(c, MOUTH[0], MOUTH[1], 10, 4, ["fire2", "fire3", "fire4"], 0.4)
                for k in range(6):
                    a = k * math.pi / 3 + 0.3
                    c.put(MOUTH[0] + 18 * math.cos(a), MOUTH[1] + 18 * math.sin(a), "fire3")
            elif i == 1:
                burst(c, MOUTH[0], MOUTH[1], 20, 6, ["fire1", "fire2", "fire3", "fire4"], 0.1)
            else:
                beam(c, MOUTH, targets[i], widths[i])
                tx, ty = targets[i]
                r = [0, 0, 24, 28, 24, 10][i]
                burst(c, tx, ty - 4, r, 5, ["fire1", "fire2", "fire3", "fire4"], i * 0.7)
                if i < 5:
                    burst(c, MOUTH[0], MOUTH[1], 12, 5, ["fire2", "fire3", "fire4"], i * 0.5)
        layer_over(c, draw, "fire0")
        if i >= 3:
            # Sparks thrown up along the seam.
            rng = np.random.default_rng(5 + i)
            lo, hi = seams[i][:2]
            for _ in range(10 + 4 * i):
                x, y = rng.integers(lo, hi), rng.integers(GROUND - 26, GROUND - 4)
                c.put(x, y, "fire3")
                c.put(x, y + 1, "fire1")
        frames.append(c)
    return frames


def blob_field(w, h, blobs, seed, rough=0.35, scale=7.0, narrow=0.8):
    """Heat of overlapping noisy balls: blobs of (x, y, r, heat), squeezed
    sideways toward the middle column by narrow."""
    ys, xs = np.mgrid[0:h, 0:w] + 0.5
    field = np.zeros((h, w))
    n = noise(xs / scale, ys / scale, seed)
    for (bx, by, r, heat) in blobs:
        d = np.sqrt(((xs - 128 - (bx - 128) * narrow) / narrow) ** 2 + (ys - by) ** 2) / r
        d = d + rough * (n - 0.5)
        field = np.maximum(field, heat * (1 - d))
    return field


def paint_field(c, field, ramp, cuts):
    """Colours each pixel by the band its heat falls in; cuts rise with ramp."""
    for name, cut in zip(ramp, cuts):
        c.fill_mask(field > cut, name)


BLAST_GROUND = 224  # the ground line; soldiers stand on it from y 208


def clods(c, g, count, reach, seed, lift):
    """Dirt and stones thrown up and out of the crater."""
    rng = np.random.default_rng(seed)
    for _ in range(count):
        a = rng.uniform(-2.6, -0.55)
        r = rng.uniform(0.45, 1.0) * reach
        x, y = 128 + r * math.cos(a) * 1.15, g - 4 + r * math.sin(a) * lift
        s = int(rng.integers(1, 3))
        for dx in range(-s, s + 1):
            for dy in range(-s, s + 1):
                if abs(dx) + abs(dy) <= s:
                    c.put(x + dx, y + dy, "ink" if abs(dx) + abs(dy) == s else "dirt1")


def blast_frames():
    """A blast bursting out of the ground: a flash in the crater, a fireball
    that swells into a squat cloud (y 110..235 at its largest) and rolls away
    as smoke. Centred on x 128; the middle 64 pixels are what it strikes, and
    it stays low so the giant shows behind the row of blasts."""
    g = BLAST_GROUND
    # (fire balls, smoke balls, squeeze) per frame, as (x, y, r, heat).
    specs = [
        ([(128, g + 2, 24, 1.7), (128, g - 8, 15, 1.5), (110, g + 2, 13, 1.2),
          (146, g + 2, 13, 1.2)], [], 1.0),
        ([(128, g - 14, 30, 1.5), (128, g - 42, 22, 1.4), (102, g - 4, 20, 1.3),
          (154, g - 4, 20, 1.3), (128, g - 62, 14, 1.2)],
         [(128, g - 24, 40, 0.6)], 1.0),
        ([(128, g - 18, 32, 1.4), (128, g - 54, 28, 1.4), (128, g - 80, 22, 1.2),
          (104, g - 72, 18, 1.2), (152, g - 72, 18, 1.2), (96, g - 6, 22, 1.2),
          (160, g - 6, 22, 1.2)],
         [(128, g - 78, 28, 0.8), (96, g - 76, 22, 0.8), (160, g - 76, 22, 0.8),
          (128, g - 12, 50, 0.7), (80, g - 4, 18, 0.7), (176, g - 4, 18, 0.7)], 1.0),
        ([(128, g - 28, 18, 0.9), (128, g - 64, 20, 1.0), (112, g - 76, 14, 0.9),
          (144, g - 76, 14, 0.9)],
         [(128, g - 14, 44, 0.9), (128, g - 50, 28, 0.8), (128, g - 78, 26, 0.9),
          (100, g - 80, 22, 0.8), (156, g - 80, 22, 0.8), (82, g - 6, 18, 0.7),
          (174, g - 6, 18, 0.7)], 0.9),
        ([(128, g - 72, 9, 0.6), (120, g - 18, 7, 0.6)],
         [(128, g - 10, 38, 0.8), (128, g - 46, 20, 0.7), (128, g - 74, 24, 0.85),
          (104, g - 80, 20, 0.8), (152, g - 80, 20, 0.8)], 0.9),
        ([],
         [(112, g - 6, 22, 0.6), (146, g - 8, 18, 0.6), (124, g - 66, 18, 0.55),
          (106, g - 74, 14, 0.5), (146, g - 72, 15, 0.5)], 0.9),
    ]
    frames = []
    for i, (fire, smoke, narrow) in enumerate(specs):
        c = Canvas(256, 256)
        if smoke:
            f = blob_field(256, 256, smoke, 20 + i, rough=0.5, scale=9.0, narrow=narrow)
            paint_field(c, f, SMOKE, [0.0, 0.15, 0.3, 0.5])
        if fire:
            f = blob_field(256, 256, fire, 40 + i, rough=0.45, scale=6.0, narrow=narrow)
            paint_field(c, f, FIRE, [0.0, 0.2, 0.45, 0.7, 0.95])
        if i == 0:
            burst(c, 128, g - 4, 30, 5, ["fire3", "fire4", "white"], -math.pi / 2)
        # The cloud sits on the ground: only a low skirt of dust below it.
        c.px[g + 8:, :] = -1
        c.outline("ink" if i < 3 else "smoke0")
        c.px[g + 10:, :] = -1
        if i in (0, 1, 2):
            clods(c, g, 6 + 5 * i, 30 + 22 * i, 60 + i, 1.6)
        frames.append(c)
    return frames


def soul_frames():
    frames = []
    for i in range(4):
        c = Canvas(32, 32)
        ph = i * math.pi / 2

        def draw(c, ph=ph):
            # A flame-shaped wisp: round head, tail curling below it.
            for k in range(14):
                t = k / 13
                x = 16 + 4 * math.sin(ph + t * 4.0) * t
                y = 12 + t * 16
                r = 6.5 * (1 - t) + 0.8
                c.ellipse(x, y, r, r, "soul1")
            c.ellipse(16, 12, 6, 6, "soul1")
            c.ellipse(15, 11, 4, 4, "soul2")
            c.ellipse(14.5, 10.5, 2, 2, "soul3")
        layer_over(c, draw, "soul0")
        for k in range(3):
            a = ph + k * 2.1
            c.put(16 + 12 * math.cos(a), 14 + 10 * math.sin(a), "soul3")
        frames.append(c)
    return frames
