#!/usr/bin/env bash
# Installs the game into a temporary prefix and starts it through its launcher
# from another working directory on a virtual display: the window appears and
# closing it ends the game with status 0. Then packs the Debian package and
# checks its dependencies.
# Arguments: <torvak> <torvak-sim> <data dir>.
set -euo pipefail
build=$(dirname "$(realpath "$1")")
source "$(realpath "$(dirname "$0")")/lib/x11.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/torvak lib/torvak/torvak lib/torvak/torvak-sim share/torvak/src/bg.png \
  share/torvak/src/hisou.ogg share/applications/torvak.desktop \
  share/icons/hicolor/64x64/apps/torvak.png share/man/man6/torvak.6 \
  share/doc/torvak/LICENSE share/doc/torvak/README.md; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/torvak" ] || fail "the launcher is not executable"
grep -q '^Exec=torvak$' "$prefix/share/applications/torvak.desktop" || fail "desktop entry"

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
launcher=$1
source "$2"
window_listed() { wmctrl -l | grep -q ' Torvak$'; }
start_window_manager
cd /
SDL_AUDIODRIVER=dummy "$launcher" >/dev/null 2>&1 &
pid=$!
await 100 window_listed || fail "no window titled Torvak appeared"
sleep 1
kill -0 "$pid" || fail "the installed game stopped by itself"
wmctrl -c Torvak
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the installed game exited with $status"
INSIDE
xvfb-run -a bash "$work/inside.sh" "$prefix/bin/torvak" "$(realpath "$(dirname "$0")")/lib/x11.bash"

# The launcher finds the data wherever the prefix is: a game that loads no
# background would still run, so compare a shot with the one from the repo.
"$prefix/lib/torvak/torvak-sim" --data "$prefix/share/torvak" --frames 3 --shot "3:$work/installed.png"
"$build/torvak-sim" --data "$(realpath "$3")" --frames 3 --shot "3:$work/repo.png"
cmp -s "$work/installed.png" "$work/repo.png" || fail "the installed assets differ"

# A file name given to the launcher is the caller's, not the data folder's.
status=0
(cd "$work" && "$prefix/bin/torvak" --replay missing.replay 2>"$work/replay.err") || status=$?
[ "$status" -eq 2 ] && grep -q "^torvak: $work/missing.replay: cannot read" "$work/replay.err" ||
  fail "the launcher's replay file: exit $status, $(cat "$work/replay.err")"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
package=$(ls "$work"/package/torvak_*.deb)
depends=$(dpkg-deb --field "$package" Depends)
for library in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libvorbisfile3 libmpg123-0 \
  libfontconfig1 fonts-ipafont-gothic; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library"
done
contents=$(dpkg-deb --contents "$package")
grep -q ' ./usr/bin/torvak$' <<<"$contents" || fail "no /usr/bin/torvak in the package"
echo "installed, launched from /, closed with 0; package $(basename "$package") depends on: $depends"
