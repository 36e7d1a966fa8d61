#!/usr/bin/python3
"""Draws every picture and synthesises every sound of the game into
data/src/. Deterministic: the same run gives the same files.

  art/generate.py            all assets
  art/generate.py --images   only the pictures
  art/generate.py --sounds   only the effects and the music
  art/generate.py --preview  also a contact sheet and mock screens in art/out/
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import audio  # noqa: E402
import backgrounds  # noqa: E402
import effects  # noqa: E402
import enemies  # noqa: E402
import giant  # noqa: E402
import music  # noqa: E402
import palette  # noqa: E402
import sfx  # noqa: E402
from canvas import strip  # noqa: E402

OUT = os.path.join(HERE, "..", "data", "src")

# File name: (frame width, frame height, frame count, maker of the frames).
IMAGES = {
    "bg.png": (640, 240, 1, lambda: [backgrounds.battlefield()]),
    "bg_ed.png": (640, 240, 1, lambda: [backgrounds.epitaph()]),
    "player_wait.png": (256, 256, 1, lambda: [giant.wait_image()]),
    "player_p.png": (512, 256, 6, giant.p_frames),
    "player_needle.png": (512, 256, 6, giant.needle_frames),
    "player_beam.png": (256, 256, 6, giant.beam_frames),
    "player_beam_effect.png": (256, 256, 6, effects.beam_effect_frames),
    "player_clap.png": (256, 256, 6, giant.clap_frames),
    "player_beam_bom.png": (256, 256, 6, effects.blast_frames),
    "soul.png": (32, 32, 4, effects.soul_frames),
    "enemy_run.png": (16, 16, 6, enemies.soldier_walk_frames),
    "enemy_attack.png": (16, 16, 6, enemies.soldier_attack_frames),
    "enemy2_run.png": (24, 24, 1, lambda: [enemies.flyer_image()]),
    "enemy2_damage.png": (16, 16, 4, enemies.flyer_fall_frames),
    "enemy3.png": (16, 16, 6, enemies.summoner_frames),
    "u_run.png": (32, 32, 6, enemies.brute_run_frames),
    "u_jump.png": (48, 48, 1, lambda: [enemies.brute_jump_image()]),
    "u_n_jump.png": (48, 48, 1, lambda: [enemies.brute_leap_image()]),
    "u_attack.png": (128, 128, 10, enemies.brute_attack_frames),
    "u_damage.png": (48, 48, 1, lambda: [enemies.brute_damage_image()]),
}


def make_images():
    made = {}
    for name, (w, h, count, maker) in IMAGES.items():
        frames = maker()
        assert len(frames) == count, name
        assert all((f.w, f.h) == (w, h) for f in frames), name
        made[name] = frames
        strip(frames).image().save(os.path.join(OUT, name), optimize=True)
        print("wrote", name)
    return made


def make_sounds():
    for name in sfx.EFFECTS:
        audio.encode_mp3(os.path.join(OUT, name), sfx.render(name))
        print("wrote", name)
    audio.encode_ogg(os.path.join(OUT, "hisou.ogg"), music.render(), quality=3)
    print("wrote hisou.ogg")


def main(args):
    palette.check()
    os.makedirs(OUT, exist_ok=True)
    everything = not ({"--images", "--sounds"} & set(args))
    made = None
    if everything or "--images" in args:
        made = make_images()
    if everything or "--sounds" in args:
        make_sounds()
    if "--preview" in args:
        import preview
        preview.write_all(made or {n: m[3]() for n, m in IMAGES.items()},
                          os.path.join(HERE, "out"))


if __name__ == "__main__":
    main(sys.argv[1:])
