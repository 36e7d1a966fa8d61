"""The one palette every picture of the game is drawn with.

Colours are snapped to values that survive the 16-bit RGB565 back buffer
unchanged, and none comes near the magenta colour key.
"""

KEY = (255, 0, 255)


def _snap(c):
    r, g, b = c
    r5, g6, b5 = round(r * 31 / 255), round(g * 63 / 255), round(b * 31 / 255)
    return ((r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2))


def rgb565(c):
    r, g, b = c
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


_RAW = {
    # Outlines and deep shadow.
    "ink": (22, 18, 26),
    "ink2": (44, 36, 44),
    # The giant: weathered earth-coloured stone, dark to light.
    "stone0": (48, 40, 40),
    "stone1": (76, 66, 60),
    "stone2": (106, 94, 82),
    "stone3": (138, 124, 104),
    "stone4": (172, 158, 132),
    "moss0": (60, 78, 48),
    "moss1": (92, 112, 64),
    "glow0": (200, 96, 24),
    "glow1": (248, 184, 56),
    "glow2": (255, 240, 176),
    # Soldiers.
    "coat0": (104, 28, 32),
    "coat1": (156, 48, 44),
    "coat2": (204, 84, 64),
    "steel0": (72, 78, 92),
    "steel1": (124, 132, 148),
    "steel2": (184, 192, 204),
    "steel3": (228, 234, 240),
    "skin0": (156, 96, 68),
    "skin1": (212, 152, 112),
    "leather0": (70, 46, 30),
    "leather1": (112, 76, 44),
    "wood": (150, 104, 56),
    "string": (236, 224, 196),
    "flag0": (176, 140, 36),
    "flag1": (236, 200, 72),
    # Flyer: a leathery winged imp.
    "imp0": (36, 56, 52),
    "imp1": (60, 92, 80),
    "imp2": (96, 132, 108),
    "bone": (212, 200, 164),
    "eye": (236, 40, 32),
    # Brute: grey-green hide, dark iron, a red sash.
    "hide0": (70, 80, 56),
    "hide1": (104, 118, 76),
    "hide2": (142, 156, 100),
    "iron0": (40, 42, 54),
    "iron1": (70, 74, 90),
    "iron2": (108, 112, 130),
    "sash": (168, 44, 40),
    # Blade trails and cold light.
    "cold0": (64, 100, 168),
    "cold1": (136, 184, 232),
    "cold2": (212, 236, 252),
    "white": (252, 252, 252),
    # Fire and smoke.
    "fire0": (124, 36, 24),
    "fire1": (196, 68, 28),
    "fire2": (240, 136, 36),
    "fire3": (252, 204, 76),
    "fire4": (255, 248, 204),
    "smoke0": (64, 58, 60),
    "smoke1": (100, 92, 90),
    "smoke2": (142, 134, 128),
    "smoke3": (184, 178, 170),
    # Spirit.
    "soul0": (40, 72, 128),
    "soul1": (84, 148, 208),
    "soul2": (164, 216, 244),
    "soul3": (236, 250, 255),
    # Landscape.
    "far0": (150, 146, 160),
    "far1": (124, 120, 136),
    "hill0": (98, 96, 92),
    "hill1": (78, 76, 74),
    "dirt0": (60, 44, 32),
    "dirt1": (92, 68, 46),
    "dirt2": (124, 96, 64),
    "grass0": (56, 76, 40),
    "grass1": (84, 108, 52),
    "grass2": (124, 148, 76),
    "meadow0": (172, 196, 132),
    "meadow1": (204, 220, 164),
    "meadow2": (228, 236, 196),
    "mist0": (160, 172, 188),
    "mist1": (190, 198, 212),
    "flower": (236, 216, 108),
    "flower2": (232, 236, 244),
    "rust": (120, 64, 40),
}

PAL = {name: _snap(c) for name, c in _RAW.items()}


def check():
    """Every colour is distinct in RGB565 and far from the colour key."""
    seen = {}
    for name, c in PAL.items():
        code = rgb565(c)
        assert code not in seen, f"{name} and {seen[code]} merge in RGB565"
        seen[code] = name
        r, g, b = c
        assert not (r > 200 and b > 200 and g < 100), f"{name} is too close to the colour key"
    assert rgb565(KEY) not in seen
