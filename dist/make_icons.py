"""Cuts the desktop and web app icons from the giant's waiting pose: python3 dist/make_icons.py"""
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parent.parent
giant = Image.open(ROOT / "data/src/player_wait.png").convert("RGBA")
pixels = giant.load()
for y in range(giant.size[1]):
    for x in range(giant.size[0]):
        if pixels[x, y][:3] == (255, 0, 255):
            pixels[x, y] = (0, 0, 0, 0)
head = giant.crop((72, 30, 144, 102))  # head and shoulders
for size in (32, 64, 128, 144, 576):
    resample = Image.NEAREST if size >= 128 else Image.LANCZOS
    head.resize((size, size), resample).save(ROOT / f"dist/icons/torvak-{size}.png")
