#!/usr/bin/env bash
# tools/check-layers passes the tree as it is and fails, naming the file and
# the rule, on a copy of it with one include against ARCHITECTURE.md's layers
# put in, and on a source file in no layer.
#   tests/layers_check.sh SOURCE_ROOT
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "layers_check: $*" >&2
  exit 1
}

tree=$work/tree
# The tree's sources and the table, without build folders or node_modules.
mkdir -p "$tree"
cp "$root/ARCHITECTURE.md" "$tree/"
(cd "$root" && find . \( -name 'build*' -o -name node_modules -o -name .git \) -prune -o \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | xargs -0 cp --parents -t "$tree")
python3 "$root/tools/check-layers" "$tree" >/dev/null || fail "the tree as it is fails the check"

# FILE gets LINE at its top; the check must fail with WANTED in its report.
# Then FILE is as it was.
expect() {
  local file=$1 line=$2 wanted=$3 out
  mkdir -p "$(dirname "$tree/$file")"
  touch "$tree/$file"
  cp "$tree/$file" "$work/was"
  { echo "$line"; cat "$work/was"; } >"$tree/$file"
  if out=$(python3 "$root/tools/check-layers" "$tree" 2>&1); then fail "$file with $line passes"; fi
  grep -qF -- "$wanted" <<<"$out" || fail "$file with $line: $out"
  cp "$work/was" "$tree/$file"
}

expect game/frame.cpp '#include "replay/replay_file.h"' \
  "game/frame.cpp:1: 'entry and frame' includes replay/replay_file.h of 'replays' above it"
expect replay/replay_file.h '#include "program/command_line.h"' \
  "replay/replay_file.h:1: 'replays' includes program/command_line.h of 'the program' above it"
expect enemies/enemy.h '#include "enemies/blows.h"' \
  "enemies/enemy.h:1: 'records' includes enemies/blows.h of 'behaviours' above it"
expect giant/giant.cpp '#include "platform/mixer.h"' "giant/giant.cpp:1: platform/mixer.h is private to the kit"
expect game/entry.cpp '#include "platform/kit_control.h"' \
  "game/entry.cpp:1: the battle's own code does not include platform/kit_control.h"
expect state/battle_state.cpp '#include <SDL.h>' "state/battle_state.cpp:1: <SDL.h> is the kit's to include"
expect newroom/thing.cpp '#include "platform/kit.h"' "newroom/thing.cpp: in no layer"
rm -r "$tree/newroom"
echo "layers_check: includes against the layers, the kit's seal and a file in no layer fail the check"
