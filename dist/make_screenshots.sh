#!/usr/bin/env bash
# Remakes the screenshots in dist/screenshots/ with the headless runner: one
# game of seed 7 with Z, X, C and V held in turn for 24 frames each, shot at
# three moments and scaled up twice, pixel for pixel, so the 16-pixel text
# stays readable. The results are committed; nothing in the build needs this.
#   dist/make_screenshots.sh [path to torvak-sim, default build/torvak-sim]
set -euo pipefail
root=$(realpath "$(dirname "$0")/..")
sim=$(realpath "${1:-$root/build/torvak-sim}")
out=$root/dist/screenshots
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

awk 'BEGIN { for (f = 1; f <= 20000; f += 24)
               print f "-" f + 23, substr("ZXCV", int((f - 1) / 24) % 4 + 1, 1) }' >"$tmp/keys.txt"
# 3780: a beam's blasts go off under the needle thrust, flyers overhead.
# 18325: the brute leaps at the giant over a crowd of soldiers.
# e316: the last epitaph frame, after "PUSH ANY KEY" is shown.
"$sim" --data "$root/data" --seed 7 --keys "$tmp/keys.txt" \
  --shot "3780:$tmp/battle.png" --shot "18325:$tmp/brute.png" --shot "e316:$tmp/epitaph.png"

mkdir -p "$out"
for name in battle brute epitaph; do
  python3 - "$tmp/$name.png" "$out/$name.png" <<'PY'
# The runner writes 8-bit RGB PNGs without interlacing; this reads exactly that
# and writes each pixel as a 2 x 2 block.
import struct, sys, zlib

data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        assert (depth, colour, interlace) == (8, 2, 0), "not an 8-bit RGB shot"
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw, stride = zlib.decompress(idat), width * 3
rows, previous = [], bytearray(stride)
for y in range(height):
    kind = raw[y * (stride + 1)]
    row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        left = row[i - 3] if i >= 3 else 0
        up, corner = previous[i], previous[i - 3] if i >= 3 else 0
        if kind == 1:
            row[i] = (row[i] + left) & 255
        elif kind == 2:
            row[i] = (row[i] + up) & 255
        elif kind == 3:
            row[i] = (row[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    rows.append(bytes(row))
    previous = row
wide = [b"".join(row[i:i + 3] * 2 for i in range(0, stride, 3)) for row in rows]
scaled = b"".join(b"\0" + row for row in wide for _ in (0, 1))

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

with open(sys.argv[2], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n")
    f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width * 2, height * 2, 8, 2, 0, 0, 0)))
    f.write(chunk(b"IDAT", zlib.compress(scaled, 9)))
    f.write(chunk(b"IEND", b""))
PY
done
echo "made $(ls "$out")"
