#!/usr/bin/env bash
# The attack keys under the player's keyboard layout, in the real window on a
# virtual X display: under a French (AZERTY) and a German (QWERTZ) layout,
# `torvak --help` names the first attack by what that layout prints at Z's
# place, and holding the key of that name strikes: the recorded game holds
# the first attack. With --keys the attacks move to other places, named and
# struck the same way. Without a display the help spells the places out.
# Arguments: <torvak> <torvak-sim> <data dir>.
set -euo pipefail
source "$(realpath "$(dirname "$0")")/lib/x11.bash"

game=$(realpath "$1")
data=$(realpath "$3")
need_tools xvfb-run openbox wmctrl xdotool setxkbmap

make_work_dir

help=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work" "$game" --help)
grep -q 'where a US keyboard has Z, X, C and V' <<<"$help" ||
  fail "without a display the help does not spell out the places: $help"
grep -q 'Z on QWERTY, W on AZERTY, Y on QWERTZ' <<<"$help" || fail "no layouts in the help: $help"

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
game=$1 data=$2 work=$3
source "$4"
window_listed() { wmctrl -l | grep -q ' Torvak$'; }
gone() { ! kill -0 "$pid" 2>/dev/null; }
export XDG_CONFIG_HOME=$work # no settings of whoever runs the tests

start_window_manager

# layout, expected names of the four attacks, options
check() {
  local layout=$1 expected=$2
  shift 2
  setxkbmap "$layout"
  local help names first
  help=$("$game" "$@" --help)
  names=$(sed -n 's/^Keys: \(.*\) are the four attacks on this keyboard.*/\1/p' <<<"$help")
  [ "$names" = "$expected" ] || fail "under $layout $* the help names '$names', not '$expected': $help"
  first=${names%%,*}
  (cd "$data" && exec env SDL_AUDIODRIVER=dummy "$game" "$@" --record "$work/$layout.replay") \
    >"$work/game.log" 2>&1 &
  pid=$!
  await 100 window_listed || fail "no window titled Torvak appeared ($layout)"
  timeout 10 xdotool search --sync --name '^Torvak$' windowactivate --sync >/dev/null 2>&1 || true
  # A busy machine may be slow to load: the battle runs before the key goes down.
  await 300 grep -q '^check 60 ' "$work/$layout.replay" || fail "the game under $layout does not run"
  xdotool keydown "${first,,}"
  await 300 grep -Eq '^[0-9-]+ Z$' "$work/$layout.replay" || true
  xdotool keyup "${first,,}"
  wmctrl -c Torvak
  await 100 gone || fail "closing the window did not end the game ($layout)"
  wait "$pid" || { cat "$work/game.log"; fail "the game under $layout exited with $?"; }
  grep -Eq '^[0-9-]+ Z$' "$work/$layout.replay" ||
    fail "under $layout, $first struck nothing: $(cat "$work/$layout.replay")"
  echo "$layout $*: the help names $names; $first struck the first attack"
}

check us "Z, X, C and V"
check fr "W, X, C and V"
check de "Y, X, C and V"
check fr "A, Z, E and R" --keys KeyQ,KeyW,KeyE,KeyR
INSIDE

on_virtual_display 1024x768 bash "$work/inside.sh" "$game" "$data" "$work" \
  "$(realpath "$(dirname "$0")")/lib/x11.bash"
