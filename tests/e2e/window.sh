#!/usr/bin/env bash
# The real game's window on a virtual X display under openbox: a 640 x 240
# window titled "Torvak" appears, can be photographed, resized and minimised,
# and closing it the way a window manager does ends the game with status 0.
# Without a window manager it runs too, and SIGTERM ends it with status 0.
# Without any display the game gives up at once with status 255.
# Arguments: <torvak> <torvak-sim> <data dir>.
set -euo pipefail
source "$(realpath "$(dirname "$0")")/lib/x11.bash"

game=$(realpath "$1")
data=$(realpath "$3")
need_tools xvfb-run openbox wmctrl xwininfo xwd

milliseconds() { echo $(($(date +%s%N) / 1000000)); }

# No display at all.
start=$(milliseconds)
status=0
(cd "$data" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 10 "$game" >/dev/null 2>&1) || status=$?
elapsed=$(($(milliseconds) - start))
[ "$status" -eq 255 ] || { echo "without a display the game exited with $status, not 255"; exit 1; }
[ "$elapsed" -lt 1000 ] || { echo "without a display the game took $elapsed ms to give up"; exit 1; }

make_work_dir

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
game=$1 data=$2 work=$3
source "$4"
milliseconds() { echo $(($(date +%s%N) / 1000000)); }
window_listed() { wmctrl -l | grep -q ' Torvak$'; }
game_alive() { kill -0 "$pid" 2>/dev/null; }
game_gone() { ! kill -0 "$pid" 2>/dev/null; }

start_window_manager

cd "$data"
SDL_AUDIODRIVER=dummy "$game" >"$work/game.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
await 100 window_listed || fail "no window titled Torvak appeared"

info=$(xwininfo -name Torvak)
width=$(sed -n 's/^ *Width: //p' <<<"$info")
height=$(sed -n 's/^ *Height: //p' <<<"$info")
[ "$width" = 640 ] && [ "$height" = 240 ] || fail "the window is $width x $height, not 640 x 240"
id=$(sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$info")

# A screenshot of the running game: a full 640 x 240 picture, and once the
# first frames are up, not all black.
lit_shot() {
  xwd -id "$id" -out "$work/shot.xwd"
  [ "$(tail -c $((640 * 240 * 4)) "$work/shot.xwd" | tr -d '\000' | wc -c)" -gt 0 ]
}
await 100 lit_shot || fail "the screenshot stayed black"
size=$(stat -c %s "$work/shot.xwd")
[ "$size" -gt $((640 * 240 * 3)) ] || fail "the screenshot has only $size bytes"

# Resizing keeps the game running.
wmctrl -r Torvak -e 0,0,0,1300,500
sleep 0.5
game_alive || fail "the game ended when its window was resized"
width=$(xwininfo -id "$id" | sed -n 's/^ *Width: //p')
[ "$width" -gt 640 ] || fail "the window did not grow (width $width)"

# Minimised, the game is held still (it spends next to no processor time),
# and it runs on once restored; closing still ends it.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
ticks_in_a_second() {
  local before
  before=$(cpu_ticks)
  sleep 1
  echo $(($(cpu_ticks) - before))
}
running=$(ticks_in_a_second)
wmctrl -r Torvak -b add,hidden
sleep 0.3
held=$(ticks_in_a_second)
game_alive || fail "the game ended when its window was minimised"
[ $((held * 2)) -le "$running" ] || fail "minimised, the game still ran ($held against $running ticks)"
wmctrl -r Torvak -b remove,hidden
wmctrl -a Torvak
sleep 0.3
resumed=$(ticks_in_a_second)
[ "$resumed" -gt "$held" ] || fail "restored, the game stayed still ($resumed ticks)"

start=$(milliseconds)
wmctrl -c Torvak
await 50 game_gone || fail "closing the window did not end the game within 5 s"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/game.log"; fail "the closed game exited with $status, not 0"; }
echo "closed after $(($(milliseconds) - start)) ms"
INSIDE

on_virtual_display 1600x900 bash "$work/inside.sh" "$game" "$data" "$work" \
  "$(realpath "$(dirname "$0")")/lib/x11.bash"

# A bare X server with no window manager never gives the window focus; the
# game must play on all the same (the sky changes from frame to frame, so two
# pictures a second apart differ), and a termination signal closes it cleanly.
cat >"$work/bare.sh" <<'BARE'
set -euo pipefail
game=$1 data=$2 work=$3
source "$4"
cd "$data"
SDL_AUDIODRIVER=dummy "$game" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
shot() { xwd -name Torvak -out "$1"; }
await 100 shot "$work/bare1.xwd" || fail "without a window manager no window appeared"
# The window can appear a while before a busy machine has loaded the battle.
moved() { shot "$work/bare2.xwd" && ! cmp -s "$work/bare1.xwd" "$work/bare2.xwd"; }
await 100 moved || fail "without a window manager the game stood still"
kill -TERM "$pid"
await 50 eval '! kill -0 "$pid"' || { kill -KILL "$pid"; fail "SIGTERM did not end the game"; }
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "after SIGTERM the game exited with $status, not 0"
BARE
on_virtual_display 1280x1024 bash "$work/bare.sh" "$game" "$data" "$work" "$(realpath "$(dirname "$0")")/lib/x11.bash"
