#!/usr/bin/env bash
# tools/check-game-flags passes the build as it is, and fails, naming the
# file, when one file of the game is compiled without one of the flags of its
# arithmetic, or not compiled at all.
#   tests/game_flags_missing.sh SOURCE_ROOT BUILD_FOLDER
set -euo pipefail
root=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "game_flags_missing: $*" >&2
  exit 1
}
check() { python3 "$root/tools/check-game-flags" "$work" "$root" 2>&1; }

cp "$build/compile_commands.json" "$work/as_built.json"
cp "$work/as_built.json" "$work/compile_commands.json"
check >/dev/null || fail "the build as it is fails the check"

# The compile commands with FILE's entries changed: its FLAG dropped, or the
# whole entry when FLAG is empty.
without() {
  python3 - "$work/as_built.json" "$1" "$2" >"$work/compile_commands.json" <<'END'
import json, shlex, sys
commands, file, flag = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3]
kept = []
for entry in commands:
    if entry["file"].endswith("/" + file):
        if not flag:
            continue
        if "arguments" in entry:
            entry["arguments"] = [word for word in entry["arguments"] if word != flag]
        else:
            entry["command"] = shlex.join(w for w in shlex.split(entry["command"]) if w != flag)
    kept.append(entry)
json.dump(kept, sys.stdout)
END
}

flags=$(sed -n 's/^set(TORVAK_ARITHMETIC_FLAGS \(.*\))$/\1/p' "$root/cmake/game.cmake")
[ -n "$flags" ] || fail "cmake/game.cmake sets no TORVAK_ARITHMETIC_FLAGS"
for file in game/frame.cpp program/command_line.cpp tools/sim/sim.cpp; do
  for flag in $flags; do
    without "$file" "$flag"
    if out=$(check); then fail "$file without $flag passes"; fi
    grep -qF "$file: compiled without $flag" <<<"$out" || fail "$file without $flag: $out"
  done
done
without enemies/blows.cpp ""
if out=$(check); then fail "a build without enemies/blows.cpp passes"; fi
grep -qF "enemies/blows.cpp: not compiled" <<<"$out" || fail "enemies/blows.cpp left out: $out"
echo "game_flags_missing: a game file without a flag, or left out, fails the check"
