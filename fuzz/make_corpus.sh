#!/usr/bin/env bash
# Builds the fuzzers' seed corpora from the game's own assets:
#   make_corpus.sh <asset folder, e.g. data/src> <output folder>
# gives <output>/image (each picture behind the strip request the game makes
# of it and a place to draw it), <output>/mp3 (the sound effects),
# <output>/ogg (the start of the music, cut after a few pages and closed
# there, so each run stays short) and <output>/replay (small replay files of
# the tests).
set -euo pipefail
src=$1
out=$2
mkdir -p "$out/image" "$out/mp3" "$out/ogg" "$out/replay"
cp "$(dirname "$0")/../tests/fixtures/replays/"*.replay "$out/replay/"

# Little-endian signed 16-bit numbers.
numbers() {
  local n
  for n in "$@"; do printf %b "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8 & 255)))"; done
}

# name: frame count, frames across, frames down, frame width, frame height.
# The single pictures get 1 1 1 1 1, as the game asks for them. Then where to
# draw: x 100, y 50, at 0.7 radians (179/256), scale 1 (256/256).
declare -A strips=(
  [enemy_run]="6 6 1 16 16" [enemy_attack]="6 6 1 16 16" [enemy2_damage]="4 4 1 16 16"
  [enemy3]="6 6 1 16 16" [u_run]="6 6 1 32 32" [u_attack]="10 10 1 128 128"
  [player_p]="6 6 1 512 256" [player_needle]="6 6 1 512 256" [player_beam]="6 6 1 256 256"
  [player_beam_effect]="6 6 1 256 256" [player_clap]="6 6 1 256 256"
  [player_beam_bom]="6 6 1 256 256" [soul]="4 4 1 32 32"
)
for picture in "$src"/*.png; do
  name=$(basename "$picture" .png)
  # shellcheck disable=SC2086
  { numbers ${strips[$name]:-1 1 1 1 1} 100 50 179 256; cat "$picture"; } >"$out/image/$name"
done

cp "$src"/*.mp3 "$out/mp3/"

# The music: its first pages (the three headers and some sound), the last one
# marked as the end of the stream; once short, and once long enough (over six
# seconds) to be decoded in parts on two threads. Their last checksums are
# left stale; the fuzzer mends checksums before decoding.
for music in "$src"/*.ogg; do
  name=$(basename "$music" .ogg)
  mapfile -t starts < <(LC_ALL=C grep -obUa OggS "$music" | cut -d: -f1)
  for pages in 8 24; do
    cut="$out/ogg/$name-$pages"
    if [ "${#starts[@]}" -le "$pages" ]; then
      cp "$music" "$cut"
      continue
    fi
    head -c "${starts[$pages]}" "$music" >"$cut"
    last=${starts[$((pages - 1))]}
    flags=$(od -An -tu1 -j $((last + 5)) -N1 "$music" | tr -d ' ')
    printf %b "\\x$(printf %02x $((flags | 4)))" |
      dd of="$cut" bs=1 seek=$((last + 5)) conv=notrunc status=none
  done
done
