"""Checks the pictures as a player sees them: a contact sheet of every frame
and mock screens (640 x 240, through the 16-bit colour of the back buffer)
with the giant, the enemies and the effects at their places in the game."""

import math
import os

import numpy as np
from PIL import Image, ImageDraw

from palette import KEY


def opaque(img):
    a = np.array(img.convert("RGB"))
    return Image.fromarray((~np.all(a == KEY, axis=2) * 255).astype(np.uint8))


def draw(screen, canvas, x, y, flip=False, angle=0.0, centred=False):
    img = canvas.image()
    if flip:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    mask = opaque(img)
    if angle:
        img = img.rotate(-math.degrees(angle), Image.NEAREST, expand=False)
        mask = mask.rotate(-math.degrees(angle), Image.NEAREST, expand=False)
    if centred:
        x, y = x - img.width // 2, y - img.height // 2
    screen.paste(img, (int(x), int(y)), mask)


def rgb565(img):
    a = np.array(img).astype(np.int32)
    r, g, b = a[..., 0] >> 3, a[..., 1] >> 2, a[..., 2] >> 3
    out = np.stack([(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)], axis=2)
    return Image.fromarray(out.astype(np.uint8))


def sky(phase):
    stage = phase // 255 // 2
    if stage == 0:
        k = phase // 4
        return (255 - k, 255 - k, 255)
    if stage == 1:
        k = (phase - 510) // 4
        return (128 + k, 128, 255 - k)
    k = (phase - 1020) // 4
    return (255, 128 + k, 128 + k)


def outlined(d, x, y, text, fill=(255, 255, 255)):
    for dx, dy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        d.text((x + dx, y + dy), text, fill=(0, 0, 0))
    d.text((x, y), text, fill=fill)


def hud(screen, hp=640, kills=123):
    d = ImageDraw.Draw(screen)
    d.rectangle([0, 0, hp - 1, 9], fill=(0, 0, 0))
    outlined(d, 480, 2, "Killed : %06u" % kills)


def base(made, phase):
    s = Image.new("RGB", (640, 240), sky(phase))
    draw(s, made["bg.png"][0], 0, 0)
    return s


def scenes(made):
    g = made
    out = {}

    # Plain battle: soldiers walking and shooting, a flyer, a summoner, the brute.
    s = base(g, 1)
    draw(s, g["player_wait.png"][0], 100, -20)
    for x, f in ((300, 0), (330, 2), (372, 4)):
        draw(s, g["enemy_run.png"][f], x, 208)
    for x, f in ((230, 2), (262, 5)):
        draw(s, g["enemy_attack.png"][f], x, 208)
    draw(s, g["enemy3.png"][2], 500, 208)
    draw(s, g["u_run.png"][1], 440, 192)
    draw(s, g["enemy2_run.png"][0], 420, 80, centred=True)
    draw(s, g["enemy2_run.png"][0], 520, 130, flip=True, centred=True)
    d = ImageDraw.Draw(s)
    for (x, y, vx, vy) in ((200, 120, -5, 2), (240, 160, -5, -3), (380, 100, -8, 1)):
        d.line([(x + vx, y + vy), (x, y)], fill=(0, 0, 0))
    hud(s)
    out["battle_white"] = s

    # The close blow on a blue sky, flyers and a brute in its zone.
    s = base(g, 520)
    draw(s, g["player_p.png"][2], 100, -20)
    draw(s, g["enemy2_damage.png"][1], 300, 90, angle=-0.6, centred=True)
    draw(s, g["enemy2_run.png"][0], 360, 60, centred=True)
    draw(s, g["u_damage.png"][0], 330, 140, centred=True)
    for x in (260, 300, 340):
        draw(s, g["enemy_run.png"][x % 6], x, 208)
    d = ImageDraw.Draw(s)
    d.rectangle([182, 44, 408, 142], outline=(0, 255, 0))
    hud(s, 500)
    out["blow_blue"] = s

    # The needle thrust (hit frame) on a red sky.
    s = base(g, 1100)
    draw(s, g["player_needle.png"][5], 100, -20)
    draw(s, g["enemy2_run.png"][0], 420, 100, centred=True)
    draw(s, g["enemy_attack.png"][3], 290, 208)
    d = ImageDraw.Draw(s)
    d.rectangle([240, 34, 491, 171], outline=(0, 255, 0))
    hud(s, 320)
    out["needle_red"] = s

    # The beam: flash and the giant's pose, blasts going off along the ground.
    s = base(g, 300)
    draw(s, g["player_beam.png"][3], 100, -20)
    draw(s, g["player_beam_effect.png"][3], 100, -20)
    for bx, f in ((3, 5), (50, 4), (96, 3), (138, 2), (171, 1), (192, 0)):
        draw(s, g["player_beam_bom.png"][f], bx, 0)
    for x in (260, 330):
        draw(s, g["enemy_run.png"][1], x, 208)
    hud(s)
    out["beam_light_blue"] = s

    # The clap with its first rings, and an arrow flying in.
    s = base(g, 800)
    draw(s, g["player_clap.png"][3], 100, -20)
    d = ImageDraw.Draw(s)
    for r in (36, 37, 38):
        d.ellipse([234 - r, 54 - r, 234 + r, 54 + r], outline=(0, 0, 0))
    draw(s, g["enemy2_run.png"][0], 300, 60, centred=True)
    hud(s, 200)
    out["clap_purple"] = s

    # The brute's slash in mid-air, the blow frame; the soul rising.
    s = base(g, 1300)
    draw(s, g["player_clap.png"][5], 100, -20)
    draw(s, g["u_attack.png"][6], 227, 127, centred=True)
    draw(s, g["u_jump.png"][0], 400, 150, angle=-2.0, centred=True)
    draw(s, g["u_n_jump.png"][0], 520, 160, centred=True)
    draw(s, g["soul.png"][1], 180, 60)
    hud(s, 0)
    out["brute_pink"] = s

    # The epitaph: white, the resting place, the giant and the closing lines.
    for last, name in ((g["player_p.png"][3], "epitaph_p"), (g["player_needle.png"][5],
                                                             "epitaph_needle")):
        s = Image.new("RGB", (640, 240), (255, 255, 255))
        draw(s, g["bg_ed.png"][0], 0, 0)
        draw(s, last, 100, -20)
        d = ImageDraw.Draw(s)
        outlined(d, 30, 90, "3 days 3 nights  fought on bravely  felled 1234 foes  "
                            "here sleeps the giant")
        d.text((430, 150), "GAME OVER", fill=(0, 0, 0))
        d.text((430, 165), "PUSH ANY KEY", fill=(0, 0, 0))
        out[name] = s
    return out


def contact_sheet(made):
    rows = []
    for name, frames in made.items():
        w, h = frames[0].w, frames[0].h
        z = 4 if h <= 16 else 3 if h <= 48 else 1
        row = Image.new("RGB", (len(frames) * (w * z + 4) + 4, h * z + 18), (96, 96, 96))
        ImageDraw.Draw(row).text((4, 2), name, fill=(255, 255, 255))
        for i, f in enumerate(frames):
            img = f.image().resize((w * z, h * z), Image.NEAREST)
            cell = Image.new("RGB", img.size, (128, 128, 255) if i % 2 else (255, 255, 255))
            cell.paste(img, (0, 0), opaque(img))
            row.paste(cell, (4 + i * (w * z + 4), 16))
        rows.append(row)
    width = min(max(r.width for r in rows), 3200)
    sheet = Image.new("RGB", (width, sum(r.height for r in rows)), (64, 64, 64))
    y = 0
    for r in rows:
        sheet.paste(r, (0, y))
        y += r.height
    return sheet


def write_all(made, folder):
    os.makedirs(folder, exist_ok=True)
    contact_sheet(made).save(os.path.join(folder, "contact_sheet.png"))
    for name, img in scenes(made).items():
        img = rgb565(img)
        img.save(os.path.join(folder, "screen_%s.png" % name))
        img.resize((1280, 480), Image.NEAREST).save(os.path.join(folder, "screen_%s_2x.png" % name))
