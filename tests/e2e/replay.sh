#!/usr/bin/env bash
# Replays of games played in the real window on a virtual X display under
# openbox: a game recorded while Z, X, C and V are held in turn and then
# closed replays in the runner with every checksum matched and its recorded
# frames and kills; a game killed mid-battle leaves a file that replays to its
# last flushed frame; the game shows a replay in its window, keys pressed
# meanwhile changing nothing, and ends when the window is closed.
# Arguments: <torvak> <torvak-sim> <data dir>.
set -euo pipefail
source "$(realpath "$(dirname "$0")")/lib/x11.bash"

game=$(realpath "$1")
sim=$(realpath "$2")
data=$(realpath "$3")
need_tools xvfb-run openbox wmctrl xdotool

make_work_dir

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
game=$1 sim=$2 data=$3 work=$4
source "$5"
window_listed() { wmctrl -l | grep -q ' Torvak$'; }
gone() { ! kill -0 "$pid" 2>/dev/null; }

# Starts the game with the given options and waits for its window.
start_game() {
  (cd "$data" && exec env SDL_AUDIODRIVER=dummy "$game" "$@") >"$work/game.log" 2>&1 &
  pid=$!
  await 100 window_listed || fail "no window titled Torvak appeared ($*)"
  timeout 10 xdotool search --sync --name '^Torvak$' windowactivate --sync >/dev/null 2>&1 || true
  sleep 0.3
}

# Holds each attack key down in turn, 1.5 seconds each.
hold_keys() {
  for key in z x c v; do
    xdotool keydown "$key"
    sleep 1.5
    xdotool keyup "$key"
  done
}

close_game() {
  wmctrl -c Torvak
  await 100 gone || fail "closing the window did not end the game"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/game.log"; fail "the game exited with $status, not 0"; }
}

# The outcome line's number after a word: outcome_of FILE frames|kills.
outcome_of() { sed -n "s/^outcome .*\\b$2 \\([0-9]*\\).*/\\1/p" "$1"; }
# The runner's log: its last frame number and the kills of that frame.
log_frames() { sed -n 's/^{"end":{"frames":\([0-9]*\),.*/\1/p' "$1"; }
log_kills() { grep '^{"frame"' "$1" | tail -1 | sed 's/.*"kills":\([0-9]*\),.*/\1/'; }

start_window_manager

# --- Recorded, held keys, closed. ---
start_game --record "$work/game.replay"
hold_keys
sleep 0.5
close_game
replay=$work/game.replay
for key in Z X C V; do
  grep -Eq "^[0-9-]+ ([A-Z0-9,]*,)?$key(,|$)" "$replay" || fail "no $key in the recording: $(cat "$replay")"
done
grep -q '^closed after frame ' "$replay" || fail "the recording does not say the window closed"
"$sim" --data "$data" --replay "$replay" --log "$work/game.jsonl" 2>"$work/sim.err" ||
  { cat "$work/sim.err"; fail "the runner did not replay the recording (exit $?)"; }
grep -q 'checksums matched' "$work/sim.err" || fail "the runner said: $(cat "$work/sim.err")"
[ "$(log_frames "$work/game.jsonl")" = "$(outcome_of "$replay" frames)" ] ||
  fail "replayed $(log_frames "$work/game.jsonl") frames, recorded $(outcome_of "$replay" frames)"
[ "$(log_kills "$work/game.jsonl")" = "$(outcome_of "$replay" kills)" ] ||
  fail "replayed $(log_kills "$work/game.jsonl") kills, recorded $(outcome_of "$replay" kills)"
echo "recorded $(outcome_of "$replay" frames) frames and $(outcome_of "$replay" kills) kills; replayed alike"

# --- Killed mid-battle: the file replays to its last flushed frame. ---
start_game --record "$work/killed.replay"
xdotool keydown c
sleep 2.5
kill -KILL "$pid"
xdotool keyup c
wait "$pid" 2>/dev/null || true
killed=$work/killed.replay
if grep -Eq '^(closed|ended|outcome)' "$killed"; then fail "the killed game wrote its end"; fi
last=$(grep -E '^(check [0-9]+|[0-9]+(-[0-9]+)?) ' "$killed" | tail -1 | sed -E 's/^(check )?([0-9]+-)?([0-9]+).*/\3/')
[ "${last:-0}" -ge 60 ] || fail "the killed game flushed nothing after 2.5 s: $(cat "$killed")"
"$sim" --data "$data" --replay "$killed" --log "$work/killed.jsonl" 2>"$work/sim.err" ||
  { cat "$work/sim.err"; fail "the killed game's file did not replay (exit $?)"; }
grep -q unfinished "$work/sim.err" || fail "the runner did not call it unfinished: $(cat "$work/sim.err")"
[ "$(log_frames "$work/killed.jsonl")" = "$last" ] ||
  fail "the killed game replayed to frame $(log_frames "$work/killed.jsonl"), not $last"
echo "killed game: replayed to its last flushed frame $last"

# --- Shown in the window: keys change nothing; it ends by itself where the
# recording closed, and when its window is closed. ---
start_game --replay "$replay"
xdotool key z x c v
await 300 gone || fail "the replay did not end where the recording closed"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/game.log"; fail "the replay exited with $status"; }
start_game --replay "$replay"
sleep 1
close_game
echo "replay in the window: keys ignored, ends where recorded and on close"
INSIDE

on_virtual_display 1024x768 bash "$work/inside.sh" "$game" "$sim" "$data" "$work" \
  "$(realpath "$(dirname "$0")")/lib/x11.bash"
