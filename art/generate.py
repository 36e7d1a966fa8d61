#!/usr/bin/python3
"""Draws every picture and synthesises every sound of the game into
data/src/. Deterministic: the same run gives the same files.

  art/generate.py            all assets
  art/generate.py --images   only the pictures
  art/generate.py --sounds   only the effects and the music
  art/generate.py --preview  also a contact sheet and mock screens in art/out/
"""

import csv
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
MANIFEST = os.path.join(HERE, "..", "assets", "manifest.csv")

# The maker of each picture's frames, by file name; assets/manifest.csv gives
# its frame count and size.
PICTURE_MAKERS = {
    "bg.png": lambda: [backgrounds.battlefield()],
    "bg_ed.png": lambda: [backgrounds.epitaph()],
    "player_wait.png": lambda: [giant.wait_image()],
    "player_p.png": giant.p_frames,
    "player_needle.png": giant.needle_frames,
    "player_beam.png": giant.beam_frames,
    "player_beam_effect.png": effects.beam_effect_frames,
    "player_clap.png": giant.clap_frames,
    "player_beam_bom.png": effects.blast_frames,
    "soul.png": effects.soul_frames,
    "enemy_run.png": enemies.soldier_walk_frames,
    "enemy_attack.png": enemies.soldier_attack_frames,
    "enemy2_run.png": lambda: [enemies.flyer_image()],
    "enemy2_damage.png": enemies.flyer_fall_frames,
    "enemy3.png": enemies.summoner_frames,
    "u_run.png": enemies.brute_run_frames,
    "u_jump.png": lambda: [enemies.brute_jump_image()],
    "u_n_jump.png": lambda: [enemies.brute_leap_image()],
    "u_attack.png": enemies.brute_attack_frames,
    "u_damage.png": lambda: [enemies.brute_damage_image()],
}


def read_manifest():
    """The game's pictures as {file name: (frame width, frame height, frame
    count)} and its sounds' file names, in the manifest's order."""
    with open(MANIFEST, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(line for line in f if not line.startswith("#")))
    pictures, sounds = {}, []
    for row in rows:
        folder, name = row["path"].split("/")
        assert folder == "src", row["path"]
        if name.endswith(".png"):
            pictures[name] = (int(row["frame width"]), int(row["frame height"]),
                              int(row["frames"]))
        else:
            sounds.append(name)
    return pictures, sounds


PICTURES, SOUNDS = read_manifest()
# File name: (frame width, frame height, frame count, maker of the frames).
IMAGES = {name: size + (PICTURE_MAKERS[name],) for name, size in PICTURES.items()}
# The music is the one Ogg Vorbis file; every other sound is an effect.
(MUSIC,) = [name for name in SOUNDS if name.endswith(".ogg")]
assert set(PICTURE_MAKERS) == set(PICTURES), "every picture of the manifest has its maker"
assert set(SOUNDS) == set(sfx.EFFECTS) | {MUSIC}, "every effect of the manifest has its sound"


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
    audio.encode_ogg(os.path.join(OUT, MUSIC), music.render(), quality=3)
    print("wrote", MUSIC)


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
