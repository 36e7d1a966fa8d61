"""Packs the desktop icons into the Windows program's icon, dist/windows/torvak.ico.
Each size is stored as its PNG, which Windows reads since Vista.
  python3 dist/windows/pack_icon.py"""
import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
sizes = (32, 64, 128)
pngs = [(ROOT / f"dist/icons/torvak-{size}.png").read_bytes() for size in sizes]
header = struct.pack("<HHH", 0, 1, len(pngs))
offset = len(header) + 16 * len(pngs)
entries = b""
for size, png in zip(sizes, pngs):
    entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
(ROOT / "dist/windows/torvak.ico").write_bytes(header + entries + b"".join(pngs))
