#!/usr/bin/env bash
# "Press any key" on the real window with a scripted keyboard: a key held
# when the wait starts must be let go and does not answer, nor do its release
# or Caps Lock; a fresh key press answers, and so does closing the window.
# Arguments: <torvak> <torvak-sim> <data dir>.
set -euo pipefail
probe=$(dirname "$(realpath "$1")")/tests/any_key_probe
for tool in xvfb-run openbox wmctrl xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (tools/install-deps --test)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
probe=$1 work=$2
source "$3"
waiting() { grep -q waiting "$work/probe.log"; }
answered() { grep -q answered "$work/probe.log"; }
gone() { ! kill -0 "$pid" 2>/dev/null; }
start_probe() {
  : >"$work/probe.log"
  SDL_AUDIODRIVER=dummy "$probe" >"$work/probe.log" 2>&1 &
  pid=$!
  await 100 waiting || fail "the probe never started waiting"
  xdotool search --sync --name 'Torvak any key' windowactivate --sync >/dev/null 2>&1 || true
  sleep 0.3
}

start_window_manager

# Z held from play: it has to be released and another key pressed.
xdotool keydown z
start_probe
sleep 0.5
answered && fail "a key held when the wait started answered it"
xdotool keyup z
sleep 0.5
answered && fail "letting go of the held key answered the wait"
xdotool key Caps_Lock
sleep 0.5
answered && fail "Caps Lock answered the wait"
xdotool key Caps_Lock  # back off again
sleep 0.3
xdotool key x
await 100 answered || fail "a fresh key press did not answer the wait"
await 100 gone || fail "the probe did not end"
wait "$pid" || fail "the probe exited with $?"

# Closing the window ends the wait too.
start_probe
wmctrl -c 'Torvak any key'
await 100 answered || fail "closing the window did not end the wait"
wait "$pid" || fail "the probe exited with $?"
echo "any key: held key, release and Caps Lock ignored; fresh press and close answer"
INSIDE
xvfb-run -a bash "$work/inside.sh" "$probe" "$work" "$(realpath "$(dirname "$0")")/lib/x11.bash"
