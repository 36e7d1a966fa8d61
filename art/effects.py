"""The giant's effects: the beam flash (drawn where the giant is), the
ground blasts (256-wide frames, ground at y 224, the middle 64 pixels strike)
and the soul that rises when the giant falls."""

import math

import numpy as np

from canvas import Canvas, INDEX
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


def beam_effect_frames():
    targets = [None, None, (160, GROUND), (206, GROUND), (244, GROUND), (250, GROUND)]
    widths = [0, 0, 14, 18, 14, 5]
    frames = []
    for i in range(6):
        c = Canvas(256, 256)
        # The beam leaves the giant's mouth as the giant's own frame i shows it.
        MOUTH = beam_mouth(BEAM_POSES[i])

        def draw(c, i=i, MOUTH=MOUTH):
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
                r = [0, 0, 22, 28, 26, 12][i]
                burst(c, tx, ty - 4, r, 5, ["fire1", "fire2", "fire3", "fire4"], i * 0.7)
                if i < 5:
                    burst(c, MOUTH[0], MOUTH[1], 12, 5, ["fire2", "fire3", "fire4"], i * 0.5)
        layer_over(c, draw, "fire0")
        if i == 5:
            # Sparks left hanging where the beam swept the ground.
            rng = np.random.default_rng(5)
            for _ in range(14):
                x, y = rng.integers(150, 250), rng.integers(196, 240)
                c.put(x, y, "fire3")
                c.put(x, y - 1, "fire1")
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


def blast_frames():
    # (fire balls, smoke balls) per frame; x is centred on 128, ground at 224.
    g = 224
    specs = [
        ([(128, g, 30, 1.6), (128, g - 14, 18, 1.4)], []),
        ([(128, g - 8, 40, 1.5), (128, g - 50, 30, 1.5), (128, g - 86, 22, 1.3),
          (104, g - 4, 22, 1.2), (152, g - 4, 22, 1.2)], [(128, g - 20, 44, 0.6)]),
        ([(128, g - 10, 40, 1.3), (128, g - 60, 32, 1.3), (128, g - 110, 34, 1.4),
          (104, g - 124, 26, 1.2), (152, g - 124, 26, 1.2), (128, g - 140, 28, 1.2)],
         [(128, g - 16, 52, 0.7), (100, g - 120, 36, 0.7), (156, g - 120, 36, 0.7)]),
        ([(128, g - 70, 24, 0.9), (128, g - 130, 30, 1.0), (108, g - 142, 22, 0.9),
          (148, g - 142, 22, 0.9)],
         [(128, g - 14, 50, 0.9), (128, g - 70, 32, 0.8), (128, g - 136, 44, 0.9),
          (96, g - 140, 34, 0.8), (160, g - 140, 34, 0.8)]),
        ([(128, g - 146, 16, 0.6)],
         [(128, g - 10, 46, 0.8), (128, g - 70, 28, 0.7), (128, g - 130, 46, 0.9),
          (92, g - 150, 34, 0.8), (164, g - 150, 34, 0.8), (128, g - 164, 30, 0.8)]),
        ([], [(110, g - 6, 30, 0.6), (150, g - 8, 26, 0.6), (128, g - 150, 40, 0.6),
              (96, g - 166, 28, 0.5), (162, g - 162, 30, 0.5)]),
    ]
    frames = []
    for i, (fire, smoke) in enumerate(specs):
        c = Canvas(256, 256)
        if smoke:
            f = blob_field(256, 256, smoke, 20 + i, rough=0.5, scale=9.0)
            paint_field(c, f, SMOKE, [0.0, 0.15, 0.3, 0.5])
        if fire:
            f = blob_field(256, 256, fire, 40 + i, rough=0.45, scale=6.0)
            paint_field(c, f, FIRE, [0.0, 0.2, 0.45, 0.7, 0.95])
        c.px[g:, :] = -1  # nothing below the ground line
        c.outline("ink" if i < 3 else "smoke0")
        c.px[g:, :] = -1
        if i in (1, 2, 3):
            # Rocks thrown up by the blast.
            rng = np.random.default_rng(60 + i)
            for _ in range(8 + 4 * i):
                a = rng.uniform(-2.7, -0.45)
                r = rng.uniform(30, 60 + 30 * i)
                x, y = 128 + r * math.cos(a), g - 10 + r * math.sin(a)
                s = int(rng.integers(1, 3))
                for dx in range(-s, s + 1):
                    for dy in range(-s, s + 1):
                        if abs(dx) + abs(dy) <= s:
                            c.put(x + dx, y + dy, "ink" if abs(dx) + abs(dy) == s else "dirt1")
        if i == 0:
            burst(c, 128, g - 6, 40, 5, ["fire3", "fire4", "white"], -math.pi / 2)
            c.px[g:, :] = -1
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
