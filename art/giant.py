"""The giant: a hunched titan of weathered stone standing at the left of the
field, facing right. Frames are 256 (or 512) wide and 256 high, drawn with
their top-left at screen (100, -20): the ground is at frame y 244 and the
body that arrows strike spans frame x 70..99, y 50..219."""

import math

from canvas import Canvas
from render import Material, Scene

STONE = Material(["stone0", "stone1", "stone2", "stone3", "stone4"], tex=0.3, scale=5.0,
                 crack=True, moss=["moss0", "moss1"], line="ink2", ambient=0.1, gain=0.85)

UPPER_ARM, FOREARM = 46.0, 48.0
THIGH, SHIN = 44.0, 44.0
NEAR_Z, FAR_Z = 30.0, -30.0
FAR_DIM = 0.14


def joint(a, b, l1, l2, bend):
    """Elbow or knee between a and b for bone lengths l1, l2; bend is +1 or -1
    (which side of the line a-b the joint goes to)."""
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    d = math.hypot(dx, dy)
    d = min(d, l1 + l2 - 0.01)
    along = (l1 * l1 - l2 * l2 + d * d) / (2 * d)
    h = math.sqrt(max(0.0, l1 * l1 - along * along))
    ux, uy = dx / max(d, 1e-6), dy / max(d, 1e-6)
    return (ax + ux * along - uy * h * bend, ay + uy * along + ux * h * bend)


def reach(a, b, l):
    """b pulled back toward a so that it lies at most l from a."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    d = math.hypot(dx, dy)
    if d <= l:
        return b
    return (a[0] + dx * l / d, a[1] + dy * l / d)


WAIT = dict(
    pelvis=(82, 140), chest=(92, 92), head=(110, 58),
    sN=(104, 74), hN=(120, 152), sF=(76, 70), hF=(64, 154),
    hipN=(90, 154), fN=(100, 232), hipF=(74, 154), fF=(70, 232),
    armBendN=1, armBendF=1, fistN=True, fistF=True,
)


def pose(**changes):
    p = dict(WAIT)
    p.update(changes)
    return p


def draw_giant(scene, p, seed=3):
    """The figure in pose p: a dict of joint positions."""
    pel, chest, head = p["pelvis"], p["chest"], p["head"]
    lean = math.atan2(chest[0] - pel[0], pel[1] - chest[1])
    # Legs: short, thick, knees bent forward (toward +x).
    for side, z, dim in (("F", FAR_Z * 0.5, FAR_DIM), ("N", NEAR_Z * 0.5, 0.0)):
        hip, foot = p["hip" + side], p["f" + side]
        knee = joint(hip, foot, THIGH, SHIN, -1)
        scene.capsule(hip, knee, 16, 14, STONE, z, z, dim, seed=seed + 1)
        scene.capsule(knee, foot, 13, 11, STONE, z + 1, z, dim, seed=seed + 2)
        scene.ellipsoid((knee[0] + 3, knee[1]), 12, 11, STONE, z + 4, dim=dim, seed=seed + 3)
        toe = (foot[0] + 15, foot[1] + 3)
        scene.capsule((foot[0] - 4, foot[1] + 1), toe, 11, 8, STONE, z + 2, z + 4, dim,
                      seed=seed + 4)
    # Torso: one great boulder of a chest over a heavy belly.
    ca, sa = math.cos(lean), math.sin(lean)

    def body(dx, dy):
        # A point in the torso's frame: x forward, y down, turned with the lean.
        return (chest[0] + dx * ca - dy * sa, chest[1] + dx * sa + dy * ca)

    scene.ellipsoid((pel[0], pel[1] + 4), 20, 16, STONE, 0, seed=seed + 5)
    scene.capsule(pel, chest, 20, 22, STONE, 0, 2, seed=seed + 6)
    scene.ellipsoid(body(2, -4), 24, 27, STONE, 4, angle=lean, seed=seed + 7)
    scene.ellipsoid(body(-10, -12), 20, 22, STONE, -6, angle=lean - 0.4, seed=seed + 17)
    for k, (dx, dy, l) in enumerate(((-24, -24, 10), (-30, -8, 9), (-28, 8, 7))):
        base = body(dx + 6, dy)
        tip = body(dx - l, dy - l * 0.6)
        scene.capsule(base, tip, 6, 2, STONE, -8, -10, 0.05, seed=seed + 30 + k)
    hx, hy = head
    # Head: a craggy block sunk between the shoulders, heavy brow and jaw.
    tilt = p.get("headTilt", 0.0)
    scene.capsule(body(6, -20), (hx - 4, hy + 2), 12, 10, STONE, 8, seed=seed + 8)
    scene.ellipsoid((hx - 2, hy - 2), 13, 12, STONE, 12, angle=tilt, seed=seed + 9)
    c, s = math.cos(tilt), math.sin(tilt)

    def at(dx, dy):
        return (hx + dx * c - dy * s, hy + dx * s + dy * c)

    scene.capsule(at(-6, -4), at(10, -4), 5, 5, STONE, 16, 18, seed=seed + 10)   # brow
    scene.capsule(at(-3, 7), at(9, 7), 7, 6, STONE, 14, 16, seed=seed + 11)    # jaw
    # Arms: elbows bend backward; fists are rough boulders.
    for side, z, dim in (("F", FAR_Z, FAR_DIM + 0.06), ("N", NEAR_Z, -0.05)):
        sh = p["s" + side]
        hand = reach(sh, p["h" + side], UPPER_ARM + FOREARM - 0.5)
        elbow = joint(sh, hand, UPPER_ARM, FOREARM, p["armBend" + side])
        scene.ellipsoid(sh, 16, 14, STONE, z - 6, dim=dim, seed=seed + 12)
        scene.capsule(sh, elbow, 12, 10, STONE, z, z + 1, dim, seed=seed + 13)
        scene.capsule(elbow, hand, 10, 12, STONE, z + 1, z + 2, dim, seed=seed + 14)
        if p.get("fist" + side, True):
            scene.ellipsoid(hand, 13, 12, STONE, z + 3, dim=dim, seed=seed + 15)
        else:
            # An open hand: palm and a fan of blunt fingers.
            ex, ey = hand[0] - elbow[0], hand[1] - elbow[1]
            l = math.hypot(ex, ey)
            ux, uy = ex / l, ey / l
            scene.ellipsoid(hand, 10, 9, STONE, z + 3, dim=dim, seed=seed + 15)
            for k in (-1, 0, 1):
                tip = (hand[0] + ux * 16 - uy * k * 5, hand[1] + uy * 16 + ux * k * 5)
                scene.capsule(hand, tip, 4, 3, STONE, z + 4, z + 4, dim, seed=seed + 16 + k)
    return at


def eyes(canvas, at, glow="glow1", core="glow2", big=False):
    ex, ey = at(7, 1)
    ex, ey = int(round(ex)), int(round(ey))
    for dx in (-2, -1, 0, 1, 2):
        canvas.put(ex + dx, ey - 1, "ink")
        canvas.put(ex + dx, ey + 1, "ink")
    canvas.put(ex - 3, ey, "ink")
    canvas.put(ex, ey, core)
    canvas.put(ex + 1, ey, core)
    canvas.put(ex + 2, ey, glow)
    canvas.put(ex - 1, ey, glow)
    canvas.put(ex - 2, ey, "glow0")
    if big:
        for dx, dy in ((0, -1), (0, 1), (2, 0), (-2, 0)):
            canvas.put(ex + dx, ey + dy, "glow0" if abs(dx) == 2 else glow)
        canvas.put(ex + 1, ey, core)


def frame(p, width=256, extra=None, eye_big=False):
    scene = Scene(width, 256)
    at = draw_giant(scene, p)
    if extra:
        extra(scene)
    c = scene.render()
    eyes(c, at, big=eye_big)
    return c


def wait_image():
    return frame(WAIT)


SPIKE = Material(["stone1", "stone2", "stone3", "stone4", "steel3"], tex=0.12, scale=7.0,
                 dither=0.2, line="ink2", ambient=0.2, gain=0.9)
RUNE = Material(["glow0", "glow1", "glow2"], emissive=True)


def layer_over(canvas, draw, edge="ink", behind=False):
    """Draws a flat overlay on a scratch layer, rings it with an edge colour and
    lays it over the canvas (or only where the canvas is empty, behind it)."""
    top = Canvas(canvas.w, canvas.h)
    draw(top)
    if edge:
        top.outline(edge)
    if behind:
        keep = canvas.px >= 0
        top.px[keep] = canvas.px[keep]
        canvas.px = top.px
    else:
        canvas.paste(top, 0, 0)


def crescent(c, cx, cy, r_out, thick, a_trail, a_lead, bands, squash=1.0):
    """A swept arc round (cx, cy): nothing at the trailing angle, growing to
    its full thickness at the leading angle; coloured in bands from outside in."""
    steps = 64
    for k, name in enumerate(bands):
        f = k / len(bands)
        outer, inner = [], []
        for i in range(steps + 1):
            t = i / steps
            a = a_trail + (a_lead - a_trail) * t
            w = thick * t ** 1.4
            ro = r_out - w * f * 0.45
            ri = r_out - w * (1 - f * 0.3)
            outer.append((cx + ro * math.cos(a), cy + squash * ro * math.sin(a)))
            inner.append((cx + ri * math.cos(a), cy + squash * ri * math.sin(a)))
        c.polygon(outer + inner[::-1], name)


def burst(c, x, y, r, rays, names, rot=0.0):
    """A star-shaped flash: long and short spikes around a point."""
    for k, name in enumerate(names):
        rr = r * (1 - k / (len(names) + 0.5))
        pts = []
        for i in range(rays * 2):
            a = rot + math.pi * i / rays
            q = rr if i % 2 == 0 else rr * 0.38
            if i % 4 == 2:
                q *= 0.7
            pts.append((x + q * math.cos(a), y + q * math.sin(a)))
        c.polygon(pts, name)


def speed_lines(c, lines, name="cold2"):
    for (x0, y0, x1, y1) in lines:
        c.line(x0, y0, x1, y1, name, 2)


# The close blow: wind up, swing, strike across x 82..308, y 64..162 of the
# frame (frame 2), follow through into a guarded stance that stays on screen.
P_POSES = [
    pose(pelvis=(78, 140), chest=(80, 94), head=(96, 60), sN=(90, 76), hN=(30, 96),
         sF=(66, 72), hF=(108, 126), hipN=(88, 154), fN=(104, 232), hipF=(72, 154), fF=(62, 232),
         armBendN=-1, headTilt=-0.1),
    pose(pelvis=(84, 140), chest=(96, 94), head=(114, 62), sN=(108, 74), hN=(150, 26),
         sF=(78, 72), hF=(60, 140), hipN=(92, 154), fN=(112, 232), hipF=(76, 154), fF=(62, 232),
         armBendN=-1),
    pose(pelvis=(92, 142), chest=(112, 100), head=(132, 72), sN=(124, 84), hN=(214, 114),
         sF=(92, 78), hF=(70, 136), hipN=(100, 156), fN=(126, 232), hipF=(84, 156), fF=(60, 232),
         armBendN=1, headTilt=0.15),
    pose(pelvis=(84, 140), chest=(96, 94), head=(114, 62), sN=(108, 76), hN=(150, 156),
         sF=(78, 72), hF=(68, 150), hipN=(92, 154), fN=(108, 232), hipF=(76, 154), fF=(66, 232),
         armBendN=1),
]


def p_frames():
    # The wind-up (frame 1) has no trail: its fist is at the top edge of the
    # screen, so only a trail's loose tail would show.
    frames = [frame(p, 512) for p in P_POSES]
    # The strike: a wide arc swept from above the head down through the zone.
    def strike(c):
        crescent(c, 150, 110, 158, 46, -2.0, 0.75, ["cold0", "cold1", "cold2", "white"],
                 squash=0.33)
        burst(c, 270, 140, 18, 5, ["cold1", "white"], 0.3)
    layer_over(frames[2], strike, "ink", behind=True)
    frames += [frames[3].copy(), frames[3].copy()]
    return frames


def needle_fan(scene, hand, length, spread=0.30, count=5):
    """A fan of long stone needles grown from the fist, pointing right."""
    for k in range(count):
        a = -spread + 2 * spread * k / (count - 1) if count > 1 else 0.0
        l = length * (1.0 - 0.12 * abs(k - (count - 1) / 2))
        tip = (hand[0] + l * math.cos(a), hand[1] + l * math.sin(a))
        scene.capsule(hand, tip, 6.0, 1.0, SPIKE, 44 + k, 44 + k, seed=40 + k)


# The needle thrust: coil, thrust (clash at frame 3), the fan of needles held
# out across x 140..391, y 54..191 of the frame on frames 4 and 5.
NEEDLE_POSES = [
    pose(pelvis=(80, 140), chest=(84, 94), head=(102, 60), sN=(94, 76), hN=(58, 104),
         sF=(70, 72), hF=(110, 120), hipN=(90, 154), fN=(104, 232), hipF=(72, 154), fF=(62, 232),
         armBendN=1),
    pose(pelvis=(78, 140), chest=(80, 96), head=(96, 64), sN=(90, 78), hN=(44, 100),
         sF=(66, 74), hF=(104, 124), hipN=(88, 154), fN=(104, 232), hipF=(70, 154), fF=(60, 232),
         armBendN=1, headTilt=-0.1),
    pose(pelvis=(84, 142), chest=(94, 96), head=(112, 64), sN=(104, 78), hN=(120, 104),
         sF=(76, 74), hF=(70, 140), hipN=(92, 156), fN=(114, 232), hipF=(76, 156), fF=(60, 232),
         armBendN=1),
    pose(pelvis=(90, 142), chest=(106, 98), head=(126, 68), sN=(118, 82), hN=(196, 110),
         sF=(88, 76), hF=(70, 140), hipN=(98, 156), fN=(124, 232), hipF=(82, 156), fF=(60, 232),
         armBendN=1, headTilt=0.1),
]
NEEDLE_POSES += [NEEDLE_POSES[3], NEEDLE_POSES[3]]
NEEDLE_LENGTH = [0, 0, 46, 120, 200, 200]


def needle_frames():
    frames = []
    for i, p in enumerate(NEEDLE_POSES):
        hand = reach(p["sN"], p["hN"], UPPER_ARM + FOREARM - 0.5)
        spread = 0.08 if i < 3 else 0.30

        def extra(scene, hand=hand, l=NEEDLE_LENGTH[i], spread=spread, n=1 if i < 3 else 5):
            needle_fan(scene, (hand[0] + 6, hand[1]), l, spread, n)
        frames.append(frame(p, 512, extra if NEEDLE_LENGTH[i] else None))
    # The thrust: speed lines along the fan as it shoots out.
    layer_over(frames[3], lambda c: speed_lines(c, [(230, 96, 330, 90), (220, 124, 320, 134),
                                                    (250, 110, 360, 110)]), "cold0")
    # Full reach: sparks at the needle tips.
    def sparks(c):
        hand = reach(NEEDLE_POSES[4]["sN"], NEEDLE_POSES[4]["hN"], UPPER_ARM + FOREARM - 0.5)
        for k in range(5):
            a = -0.30 + 0.15 * k
            l = 200 * (1.0 - 0.12 * abs(k - 2))
            burst(c, hand[0] + 6 + l * math.cos(a), hand[1] + l * math.sin(a), 7, 4,
                  ["cold2", "white"], 0.4 * k)
    layer_over(frames[4], sparks, "cold0")
    return frames


# The beam: the giant gathers itself, throws its head up and looses the beam
# from its maw; the last frame settles back toward rest.
BEAM_POSES = [
    pose(pelvis=(82, 142), chest=(88, 98), head=(104, 68), sN=(100, 80), hN=(116, 150),
         sF=(74, 76), hF=(66, 152), hipN=(90, 156), fN=(102, 232), hipF=(74, 156), fF=(66, 232),
         headTilt=0.35),
    pose(pelvis=(80, 140), chest=(84, 92), head=(100, 56), sN=(96, 74), hN=(60, 130),
         sF=(70, 70), hF=(40, 122), hipN=(88, 154), fN=(102, 232), hipF=(72, 154), fF=(64, 232),
         armBendN=-1, armBendF=-1, headTilt=-0.3),
    pose(pelvis=(84, 140), chest=(94, 92), head=(114, 58), sN=(106, 74), hN=(70, 140),
         sF=(78, 70), hF=(46, 130), hipN=(92, 154), fN=(106, 232), hipF=(76, 154), fF=(64, 232),
         armBendN=-1, armBendF=-1, headTilt=0.25),
]
BEAM_POSES += [BEAM_POSES[2], BEAM_POSES[2], pose(headTilt=0.1)]


def beam_mouth(p):
    hx, hy = p["head"]
    t = p.get("headTilt", 0.0)
    return (hx + 9 * math.cos(t) - 7 * math.sin(t), hy + 9 * math.sin(t) + 7 * math.cos(t))


def runes(scene, p, size):
    """Glowing cracks across the chest while the beam gathers."""
    chest = p["chest"]
    pts = [(0, -14), (6, -6), (2, 2), (8, 10)]
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        scene.capsule((chest[0] + 10 + ax * size, chest[1] + ay * size),
                      (chest[0] + 10 + bx * size, chest[1] + by * size), 1.6 * size, 1.6 * size,
                      RUNE, 40, 40)


def beam_frames():
    frames = []
    for i, p in enumerate(BEAM_POSES):
        glow = [1.0, 1.2, 1.3, 1.3, 1.2, 0.0][i]
        frames.append(frame(p, 256, (lambda s, p=p, g=glow: runes(s, p, g)) if glow else None,
                            eye_big=i in (1, 2, 3, 4)))
    return frames


# The clap: the hands part above and below, meet with a crack at frame x 134,
# y 74 on frame 3 (where the shock wave starts), and sink back toward rest.
CLAP_HANDS = [((128, 10), (118, 150)), ((132, 30), (128, 126)), ((134, 52), (134, 100)),
              ((134, 64), (134, 84)), ((134, 65), (134, 83)), ((124, 140), (96, 150))]


def clap_frames():
    frames = []
    for i, (hn, hf) in enumerate(CLAP_HANDS):
        open_hands = i in (1, 2, 3, 4)
        p = pose(pelvis=(84, 140), chest=(94, 92), head=(112, 60), sN=(106, 74), hN=hn,
                 sF=(82, 70), hF=hf, hipN=(92, 154), fN=(104, 232), hipF=(76, 154),
                 fF=(64, 232), armBendN=1 if hn[1] > 60 else -1, armBendF=1,
                 fistN=not open_hands, fistF=not open_hands)
        frames.append(frame(p, 256))
    layer_over(frames[2], lambda c: speed_lines(c, [(152, 36, 152, 50), (158, 40, 158, 52),
                                                    (152, 112, 152, 100), (158, 108, 158, 98)]),
               "cold0")
    layer_over(frames[3], lambda c: burst(c, 134, 74, 34, 6, ["cold0", "cold1", "white"], 0.2), "ink")
    layer_over(frames[4], lambda c: burst(c, 136, 74, 16, 4, ["cold2", "white"], 0.7), "cold0")
    return frames
