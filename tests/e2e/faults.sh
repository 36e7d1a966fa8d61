#!/usr/bin/env bash
# What the machine may lack or do to the game: no display (exit 255 at once,
# nothing loaded), no audio device and no usable font (the game runs), the
# window closed by the window manager or the process sent SIGTERM or SIGINT
# during play (exit 0 at once). The real window runs on a virtual display
# with a window manager.
#   faults.sh <torvak> <torvak-sim> <data dir>
set -euo pipefail
script=$(realpath "$0")
torvak=$(realpath "$1")
sim=$(realpath "$2")
data=$(realpath "$3")
tests=$(dirname "$torvak")/tests/torvak_tests
source "$(dirname "$script")/lib/x11.bash"
make_work_dir
now_ms() { date +%s%3N; }

without_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@"
}

if [ -z "${TORVAK_FAULTS_ON_DISPLAY:-}" ]; then
  # --- No display: exit code 255 within a second, no asset opened. ---
  cd "$data"
  start=$(now_ms)
  status=0
  without_display timeout 10 "$torvak" || status=$?
  elapsed=$(($(now_ms) - start))
  [ "$status" -eq 255 ] || fail "no display: exit status $status, not 255"
  [ "$elapsed" -lt 1000 ] || fail "no display: took $elapsed ms"
  echo "no display: exit 255 after $elapsed ms"
  if command -v strace >/dev/null; then
    # LeakSanitizer cannot work under ptrace; the run above checked for leaks.
    without_display ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=%file -o "$work/files" \
      "$torvak" || true
    if grep 'src/' "$work/files" >&2; then fail "no display: an asset was opened"; fi
    echo "no display: no asset opened"
  fi

  # --- No usable font: no text, the same battle. ---
  scenario="$work/scenario.json"
  echo '{"killCount": 123, "enemies": [{"state": "Walk", "x": 400, "y": 208}]}' >"$scenario"
  run_sim() {  # name, then environment assignments
    local name=$1
    shift
    env "$@" "$sim" --data "$data" --scenario "$scenario" --frames 60 --log "$work/$name.log" \
      --shot "60:$work/$name.png" || fail "$name: torvak-sim exit status $?"
  }
  run_sim font
  for font in /nonexistent/font.ttf "" "$data/src/bg.png"; do
    run_sim nofont TORVAK_FONT="$font"
    cmp -s "$work/font.log" "$work/nofont.log" || fail "font '$font': the battle changed"
    # The kill counter is the only text in play.
    if cmp -s "$work/font.png" "$work/nofont.png"; then fail "font '$font': text was drawn"; fi
    echo "font '$font': no text, same battle"
  done

  on_virtual_display 1024x768 env TORVAK_FAULTS_ON_DISPLAY=1 bash "$script" "$@"
  exit
fi

# --- On the virtual display, with a window manager that can close windows. ---
start_window_manager
trap 'kill "$window_manager" 2>/dev/null || true; rm -rf "$work"' EXIT

# Starts the game in the data folder with the given environment assignments
# and waits until its window is up and it has played a second.
start_game() {
  cd "$data"
  # Background jobs of a script ignore SIGINT unless told otherwise.
  env --default-signal=INT,TERM "$@" "$torvak" &
  game=$!
  cd - >/dev/null
  for _ in $(seq 100); do
    wmctrl -l 2>/dev/null | grep -q ' Torvak$' && break
    kill -0 "$game" 2>/dev/null || fail "$*: the game ended before its window showed"
    sleep 0.1
  done
  wmctrl -l | grep -q ' Torvak$' || fail "$*: no window"
  sleep 1
  kill -0 "$game" 2>/dev/null || fail "$*: the game ended by itself"
}

# Ends the game one way and checks it exits 0 straight away.
end_game() {  # description, then the command that ends it
  local what=$1
  shift
  local start status=0
  start=$(now_ms)
  "$@"
  for _ in $(seq 500); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.01
  done
  local elapsed=$(($(now_ms) - start))
  if kill -0 "$game" 2>/dev/null; then
    kill -KILL "$game"
    fail "$what: the game went on"
  fi
  wait "$game" || status=$?
  [ "$status" -eq 0 ] || fail "$what: exit status $status"
  # That the loop ends after the frame in which the close arrives is counted
  # in faults_test. The time here also holds wmctrl's own start, the audio
  # thread's last wait and the shutdown with a sanitizer's leak check, on a
  # machine that may be busy (a few hundred ms, seconds under load): the
  # limit only tells "ends at once" from "plays on".
  [ "$elapsed" -lt 5000 ] || fail "$what: took $elapsed ms to exit"
  echo "$what: exit 0 after $elapsed ms"
}

start_game
end_game "window closed during play" wmctrl -c Torvak
start_game SDL_AUDIODRIVER=dummy
end_game "dummy audio driver, window closed" wmctrl -c Torvak
start_game SDL_AUDIODRIVER=nonexistent
end_game "no audio device, window closed" wmctrl -c Torvak
start_game TORVAK_FONT=/nonexistent/font.ttf
end_game "no font, window closed" wmctrl -c Torvak
start_game
end_game "SIGTERM during play" kill -TERM "$game"
start_game
end_game "SIGINT during play" kill -INT "$game"

# The epitaph's wait for a key, closed by the window manager.
TORVAK_REAL_WINDOW=1 "$tests" --gtest_filter='RealWindow.*' --gtest_brief=1 ||
  fail "closing the window while waiting for a key"
