#!/usr/bin/env bash
# Builds the fuzzers' seed corpora from the game's own assets:
#   make_corpus.sh <asset folder, e.g. data/src> <output folder>
# gives <output>/image (each picture behind the strip request the game makes
# of it and a place to draw it), <output>/mp3 (the sound effects),
# <output>/ogg (the start of the music, cut after a few pages and closed
# there, so each run stays short), <output>/replay (small replay files of
# the tests), <output>/board (submissions of the recorded games: a key's
# header line, then the JSON body) and <output>/scenario (the runner's scenarios of the tests and
# scenarios with extreme numbers, each followed by a NUL and its key script).
set -euo pipefail
src=$1
out=$2
mkdir -p "$out/image" "$out/mp3" "$out/ogg" "$out/replay" "$out/scenario" "$out/board"
cp "$(dirname "$0")/../tests/fixtures/replays/"*.replay "$out/replay/"
for replay in "$(dirname "$0")/../tests/fixtures/replays/recorded/"*.torvak-replay; do
  python3 -c 'import json, sys
print("Bearer " + "A" * 43)
print(json.dumps({"name": " <b>\"Q\"</b> ", "replay": open(sys.argv[1]).read()}), end="")' \
    "$replay" >"$out/board/$(basename "$replay" .torvak-replay)"
done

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

# One seed a line: the scenario, a tab, the key script with \n between rules.
n=0
while IFS=$'\t' read -r scenario keys; do
  n=$((n + 1))
  { printf %s "$scenario"; printf '\0'; printf %b "$keys"; } >"$out/scenario/seed-$n"
done <<'EOF'
{}	
{"spawnSchedule": false}	1-100 Z\n101-200 X\n201-300 V\n301-400 C\n
{"frameNumber": 1698, "enemies": [{"state": "Shoot", "x": 300, "y": 100, "animCounter": 69}]}	
{"frameNumber": 3059, "spawnSchedule": false}	3060 C\n
{"spawnSchedule": false, "enemies": [{"state": 12, "x": 300, "y": 100, "timer": 3, "vx": 2, "vy": -1, "animCounter": 7}]}	1-100 Z\n101-200 X\n201-300 V\n301-400 C\n
{"spawnSchedule": false, "enemies": [{"state": "Shoot", "y": 208, "x": 98}, {"state": "Shoot", "y": 208, "x": 163}, {"state": "Shoot", "y": 208, "x": 256}]}	1 C\n
{"spawnSchedule": false, "enemies": [{"state": "BruteHop", "x": 300, "y": 100, "vx": 0, "vy": 0, "timer": 0}], "effects": [{"kind": "DeflectedArrow", "x": 290, "y": 100, "vx": 5, "vy": 0}]}	
{"spawnSchedule": false, "giantHp": 1, "enemies": [{"state": "Arrow", "x": 180, "y": 100}]}	
{"spawnSchedule": false, "enemies": [{"state": "Arrow", "x": 235, "y": 80, "vx": -5, "vy": 0}]}	1 Z\n
{"spawnSchedule": false, "enemies": [{"state": "Flyer", "x": 300, "y": 100, "vx": 0}]}	1 X\n30 V\n
{"giantHp": 40, "fadeCounter": 60, "enemies": [{"state": "Walk", "x": 300, "y": 208}, {"state": "Shoot", "x": 240, "y": 208, "animCounter": 60}, {"state": "Arrow", "x": 215, "y": 100, "vx": -2}, {"state": "Flyer", "x": 400, "y": 80, "vx": -1}, {"state": "FlyerFall", "x": 420, "y": 60, "vx": 1}, {"state": "Flung", "x": 300, "y": 180, "vx": 3, "vy": -4}, {"state": "Summoner", "x": 480, "y": 208}, {"state": "BruteRun", "x": 600, "y": 192}, {"state": "BruteHop", "x": 500, "y": 150, "vx": -2, "vy": -8}, {"state": "BruteLeap", "x": 450, "y": 150, "vx": -8, "vy": -5}, {"state": "BruteSlash", "x": 225, "y": 192}, {"state": "BruteKnockback", "x": 300, "y": 192}], "effects": [{"kind": "Blast", "delay": 20}]}	1 Z\n30 X\n60 C\n150 V\n
{"enemies":[{"state":"Arrow","x":2147483647,"y":2147483647,"vx":2147483647,"vy":2147483647}]}	0-9999999999 Z\n
{"enemies":[{"state":"Flung","x":2147483000,"vx":2147483647,"vy":-2147483648,"timer":2147483647}]}	0-9999999999 Z\n
{"enemies":[{"state":"BruteLeap","x":100,"y":100,"vx":-2147483648,"vy":2147483647,"hp":-2147483648}]}	0-9999999999 Z\n
{"giantHp":-2147483648}	0-9999999999 Z\n
{"fadeCounter":-2147483648}	0-9999999999 Z\n
{"frameNumber":2147483647}	0-9999999999 Z\n
{"effects":[{"kind":"ShockWave","counter":2147483647}]}	0-9999999999 Z\n
{"effects":[{"kind":"Soul","counter":2147483647,"vy":2147483647}]}	0-9999999999 Z\n
{"enemies":[{"state":"Summoner","timer":2147483647}]}	0-9999999999 Z\n
{"enemies":[{"state":"BruteSlash","timer":2147483647}]}	0-9999999999 Z\n
{"enemies":[{"state":"FlyerFall","y":2147483647,"vy":2147483647}]}	0-9999999999 Z\n
{"giantHp":-2147483648,"fadeCounter":-2147483648,"killCount":4294967295,"frameNumber":2147483647}	1-24 Z\n25-48 X\n49-72 C\n73-96 V\n
{"enemies":[{"state":-2147483648,"x":-2147483648,"y":-2147483648},{"state":"Flyer","x":-2147483648,"y":-2147483648}],"effects":[{"kind":"ShockWave"},{"kind":4294967295}]}	1 V\n
{"enemies":[{"state":"BruteHop","x":2147483647,"y":-2147483648,"vx":-2147483648,"vy":2147483647,"timer":-2147483648}],"effects":[{"kind":"DeflectedArrow","x":2147483647,"y":-2147483648,"vx":2147483647,"vy":-2147483648,"counter":-2147483648},{"kind":"Blast","delay":-2147483648,"counter":2147483647}]}	1-99 C,V\n
EOF
