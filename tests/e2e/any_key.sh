#!/usr/bin/env bash
# "Press any key" on the real window with a scripted keyboard: a key held
# when the wait starts must be let go and does not answer, nor do its release
# or Caps Lock; a fresh key press answers, and so does closing the window.
# Alt+Enter and F11 switch to fullscreen and back while it waits without
# answering it, the picture filling the screen in whole crisp steps.
# Arguments: <torvak> <torvak-sim> <data dir>.
set -euo pipefail
source "$(realpath "$(dirname "$0")")/lib/x11.bash"
probe=$(dirname "$(realpath "$1")")/tests/any_key_probe
need_tools xvfb-run openbox wmctrl xdotool xwininfo xwd

make_work_dir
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
  timeout 10 xdotool search --sync --name 'Torvak any key' windowactivate --sync >/dev/null 2>&1 || true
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
# The fullscreen switch on the wait (the epitaph's): the window covers the
# 1600 x 900 screen, the 640 x 240 picture doubled in the middle with black
# bars, its one-pixel rim two crisp pixels wide; switched back, the window has
# its size again, and none of it answered the wait.
size() { xwininfo -name 'Torvak any key' | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
sized() { [ "$(size)" = "$1" ]; }
check_pixels() {
  local shot=$work/full.xwd x y want rim fill black=0,0,0
  xwd -root -out "$shot"
  # Colours as the display shows them: the rim at the picture's top left.
  rim=$(xwd_pixel "$shot" 160 210)
  fill=$(xwd_pixel "$shot" 800 450)
  [ "$rim" != "$fill" ] && [ "$rim" != 0,0,0 ] && [ "$fill" != 0,0,0 ] ||
    fail "fullscreen: rim $rim and field $fill are not told apart"
  while read -r x y want; do
    [ "$(xwd_pixel "$shot" "$x" "$y")" = "${!want}" ] ||
      fail "fullscreen pixel ($x, $y) is $(xwd_pixel "$shot" "$x" "$y"), not the $want's ${!want}"
  done <<'PIXELS'
159 300 black
160 300 rim
161 300 rim
162 300 fill
1437 300 fill
1438 300 rim
1439 300 rim
1440 300 black
800 209 black
800 210 rim
800 211 rim
800 212 fill
800 687 fill
800 688 rim
800 689 rim
800 690 black
PIXELS
}
start_probe
sized 640x240 || fail "the probe's window is $(size), not 640x240"
for switch in alt+Return F11; do
  xdotool key "$switch"
  await 50 sized 1600x900 || fail "after $switch the window is $(size), not the whole screen"
  sleep 0.5
  check_pixels
  xdotool key "$switch"
  await 50 sized 640x240 || fail "after a second $switch the window is $(size), not 640x240"
  sleep 0.5
  answered && fail "$switch answered the wait"
done
xdotool key x
await 100 answered || fail "after the fullscreen switch a key press did not answer the wait"
wait "$pid" || fail "the probe exited with $?"

# In play the switch is no key either: held long enough for frames to read
# them, F11 and Alt+Enter switch the window, but the key read never shows
# F11 (87) or Enter (28), while a plain Enter and Z show.
: >"$work/probe.log"
SDL_AUDIODRIVER=dummy "$probe" --read-keys >"$work/probe.log" 2>&1 &
pid=$!
await 100 grep -q 'reading keys' "$work/probe.log" || fail "the probe never read keys"
timeout 10 xdotool search --sync --name 'Torvak any key' windowactivate --sync >/dev/null 2>&1 || true
sleep 0.3
hold() {  # keys..., held for a third of a second
  local key
  for key in "$@"; do xdotool keydown "$key"; done
  sleep 0.3
  for key in "$@"; do xdotool keyup "$key"; done
}
hold F11
await 50 sized 1600x900 || fail "F11 in play did not switch to fullscreen"
hold alt Return
await 50 sized 640x240 || fail "Alt+Enter in play did not switch back"
hold Return
hold z
await 100 waiting || fail "the probe did not see Z pressed and let go"
grep -q '^keys: 28$' "$work/probe.log" || fail "a plain Enter never showed in the key read"
if grep -Eq '^keys:.* (87|28)( |$)' <<<"$(sed '/^keys: 28$/,$d' "$work/probe.log")"; then
  fail "the switch showed in the key read: $(grep '^keys' "$work/probe.log" | tr '\n' '|')"
fi
xdotool key x
await 100 answered || fail "the probe's wait was not answered"
wait "$pid" || fail "the probe exited with $?"
echo "any key: held key, release and Caps Lock ignored; fresh press and close answer;"
echo "Alt+Enter and F11 switch to fullscreen (crisp, doubled, centred) and back, unanswered,"
echo "and stay out of the key read"
INSIDE
# Without the server's key repeat (-r): on Xvfb a held key's repeats came,
# now and then, as a let-go and a fresh press, which answered the wait for a
# key that was only ever held.
on_virtual_display 1600x900 -r -- bash "$work/inside.sh" "$probe" "$work" "$(realpath "$(dirname "$0")")/lib/x11.bash"
