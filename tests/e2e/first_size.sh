#!/usr/bin/env bash
# The window's first size on virtual X displays of several sizes: the
# picture's largest whole step within two thirds of the screen's width and
# height, at least one step.
# Arguments: <torvak> <torvak-sim> <data dir>.
set -euo pipefail
source "$(realpath "$(dirname "$0")")/lib/x11.bash"

game=$(realpath "$1")
data=$(realpath "$3")
need_tools xvfb-run openbox wmctrl xwininfo

make_work_dir

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
game=$1 data=$2 work=$3 expected=$4
source "$5"
window_listed() { wmctrl -l | grep -q ' Torvak$'; }
start_window_manager
cd "$data"
XDG_CONFIG_HOME=$work SDL_AUDIODRIVER=dummy "$game" >"$work/game.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
await 100 window_listed || fail "no window titled Torvak appeared"
sleep 0.5
info=$(xwininfo -name Torvak)
size="$(sed -n 's/^ *Width: //p' <<<"$info")x$(sed -n 's/^ *Height: //p' <<<"$info")"
[ "$size" = "$expected" ] || fail "the window opened $size, not $expected"
INSIDE

for case in 1920x1080:1280x480 1600x900:640x240 1024x600:640x240 3840x2160:2560x960; do
  on_virtual_display "${case%%:*}" bash "$work/inside.sh" "$game" "$data" "$work" "${case#*:}" \
    "$(realpath "$(dirname "$0")")/lib/x11.bash"
  echo "on ${case%%:*} the window opens ${case#*:}"
done
