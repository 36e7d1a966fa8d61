#!/usr/bin/env bash
# A game started from a seed: torvak --seed N, played in the real window on a
# virtual X display under openbox while Z, X, C and V are held in turn and
# then closed, records seed N, and is the game the runner plays from seed N
# with the keys it recorded: the runner's log of `--seed N --keys` is its log
# of the replay, whose every checksum it matches.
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

start_window_manager
seed=3141592653
replay=$work/seeded.torvak-replay
(cd "$data" && exec env SDL_AUDIODRIVER=dummy "$game" --seed "$seed" --record "$replay") \
  >"$work/game.log" 2>&1 &
pid=$!
await 100 window_listed || fail "no window titled Torvak appeared"
xdotool search --sync --name '^Torvak$' windowactivate --sync >/dev/null 2>&1 || true
sleep 0.3
for key in z x c v; do
  xdotool keydown "$key"
  sleep 1
  xdotool keyup "$key"
done
wmctrl -c Torvak
await 100 gone || fail "closing the window did not end the game"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/game.log"; fail "the game exited with $status, not 0"; }

grep -qx "seed $seed" "$replay" || fail "the recording has not seed $seed: $(head -3 "$replay")"
# The recording's key lines are key script rules as they stand.
grep -E '^[0-9]+(-[0-9]+)? ' "$replay" >"$work/keys.txt" || true
for key in Z X C V; do
  grep -Eq " ([A-Z0-9,]*,)?$key(,|$)" "$work/keys.txt" || fail "no $key in the recording"
done
frames=$(sed -n 's/^closed after frame \([0-9]*\)$/\1/p' "$replay")
[ -n "$frames" ] || fail "the recording does not say the window closed: $(tail -3 "$replay")"

"$sim" --data "$data" --replay "$replay" --log "$work/replayed.jsonl" 2>"$work/sim.err" ||
  { cat "$work/sim.err"; fail "the runner did not replay the recording"; }
grep -q 'checksums matched' "$work/sim.err" || fail "the runner said: $(cat "$work/sim.err")"
"$sim" --data "$data" --seed "$seed" --keys "$work/keys.txt" --frames "$frames" \
  --log "$work/seeded.jsonl" || fail "the runner did not play seed $seed"
cmp -s "$work/replayed.jsonl" "$work/seeded.jsonl" ||
  fail "the runner's seed $seed with the recorded keys differs from the recording: " \
    "$(diff "$work/replayed.jsonl" "$work/seeded.jsonl" | head -4)"
echo "seed $seed: $frames frames in the window, the runner's game from the same seed and keys"
INSIDE

on_virtual_display 1024x768 bash "$work/inside.sh" "$game" "$sim" "$data" "$work" \
  "$(realpath "$(dirname "$0")")/lib/x11.bash"
