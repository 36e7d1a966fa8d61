"""A palette-indexed pixel canvas with the few drawing operations the
pictures need. Index -1 is transparent and is written as the colour key."""

import numpy as np
from PIL import Image, ImageDraw

from palette import KEY, PAL

NAMES = list(PAL)
INDEX = {name: i for i, name in enumerate(NAMES)}
COLOURS = np.array([PAL[n] for n in NAMES] + [KEY], dtype=np.uint8)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = np.full((h, w), -1, dtype=np.int16)

    def copy(self):
        c = Canvas(self.w, self.h)
        c.px = self.px.copy()
        return c

    def put(self, x, y, name):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y, x] = -1 if name is None else INDEX[name]

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = self.px[y, x]
            return None if i < 0 else NAMES[i]
        return None

    def mask_of(self, draw_fn):
        """A boolean mask drawn with PIL on a scratch image of the canvas size."""
        img = Image.new("1", (self.w, self.h), 0)
        draw_fn(ImageDraw.Draw(img))
        return np.array(img, dtype=bool)

    def fill_mask(self, mask, name):
        self.px[mask] = -1 if name is None else INDEX[name]

    def polygon(self, pts, name):
        m = self.mask_of(lambda d: d.polygon([tuple(p) for p in pts], fill=1))
        self.fill_mask(m, name)

    def line(self, x0, y0, x1, y1, name, width=1):
        m = self.mask_of(lambda d: d.line([(x0, y0), (x1, y1)], fill=1, width=width))
        self.fill_mask(m, name)

    def ellipse(self, cx, cy, rx, ry, name):
        m = self.mask_of(lambda d: d.ellipse([cx - rx, cy - ry, cx + rx, cy + ry], fill=1))
        self.fill_mask(m, name)

    def grid(self, x, y, rows, legend):
        """Copies a hand-drawn grid; characters missing from legend are skipped."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch in legend:
                    self.put(x + i, y + j, legend[ch])

    def paste(self, other, x, y):
        """Draws another canvas over this one, leaving its transparent pixels out."""
        for j in range(other.h):
            yy = y + j
            if not 0 <= yy < self.h:
                continue
            for_row = other.px[j]
            xs = np.arange(other.w) + x
            ok = (for_row >= 0) & (xs >= 0) & (xs < self.w)
            self.px[yy, xs[ok]] = for_row[ok]

    def outline(self, name="ink", diagonal=False):
        """Rings the opaque shape with one pixel of the given colour."""
        m = self.px >= 0
        d = np.zeros_like(m)
        d[1:, :] |= m[:-1, :]
        d[:-1, :] |= m[1:, :]
        d[:, 1:] |= m[:, :-1]
        d[:, :-1] |= m[:, 1:]
        if diagonal:
            d[1:, 1:] |= m[:-1, :-1]
            d[1:, :-1] |= m[:-1, 1:]
            d[:-1, 1:] |= m[1:, :-1]
            d[:-1, :-1] |= m[1:, 1:]
        self.px[d & ~m] = INDEX[name]

    def flipped(self):
        c = Canvas(self.w, self.h)
        c.px = self.px[:, ::-1].copy()
        return c

    def image(self):
        return Image.fromarray(COLOURS[self.px.astype(np.int32)], "RGB")


def strip(frames):
    """Lays frames of one size side by side in one row."""
    w, h = frames[0].w, frames[0].h
    out = Canvas(w * len(frames), h)
    for i, f in enumerate(frames):
        assert (f.w, f.h) == (w, h)
        out.px[:, i * w:(i + 1) * w] = f.px
    return out
