"""A tiny depth-buffered renderer of rounded solids (capsules, ellipsoids,
flat polygons) that shades each pixel with a short colour ramp of the
palette. Poses are given as joint positions, so one figure keeps its build
and its surface texture from frame to frame."""

import numpy as np
from PIL import Image, ImageDraw

from canvas import Canvas, INDEX

LIGHT = np.array([0.5, -0.7, 0.5])
LIGHT = LIGHT / np.linalg.norm(LIGHT)
BAYER = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]) / 16.0


def _hash(ix, iy, seed):
    h = (ix.astype(np.int64) * 374761393 + iy.astype(np.int64) * 668265263 + seed * 2246822519)
    h &= 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return (h & 0xFFFF) / 65535.0


def noise(u, v, seed):
    """Smooth value noise in 0..1 on a unit lattice."""
    iu, iv = np.floor(u), np.floor(v)
    fu, fv = u - iu, v - iv
    fu, fv = fu * fu * (3 - 2 * fu), fv * fv * (3 - 2 * fv)
    iu, iv = iu.astype(np.int64), iv.astype(np.int64)
    a, b = _hash(iu, iv, seed), _hash(iu + 1, iv, seed)
    c, d = _hash(iu, iv + 1, seed), _hash(iu + 1, iv + 1, seed)
    return (a * (1 - fu) + b * fu) * (1 - fv) + (c * (1 - fu) + d * fu) * fv


class Material:
    def __init__(self, ramp, tex=0.0, scale=6.0, crack=False, moss=None, emissive=False,
                 dither=0.35, ambient=0.28, gain=None, line=None, moss_scale=9.0):
        self.ramp = [INDEX[n] for n in ramp]
        self.tex, self.scale, self.crack = tex, scale, crack
        self.moss = [INDEX[n] for n in moss] if moss else None
        self.emissive, self.dither, self.ambient = emissive, dither, ambient
        self.gain = 1 - ambient if gain is None else gain
        self.moss_scale = moss_scale
        self.line = INDEX[line] if line else self.ramp[0]


class Scene:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.depth = np.full((h, w), -1e9)
        self.inten = np.zeros((h, w))
        self.ny = np.zeros((h, w))
        self.nz = np.zeros((h, w))
        self.mat = np.full((h, w), -1, dtype=np.int32)
        self.part = np.full((h, w), -1, dtype=np.int32)
        self.u = np.zeros((h, w))
        self.v = np.zeros((h, w))
        self.materials = []
        self.parts = 0

    def _mat_id(self, mat):
        for i, m in enumerate(self.materials):
            if m is mat:
                return i
        self.materials.append(mat)
        return len(self.materials) - 1

    def _box(self, x0, y0, x1, y1):
        x0, y0 = max(0, int(np.floor(x0)) - 1), max(0, int(np.floor(y0)) - 1)
        x1, y1 = min(self.w, int(np.ceil(x1)) + 2), min(self.h, int(np.ceil(y1)) + 2)
        if x0 >= x1 or y0 >= y1:
            return None
        ys, xs = np.mgrid[y0:y1, x0:x1]
        return (slice(y0, y1), slice(x0, x1)), xs + 0.5, ys + 0.5

    def _write(self, sl, inside, depth, nx, ny, nz, mat, u, v, dim, part, seed):
        m = inside & (depth > self.depth[sl])
        if not m.any():
            return
        shade = np.maximum(0.0, nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2])
        inten = mat.ambient + mat.gain * shade - dim
        if mat.tex:
            inten = inten + mat.tex * (noise(u / mat.scale, v / mat.scale, seed) - 0.5)
        self.depth[sl][m] = depth[m]
        self.inten[sl][m] = inten[m]
        self.ny[sl][m] = ny[m]
        self.nz[sl][m] = nz[m]
        self.mat[sl][m] = self._mat_id(mat)
        self.part[sl][m] = part if part is not None else self.parts
        self.u[sl][m] = u[m] + seed * 1000.0
        self.v[sl][m] = v[m]
        if part is None:
            self.parts += 1

    def capsule(self, p0, p1, r0, r1, mat, z0=0.0, z1=None, dim=0.0, part=None, seed=1):
        """A cone with rounded ends from p0 (radius r0) to p1 (radius r1)."""
        z1 = z0 if z1 is None else z1
        (ax, ay), (bx, by) = p0, p1
        r = max(r0, r1)
        box = self._box(min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)
        if box is None:
            return
        sl, X, Y = box
        dx, dy = bx - ax, by - ay
        l2 = dx * dx + dy * dy
        length = np.sqrt(l2)
        t = np.clip(((X - ax) * dx + (Y - ay) * dy) / l2, 0, 1) if l2 > 0 else np.zeros_like(X)
        cx, cy = ax + t * dx, ay + t * dy
        rr = r0 + t * (r1 - r0)
        ox, oy = X - cx, Y - cy
        dist = np.sqrt(ox * ox + oy * oy)
        inside = dist <= rr
        q = np.clip(dist / np.maximum(rr, 1e-6), 0, 1)
        nz = np.sqrt(1 - q * q)
        nx, ny = ox / np.maximum(rr, 1e-6), oy / np.maximum(rr, 1e-6)
        depth = z0 + t * (z1 - z0) + rr * nz
        if length > 0:
            across = (dx * oy - dy * ox) / length
        else:
            across = oy
        self._write(sl, inside, depth, nx, ny, nz, mat, t * length, across, dim, part, seed)

    def ellipsoid(self, c, rx, ry, mat, z=0.0, rz=None, angle=0.0, dim=0.0, part=None, seed=1):
        rz = min(rx, ry) if rz is None else rz
        cx, cy = c
        r = max(rx, ry)
        box = self._box(cx - r, cy - r, cx + r, cy + r)
        if box is None:
            return
        sl, X, Y = box
        ca, sa = np.cos(angle), np.sin(angle)
        lx = (X - cx) * ca + (Y - cy) * sa
        ly = -(X - cx) * sa + (Y - cy) * ca
        q = (lx / rx) ** 2 + (ly / ry) ** 2
        inside = q <= 1
        h = np.sqrt(np.clip(1 - q, 0, 1))
        nlx, nly, nlz = lx / rx, ly / ry, h
        nx = nlx * ca - nly * sa
        ny = nlx * sa + nly * ca
        norm = np.sqrt(nx * nx + ny * ny + nlz * nlz) + 1e-9
        self._write(sl, inside, z + rz * h, nx / norm, ny / norm, nlz / norm, mat, lx, ly, dim,
                    part, seed)

    def polygon(self, pts, mat, z=0.0, normal=(0.0, 0.0, 1.0), dim=0.0, part=None, seed=1):
        """A flat shape facing the given normal, at one depth."""
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        box = self._box(min(xs), min(ys), max(xs), max(ys))
        if box is None:
            return
        sl, X, Y = box
        img = Image.new("1", (self.w, self.h), 0)
        ImageDraw.Draw(img).polygon([tuple(p) for p in pts], fill=1)
        inside = np.array(img, dtype=bool)[sl]
        n = np.array(normal, dtype=float)
        n = n / np.linalg.norm(n)
        ones = np.ones_like(X)
        self._write(sl, inside, z * ones, n[0] * ones, n[1] * ones, n[2] * ones, mat, X, Y, dim,
                    part, seed)

    def render(self, outline="ink", inner=True, inner_depth=3.0):
        out = Canvas(self.w, self.h)
        ys, xs = np.mgrid[0:self.h, 0:self.w]
        bayer = BAYER[ys % 4, xs % 4] - 0.5
        level_of = np.zeros((self.h, self.w), dtype=np.int32)
        for mi, mat in enumerate(self.materials):
            sel = self.mat == mi
            if not sel.any():
                continue
            n = len(mat.ramp)
            ramp = np.array(mat.ramp)
            if mat.emissive:
                lev = np.clip((self.nz * n).astype(int), 0, n - 1)
            else:
                lev = np.clip(np.floor(self.inten * n + bayer * mat.dither * 2), 0, n - 1).astype(int)
            idx = ramp[lev]
            if mat.moss is not None:
                mn = noise(self.u / mat.moss_scale, self.v / mat.moss_scale, 77)
                mossy = (self.ny < -0.45) & (mn > 0.56)
                mramp = np.array(mat.moss)
                mlev = np.clip(np.floor(self.inten * len(mramp) + bayer), 0, len(mramp) - 1).astype(int)
                idx = np.where(mossy, mramp[mlev], idx)
            if mat.crack:
                cn = noise(self.u / 9.0, self.v / 7.0, 31)
                cracked = np.abs(cn - 0.5) < 0.02
                idx = np.where(cracked, ramp[0], idx)
            out.px[sel] = idx[sel]
            level_of[sel] = lev[sel]
        if inner:
            d, p, m = self.depth, self.part, self.mat
            for dy, dx in ((0, 1), (1, 0)):
                a = (slice(0, self.h - dy), slice(0, self.w - dx))
                b = (slice(dy, self.h), slice(dx, self.w))
                both = (m[a] >= 0) & (m[b] >= 0) & (p[a] != p[b])
                gap = d[a] - d[b]
                mark_b = both & (gap > inner_depth)
                mark_a = both & (gap < -inner_depth)
                lines = np.array([mt.line for mt in self.materials] + [0])
                out.px[b][mark_b] = lines[m[b][mark_b]]
                out.px[a][mark_a] = lines[m[a][mark_a]]
        if outline:
            out.outline(outline)
        return out
