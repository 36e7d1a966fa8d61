"""The enemies, all facing left toward the giant: the foot soldier (walking
and shooting), the flyer and its tumble, the summoner and the brute.
Small sprites are pixelled by hand as fill colours; the outline is added
around them."""

import math

from canvas import Canvas
from giant import joint, layer_over
from render import Material, Scene

LEGEND = {
    "h": "steel1", "H": "steel2", "d": "steel0", "W": "steel3",
    "s": "skin1", "S": "skin0",
    "r": "coat1", "R": "coat0", "c": "coat2",
    "l": "leather0", "L": "leather1",
    "n": "coat0", "f": "ink2",
    "w": "wood", "t": "string",
    "o": "ink", "g": "flag1", "G": "flag0", "e": "eye", "b": "bone",
    "i": "imp0", "I": "imp1", "j": "imp2",
    "1": "glow1", "2": "glow2",
}

# Soldier, head and body (rows 0..9), facing left; the bow rides on the back.
SOLDIER_TOP = [
    "................",
    "......hHH..w....",
    ".....hHHhh..w...",
    "....ddddddd.tw..",
    ".....osSs...tw..",
    ".....sSSS...tw..",
    "......crrR..tw..",
    ".....ccrrRR.w...",
    ".....sSrrRRw....",
    "......LLLL......",
]

# Legs (rows 10..14) for the six steps of the walk: contact, down, passing,
# then the same with the other leg forward.
WALK_LEGS = [
    ["......nnff......",
     ".....nn..ff.....",
     "....nn....ff....",
     "...ln......fl...",
     "...ll......ll..."],
    ["......nnff......",
     ".....nn.ff......",
     ".....nn.ff......",
     "....ln..fl......",
     "....ll..ll......"],
    ["......nnff......",
     "......nnff......",
     "......nnf.......",
     "......lnf.......",
     "......llll......"],
    ["......ffnn......",
     ".....ff..nn.....",
     "....ff....nn....",
     "...lf......nl...",
     "...ll......ll..."],
    ["......ffnn......",
     ".....ff.nn......",
     ".....ff.nn......",
     "....lf..nl......",
     "....ll..ll......"],
    ["......ffnn......",
     "......ffnn......",
     ".......fnn......",
     ".......fnl......",
     "......llll......"],
]
BOB = [0, 1, 0, 0, 1, 0]


def sprite(rows, w=16, h=16, x=0, y=0, outline=True):
    c = Canvas(w, h)
    c.grid(x, y, rows, LEGEND)
    if outline:
        keep = c.px.copy()
        c.outline("ink")
        # Details drawn in ink inside the figure stay as they are.
        c.px[keep >= 0] = keep[keep >= 0]
    return c


def soldier_walk_frames():
    frames = []
    for i in range(6):
        c = Canvas(16, 16)
        c.grid(0, BOB[i], SOLDIER_TOP, LEGEND)
        c.grid(0, 10, WALK_LEGS[i], LEGEND)
        # Arms swing against the legs.
        swing = [-1, 0, 1, 1, 0, -1][i]
        c.put(6 + swing, 8 + BOB[i], "skin1")
        keep = c.px.copy()
        c.outline("ink")
        c.px[keep >= 0] = keep[keep >= 0]
        frames.append(c)
    return frames


# Shooting: the soldier plants its feet, raises the bow toward the upper
# left, draws (frames 1..4) and looses on frame 5.
SHOOT_TOP = [
    "................",
    "......hHH.......",
    ".....hHHhh......",
    "....ddddddd.....",
    ".....osSs.......",
    ".....sSSS.......",
    "......crrR......",
    ".....ccrrRR.....",
    ".....rrrrRR.....",
    "......LLLL......",
    "......nnff......",
    ".....nn..ff.....",
    ".....nn..ff.....",
    "....ln...fl.....",
    "....ll...ll.....",
]


def bow(c, draw, loosed):
    """The bow held up and forward; draw (0..1) pulls the string back."""
    gx, gy = 3, 6                    # the bow hand, arm stretched up-left
    top, bot = (5, 2), (1, 10)       # limb tips, the bow tilted up-left
    for p, q in ((top, (gx, gy)), ((gx, gy), bot)):
        c.line(p[0], p[1], q[0], q[1], "wood")
    c.put(4, 5, "skin0")
    c.put(5, 6, "coat1")
    # The string: back to the drawing hand, or straight once loosed.
    hx, hy = 5 + int(round(3 * draw)), 6 + int(round(draw))
    if loosed:
        c.line(top[0], top[1], bot[0], bot[1], "string")
    else:
        c.line(top[0], top[1], hx, hy, "string")
        c.line(hx, hy, bot[0], bot[1], "string")
        c.line(gx, gy, hx, hy, "wood")   # the arrow on the string
        c.put(gx - 1, gy, "steel2")
    c.put(gx, gy, "skin1")
    c.put(hx, hy, "skin0")


def soldier_attack_frames():
    frames = []
    draws = [0.0, 0.25, 0.5, 0.75, 1.0, 0.0]
    for i in range(6):
        c = Canvas(16, 16)
        c.grid(2, 0, SHOOT_TOP, LEGEND)
        bow(c, draws[i], i == 5)
        keep = c.px.copy()
        c.outline("ink")
        c.px[keep >= 0] = keep[keep >= 0]
        if i == 5:
            c.put(1, 3, "white")
            c.put(0, 2, "cold1")
        frames.append(c)
    return frames


# The summoner: a soldier who plants a banner and waves it to call the others.
def summoner_frames():
    frames = []
    for i in range(6):
        c = Canvas(16, 16)
        c.grid(-1, 1, SHOOT_TOP, LEGEND)
        lift = [0, 1, 2, 2, 1, 0][i]
        # The pole raised behind the head; the flag streams back and ripples.
        px = 10
        top = 3 - lift
        c.line(px, top, px, 13, "wood")
        for k in range(5):
            wave = int(round(math.sin(i * math.pi / 3 + k * 1.1) * 1.0))
            for dy in range(4 - k // 2):
                c.put(px + 1 + k, top + wave + dy, "flag1" if (k + dy) % 3 else "flag0")
        c.put(px - 1, 8, "skin1")
        c.put(px - 1, 9, "skin0")
        c.put(6, 1, "flag1")   # the summoner's crest
        c.put(7, 0 + 1, "flag0")
        keep = c.px.copy()
        c.outline("ink")
        c.px[keep >= 0] = keep[keep >= 0]
        if i in (2, 3):
            # The call: a glint at the pole's head.
            c.put(px, top - 1, "glow2")
        frames.append(c)
    return frames


# The flyer: a leathery winged imp, facing left, drawn centred. Bat wings
# raised in a V, each a membrane between the arm and three fingers with a
# scalloped trailing edge; the near wing is ringed in ink to part it from the
# head.
def bat_wing(c, shoulder, wrist, tips, membrane, rib, sag=0.4):
    pts = [shoulder, wrist]
    for k, t in enumerate(tips):
        pts.append(t)
        if k + 1 < len(tips):
            n = tips[k + 1]
            mx, my = (t[0] + n[0]) / 2, (t[1] + n[1]) / 2
            pts.append((mx + (wrist[0] - mx) * sag, my + (wrist[1] - my) * sag))
    c.polygon(pts, membrane)
    c.line(shoulder[0], shoulder[1], wrist[0], wrist[1], rib)
    for t in tips[:-1]:
        c.line(wrist[0], wrist[1], t[0], t[1], rib)


def flyer_image():
    c = Canvas(24, 24)
    bat_wing(c, (13, 12), (17, 2), [(23, 3), (23, 8), (18, 12)], "imp0", "imp1")
    # A thin tail with a spade tip, trailing behind.
    c.line(15, 15, 18, 17, "imp0")
    c.line(18, 17, 21, 17, "imp0")
    c.polygon([(21, 15), (23, 17), (21, 19)], "imp1")
    c.ellipse(12, 14, 4, 3, "imp1")
    c.ellipse(11, 15, 2.5, 1.5, "imp2")
    # Legs hanging, bone claws.
    c.line(10, 16, 9, 19, "imp0")
    c.line(13, 16, 13, 19, "imp0")
    for x, y in ((8, 19), (9, 20), (12, 20), (13, 20)):
        c.put(x, y, "bone")
    # Head with a horn, a fang and the red eye toward the giant.
    c.ellipse(6, 13, 3, 2.5, "imp1")
    c.put(6, 12, "imp2")
    c.put(7, 12, "imp2")
    c.put(3, 14, "imp1")
    c.put(2, 14, "imp1")
    c.line(6, 10, 7, 8, "bone")
    c.put(5, 13, "eye")
    c.put(3, 15, "bone")
    layer_over(c, lambda t: bat_wing(t, (11, 12), (7, 2), [(1, 3), (0, 7), (5, 9)], "imp1",
                                     "imp2"), "ink")
    c.put(11, 12, "imp1")
    c.put(12, 12, "imp1")
    keep = c.px.copy()
    c.outline("ink")
    c.px[keep >= 0] = keep[keep >= 0]
    return c


# The flyer's tumble: head down (the picture's bottom leads along the fall),
# wings flapping helplessly above.
FALL = [
    [
        "................",
        "...I........I...",
        "...iI......Ii...",
        "....iI....Ii....",
        ".....iIjjIi.....",
        "......IjjI......",
        "......IjjI......",
        "......IjjI......",
        "......jIIj......",
        ".......eI.......",
        "......bIIb......",
    ],
    [
        "................",
        "................",
        ".IIi........iII.",
        "...iIi....iIi...",
        ".....iIjjIi.....",
        "......IjjI......",
        "......IjjI......",
        "......IjjI......",
        "......jIIj......",
        ".......eI.......",
        "......bIIb......",
    ],
    [
        "................",
        "................",
        "................",
        ".iiIIi....iIIii.",
        "....iIIjjIIi....",
        "......IjjI......",
        "......IjjI......",
        "......IjjI......",
        "......jIIj......",
        ".......Ie.......",
        "......bIIb......",
    ],
    [
        "................",
        "................",
        "..Ii........iI..",
        "...iIi....iIi...",
        ".....iIjjIi.....",
        "......IjjI......",
        "......IjjI......",
        "......IjjI......",
        "......jIIj......",
        ".......eI.......",
        "......bIIb......",
    ],
]


def flyer_fall_frames():
    return [sprite(rows, 16, 16, 0, 2) for rows in FALL]


# The brute: a hulking grey-green raider in dark iron with a huge cleaver.
# Figures are posed in the picture's own pixels, facing left.
HIDE = Material(["hide0", "hide1", "hide2"], dither=0.0, ambient=0.2, gain=0.9, line="ink2")
IRON = Material(["iron0", "iron1", "iron2"], dither=0.0, ambient=0.2, gain=0.9, line="ink")
SASH = Material(["fire0", "sash", "coat2"], dither=0.0, ambient=0.25, gain=0.8, line="ink")
BLADE = Material(["steel0", "steel1", "steel2", "steel3"], dither=0.0, ambient=0.3, gain=0.8,
                 line="ink")
HORN = Material(["smoke2", "bone", "flower2"], dither=0.0, ambient=0.3, gain=0.8, line="ink")


BRUTE_SCALE = 0.8


def brute(scene, p, s=BRUTE_SCALE):
    """One brute in pose p (points in pixels, the figure about 28*s tall)."""
    pel, chest, head = p["pelvis"], p["chest"], p["head"]
    for side, z, dim in (("F", -4 * s, 0.12), ("N", 4 * s, 0.0)):
        hip = (pel[0] + (1.5 if side == "F" else -1.5) * s, pel[1])
        foot = p["f" + side]
        knee = joint(hip, foot, 6 * s, 6 * s, p.get("legBend", 1))
        scene.capsule(hip, knee, 3.2 * s, 2.6 * s, HIDE, z, z, dim)
        scene.capsule(knee, foot, 2.6 * s, 2.2 * s, IRON, z, z, dim)
        scene.capsule(foot, (foot[0] - 3 * s, foot[1] + 0.5 * s), 2.0 * s, 1.6 * s, IRON, z + 1,
                      z + 1, dim)
    scene.ellipsoid(pel, 5 * s, 3.5 * s, SASH, 0)
    scene.capsule(pel, chest, 4.5 * s, 6.5 * s, HIDE, 0, 1)
    scene.ellipsoid((chest[0] + 0.5 * s, chest[1] - 0.5 * s), 6.5 * s, 5 * s, IRON, 2)
    hx, hy = head
    scene.ellipsoid((hx, hy), 3.4 * s, 3.2 * s, HIDE, 5)
    scene.ellipsoid((hx + 0.5 * s, hy - 1.2 * s), 3.6 * s, 2.4 * s, IRON, 6)
    scene.capsule((hx + 1.5 * s, hy - 2 * s), (hx + 3.5 * s, hy - 4.5 * s), 1.3 * s, 0.6 * s, HORN,
                  7, 7)
    scene.capsule((hx - 1.5 * s, hy - 2 * s), (hx - 3.5 * s, hy - 5 * s), 1.3 * s, 0.6 * s, HORN,
                  8, 8)
    for side, z, dim in (("F", -7 * s, 0.12), ("N", 8 * s, 0.0)):
        sh = p["s" + side]
        hand = p["h" + side]
        elbow = joint(sh, hand, 5.5 * s, 5.5 * s, p.get("armBend" + side, -1))
        scene.ellipsoid(sh, 3.4 * s, 3.0 * s, IRON, z, dim=dim)
        scene.capsule(sh, elbow, 2.6 * s, 2.2 * s, HIDE, z, z, dim)
        scene.capsule(elbow, hand, 2.2 * s, 2.4 * s, HIDE, z, z, dim)
        scene.ellipsoid(hand, 2.4 * s, 2.2 * s, HIDE, z + 1, dim=dim)
    # The cleaver in the near hand, pointing along p["blade"] (an angle).
    a = p["blade"]
    hx, hy = p["hN"]
    ux, uy = math.cos(a), math.sin(a)
    nx, ny = -uy, ux
    length, width = 15 * s, 4.5 * s
    grip = (hx - ux * 2 * s, hy - uy * 2 * s)
    scene.capsule(grip, (hx + ux * 2.5 * s, hy + uy * 2.5 * s), 1.0 * s, 1.0 * s, IRON, 12, 12)
    b0 = (hx + ux * 2.5 * s, hy + uy * 2.5 * s)
    pts = [(b0[0] + nx * 1.5 * s, b0[1] + ny * 1.5 * s),
           (b0[0] + ux * length + nx * 1.5 * s, b0[1] + uy * length + ny * 1.5 * s),
           (b0[0] + ux * (length + 2 * s) - nx * width * 0.5, b0[1] + uy * (length + 2 * s)
            - ny * width * 0.5),
           (b0[0] + ux * length * 0.3 - nx * width, b0[1] + uy * length * 0.3 - ny * width),
           (b0[0] - nx * width * 0.6, b0[1] - ny * width * 0.6)]
    scene.polygon(pts, BLADE, 13, normal=(0.3, -0.5, 0.8))


def brute_pose(cx, cy, **kw):
    """A pose relative to the pelvis at (cx, cy); offsets in kw are added."""
    base = dict(pelvis=(0, 0), chest=(-2, -8), head=(-5, -14), sN=(-4, -10), sF=(1, -11),
                hN=(-6, 0), hF=(4, -2), fN=(-3, 11), fF=(3, 11), blade=2.3)
    base.update(kw)
    out = {}
    for k, v in base.items():
        if isinstance(v, tuple):
            out[k] = (v[0] * BRUTE_SCALE + cx, v[1] * BRUTE_SCALE + cy)
        else:
            out[k] = v
    return out


def render_brute(w, h, p, extra=None):
    scene = Scene(w, h)
    brute(scene, p)
    c = scene.render(inner_depth=4.0)
    # A burning eye on the side of the face toward the giant.
    if p.get("eye", True):
        hx, hy = p["head"]
        c.put(hx - 2, hy, "eye")
        c.put(hx - 1, hy, "fire3")
    if extra:
        extra(c)
    return c


RUN_LEGS = [((-6, 10), (4, 10)), ((-4, 11), (2, 8)), ((-1, 11), (0, 7)),
            ((4, 10), (-6, 10)), ((2, 8), (-4, 11)), ((0, 7), (-1, 11))]


def brute_run_frames():
    frames = []
    for i, (fn, ff) in enumerate(RUN_LEGS):
        bob = [0, 1, 1, 0, 1, 1][i]
        sw = [1, 0, -1, -1, 0, 1][i]
        # The cleaver trails low behind, its point kept inside the frame.
        p = brute_pose(16, 19 + bob, chest=(-4, -8), head=(-8, -13), fN=fn, fF=ff,
                       hN=(-2 - 3 * sw, -2), hF=(3 + 3 * sw, -3), blade=0.6 + 0.15 * sw)
        frames.append(render_brute(32, 32, p))
    return frames


def brute_jump_image():
    # Curled into a spinning ball, cleaver tucked against the body.
    p = brute_pose(25, 25, chest=(-4, -5), head=(-8, -9), sN=(-4, -6), sF=(0, -7),
                   hN=(-9, 2), hF=(-6, 4), fN=(-6, 6), fF=(-2, 7), blade=-0.6, legBend=1)
    return render_brute(48, 48, p)


def brute_leap_image():
    # Flying at the giant, cleaver raised behind the head.
    p = brute_pose(26, 26, chest=(-5, -7), head=(-11, -11), sN=(-3, -9), sF=(0, -10),
                   hN=(2, -16), hF=(-10, -6), fN=(6, 8), fF=(10, 4), blade=-0.9,
                   armBendN=1)
    return render_brute(48, 48, p)


def brute_damage_image():
    # Thrown back: arched, head snapped back, limbs flung.
    p = brute_pose(22, 26, chest=(1, -8), head=(4, -14), sN=(0, -10), sF=(3, -11),
                   hN=(-6, -16), hF=(10, -14), fN=(-6, 9), fF=(-2, 10), blade=-2.2)

    def stars(c):
        for (x, y) in ((10, 8), (36, 10), (30, 4)):
            for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
                c.put(x + dx, y + dy, "white" if (dx, dy) == (0, 0) else "fire3")
    return render_brute(48, 48, p, stars)


# The slash: wind up (frames 0..3), swing down through a wide arc on the left
# (frames 4..7, the sound at 5 and the blow at 7), recover (8, 9).
SLASH = [
    dict(hN=(-2, -12), blade=-2.0),
    dict(hN=(1, -14), blade=-1.5),
    dict(hN=(3, -16), blade=-1.1),
    dict(hN=(4, -17), blade=-0.8),
    dict(hN=(-2, -18), blade=-1.9),
    dict(hN=(-10, -10), blade=-2.9),
    dict(hN=(-11, -2), blade=2.8),
    dict(hN=(-9, 3), blade=2.2),
    dict(hN=(-7, 2), blade=2.4),
    dict(hN=(-5, 0), blade=2.5),
]
# The blade's trail round the near shoulder: (trailing angle, leading angle,
# thickness, outer radius). The leading end follows the blade; at full swing
# the outer edge reaches the giant.
ARCS = {4: (-1.3, -1.95, 6, 26), 5: (-1.4, -3.0, 20, 40), 6: (-1.6, -3.55, 24, 40),
        7: (-2.3, -4.1, 20, 38), 8: (-3.3, -4.0, 6, 27)}
SLASH_CENTRE = (63, 60)


def brute_attack_frames():
    from giant import crescent
    frames = []
    for i, k in enumerate(SLASH):
        p = brute_pose(66, 68, chest=(-3, -8), head=(-7, -14), fN=(-5, 11), fF=(4, 10), **k)
        c = render_brute(128, 128, p)
        if i in ARCS:
            a0, a1, th, reach = ARCS[i]
            bands = ["cold0", "cold1", "cold2", "white"] if i in (5, 6, 7) else ["cold1", "cold2"]
            top = Canvas(128, 128)
            crescent(top, SLASH_CENTRE[0], SLASH_CENTRE[1], reach, th, a0, a1, bands)
            top.outline("ink" if i in (5, 6) else "cold0")
            keep = c.px >= 0
            top.px[keep] = c.px[keep]
            c.px = top.px
        if i == 7:
            layer_over(c, lambda t: [t.line(16 + k * 3, 50 + k * 7, 12 + k * 3, 48 + k * 7, "white")
                                     for k in range(4)], "cold0")
        frames.append(c)
    return frames
