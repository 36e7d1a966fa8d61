#!/usr/bin/env bash
# The game's window on a virtual display under openbox: --fullscreen starts
# it covering the screen, Alt+Enter and F11 switch to the window and back,
# and the game plays on throughout. The window carries the built-in icon
# wherever the game runs from, and the desktop entry's class.
# Arguments: <torvak> <torvak-sim> <data dir>.
set -euo pipefail
source "$(realpath "$(dirname "$0")")/lib/x11.bash"
game=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
need_tools xvfb-run openbox wmctrl xdotool xwininfo xprop
make_work_dir
class=$(sed -n 's/^StartupWMClass=//p' "$source_dir/dist/torvak.desktop")
[ -n "$class" ] || { echo "the desktop entry has no StartupWMClass"; exit 1; }

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
game=$1 work=$2 class=$3
source "$4"
window_listed() { wmctrl -l | grep -q ' Torvak$'; }
size() { xwininfo -name Torvak | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
sized() { [ "$(size)" = "$1" ]; }
alive() { kill -0 "$pid" 2>/dev/null || fail "the game ended"; }

start_window_manager
# From a folder without the game's files: the icon is in the program.
cd "$work"
SDL_AUDIODRIVER=dummy "$game" --fullscreen >"$work/game.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
await 100 window_listed || fail "no window titled Torvak appeared"
timeout 10 xdotool search --sync --name '^Torvak$' windowactivate --sync >/dev/null 2>&1 || true
await 50 sized 1600x900 || fail "--fullscreen gave a $(size) window, not the whole screen"

props() { xprop -name Torvak WM_CLASS _NET_WM_ICON; }
grep -q "^WM_CLASS(STRING) = \"$class\", \"$class\"$" <<<"$(props)" ||
  fail "the window's class is not the desktop entry's $class: $(props | head -n 1)"
# openbox gives a window without an icon its own at first.
has_icon() { props | grep -q 'Icon (128 x 128):'; }
await 20 has_icon || fail "no 128 x 128 icon: $(props | grep -o 'Icon ([0-9]* x [0-9]*)')"

for switch in alt+Return F11; do
  xdotool key "$switch"
  await 50 sized 640x240 || fail "after $switch the window is $(size), not 640x240"
  alive
  xdotool key "$switch"
  await 50 sized 1600x900 || fail "after a second $switch the window is $(size), not full"
  alive
done
wmctrl -c Torvak
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/game.log"; fail "the game exited with $status"; }
echo "fullscreen at start, Alt+Enter and F11 switch back and forth; class $class, icon 128 x 128"
INSIDE
on_virtual_display 1600x900 bash "$work/inside.sh" "$game" "$work" "$class" \
  "$source_dir/tests/e2e/lib/x11.bash"
