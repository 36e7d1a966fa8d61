#!/usr/bin/env bash
# The Windows zip under Wine, on a virtual X display with openbox:
# - its programs need no DLL beyond Windows' own;
# - the runner's digests of the three long games equal those play.unchanged
#   keeps (tests/play_unchanged.sh run on torvak-sim.exe);
# - the zip's font, cut to the game's glyphs, draws the HUD and both
#   epitaphs as the whole font does, under Wine and on Linux;
# - a game recorded by the Linux game plays in torvak-sim.exe --replay, with
#   the same log as the Linux runner's, and one recorded by torvak.exe plays
#   in the Linux runner;
# - a game of torvak.exe's, played to its epitaph, is accepted by the Linux
#   board (torvak-board on 127.0.0.1) with the Linux runner's figures;
# - torvak.exe, unpacked in a folder named Jürgen/日本 and started from
#   another folder, finds its data, opens a window titled Torvak, paces 60
#   frames a second, strikes while Z is held, goes to fullscreen and back on
#   Alt+Enter, writes its replay where it was started and exits 0 when its
#   window closes;
# - a start that fails (its data folder removed, a missing replay, an unknown
#   option) shows what Linux prints in a message box and exits as Linux does.
# Wine's prefix is made once and kept in $TORVAK_WINDOWS_CACHE (as
# tools/build-windows keeps its libraries).
#   check.sh <zip> <linux torvak> <linux torvak-sim> <data dir> <linux torvak-board>
set -euo pipefail
script=$(realpath "$0")
tests=$(dirname "$(dirname "$script")")
source "$tests/e2e/lib/x11.bash"
zip=$(realpath "$1")
game=$(realpath "$2")
sim=$(realpath "$3")
data=$(realpath "$4")
board=$(realpath "$5")
need_tools wine xvfb-run openbox wmctrl xdotool x86_64-w64-mingw32-objdump python3

cache=${TORVAK_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/torvak-windows}
export WINEPREFIX=$cache/wine
# No Mono or Gecko to offer when the prefix is made; Wine's own messages off.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
# No sound device on a test machine: SDL's dummy driver, quietly. On the
# virtual display Wine draws Direct3D through Mesa's software OpenGL, which a
# busy machine cannot keep at 60 frames a second; SDL's software renderer,
# through Wine's plain X11 drawing, can.
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
# Wine reads Unix file names in the locale's character set: without a UTF-8
# locale (a bare root has none set) it cannot open the folder Jürgen/日本.
export LC_ALL=C.UTF-8

if [ -z "${TORVAK_WINDOWS_ON_DISPLAY:-}" ]; then
  # --- Only Windows' own DLLs. ---
  make_work_dir
  (cd "$work" && cmake -E tar xf "$zip")
  folder=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
  own='^(ADVAPI32|CFGMGR32|GDI32|IMM32|KERNEL32|msvcrt|OLE32|OLEAUT32|SETUPAPI|SHELL32|SHLWAPI|USER32|VERSION|WINMM)\.dll$'
  for program in torvak.exe torvak-sim.exe; do
    x86_64-w64-mingw32-objdump -p "$folder/$program" | sed -n 's/^[[:space:]]*DLL Name: //p' >"$work/dlls"
    if grep -Eiv "$own" "$work/dlls"; then fail "$program needs the DLLs above"; fi
    echo "$program needs only: $(tr '\n' ' ' <"$work/dlls")"
  done
  rm -rf "$work"
  trap - EXIT
  on_virtual_display 1024x768 env TORVAK_WINDOWS_ON_DISPLAY=1 bash "$script" "$@"
  exit
fi

make_work_dir
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  start=$SECONDS
  mkdir -p "$cache"
  wine wineboot -u >/dev/null 2>&1 || fail "wineboot could not make the prefix $WINEPREFIX"
  wineserver -w
  echo "wine prefix made in $((SECONDS - start)) s"
fi

# Unpacked where a player with a German name and a Japanese folder would.
mkdir -p "$work/Jürgen/日本" "$work/elsewhere"
(cd "$work/Jürgen/日本" && cmake -E tar xf "$zip")
folder=$(find "$work/Jürgen/日本" -mindepth 1 -maxdepth 1 -type d)

# Runs a zip's program under Wine; absolute file names become Wine's drive Z:.
win() {
  local program=$1 arg args=()
  shift
  for arg; do
    case $arg in
      /*) args+=("Z:$arg") ;;
      *) args+=("$arg") ;;
    esac
  done
  wine "$folder/$program" "${args[@]}"
}

# --- The three long games, byte for byte. ---
cat >"$work/torvak-sim" <<EOF
#!/usr/bin/env bash
$(declare -f win)
folder='$folder'
win torvak-sim.exe "\$@"
EOF
chmod +x "$work/torvak-sim"
start=$SECONDS
bash "$tests/play_unchanged.sh" "$work/torvak-sim" "$folder" || fail "torvak-sim.exe plays differently"
echo "play unchanged under Wine: $((SECONDS - start)) s"

# --- The zip's cut font draws the HUD and the epitaphs as the whole font does:
# on Linux (fontconfig's IPAGothic) and under Wine, the whole font given by
# TORVAK_FONT. Every digit in the kill counter and the epitaph, the closing
# lines, the epitaph in Japanese and in English. ---
echo '{"frameNumber": 1234567, "giantHp": -1, "spawnSchedule": false, "killCount": 1234567890}' \
  >"$work/fallen.json"
whole_font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
for epitaph in japanese english; do
  options=(--scenario "$work/fallen.json" --shot 1234568:hud.png --shot e316:epitaph.png)
  [ "$epitaph" = english ] && options+=(--english-epitaph)
  for font in cut whole linux; do
    mkdir -p "$work/font/$epitaph-$font"
    (
      cd "$work/font/$epitaph-$font"
      case $font in
        cut) win torvak-sim.exe --data "$folder" "${options[@]}" ;;
        whole) TORVAK_FONT="Z:$whole_font" win torvak-sim.exe --data "$folder" "${options[@]}" ;;
        linux) "$sim" --data "$data" "${options[@]}" ;;
      esac
    ) >/dev/null
  done
  for shot in hud epitaph; do
    for font in whole linux; do
      cmp "$work/font/$epitaph-cut/$shot.png" "$work/font/$epitaph-$font/$shot.png" ||
        fail "$epitaph epitaph: the cut font's $shot shot differs from the $font font's"
    done
  done
done
echo "the cut font ($(stat -c %s "$folder/font/ipag.ttf") bytes): the HUD and both epitaphs as the whole font's"

window_id() { xdotool search --name '^Torvak$' 2>/dev/null | head -n 1; }
window_listed() { [ -n "$(window_id)" ]; }
gone() { ! kill -0 "$pid" 2>/dev/null; }
size_of() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p'; }
size_is() { [ "$(size_of "$1")" = "$2" ]; }

start_window_manager

# Starts a program in the background from $work/elsewhere and waits for its
# window: label, then the command.
start_game() {
  local label=$1
  shift
  (cd "$work/elsewhere" && "$@") >"$work/$label.out" 2>"$work/$label.err" &
  pid=$!
  await 300 window_listed || fail "$label: no window titled Torvak appeared"
  xdotool windowactivate --sync "$(window_id)" >/dev/null 2>&1 || true
  sleep 0.5
}

close_game() {
  local label=$1 status=0
  wmctrl -c Torvak
  await 100 gone || fail "$label: closing the window did not end the game"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/$label.err"; fail "$label: exit status $status, not 0"; }
}

# The frame of the replay's last checksum line, and the time it was seen.
last_check() { sed -n 's/^check \([0-9]*\) .*/\1/p' "$1" | tail -n 1; }
now_ms() { date +%s%3N; }
# Waits for a new checksum line in the replay $1 and prints "frame ms".
next_check() {
  local before now
  before=$(last_check "$1")
  for _ in $(seq 1000); do
    now=$(last_check "$1")
    if [ -n "$now" ] && [ "$now" != "$before" ]; then
      echo "$now $(now_ms)"
      return
    fi
    sleep 0.02
  done
  fail "no checksum line came in 20 s"
}

# --- Recorded by the Linux game, played by torvak-sim.exe. ---
linux_game() { cd "$data" && exec "$game" "$@"; }
start_game linux linux_game --record "$work/linux.replay"
for key in z x c v; do
  xdotool keydown "$key"
  sleep 1
  xdotool keyup "$key"
done
close_game linux
"$sim" --data "$data" --replay "$work/linux.replay" --log "$work/linux.jsonl" >/dev/null ||
  fail "the Linux runner does not play the Linux replay"
(cd "$work" && win torvak-sim.exe --data "$folder" --replay linux.replay --log linux-win.jsonl) \
  >"$work/sim.out" 2>&1 || { cat "$work/sim.out"; fail "torvak-sim.exe does not play a Linux replay"; }
cmp "$work/linux.jsonl" "$work/linux-win.jsonl" || fail "the two runners' logs of one replay differ"
echo "Linux replay: plays in torvak-sim.exe, the same log ($(wc -l <"$work/linux.jsonl") lines)"

# --- torvak.exe from the non-ASCII folder, started elsewhere. ---
start_game windows win torvak.exe --record played.replay
id=$(window_id)
window_size=$(size_of "$id")
replay=$work/elsewhere/played.replay
[ -f "$replay" ] || fail "the replay is not where the game was started"
xdotool keydown z
first=($(next_check "$replay"))
sleep 6
last=($(next_check "$replay"))
xdotool keyup z
fps=$(((last[0] - first[0]) * 100000 / (last[1] - first[1])))
echo "torvak.exe: $((fps / 100)).$(printf '%02d' $((fps % 100))) frames a second"
# Unpaced it runs at hundreds; a sleep in steps of Windows' default 15.6 ms
# tick would give 32 or 64. A busy machine may cost it a few frames.
[ "$fps" -ge 5500 ] && [ "$fps" -le 6300 ] || fail "not paced at 60 frames a second"

xdotool key alt+Return
await 50 size_is "$id" 1024x768 || fail "Alt+Enter: not fullscreen ($(size_of "$id"))"
xdotool key alt+Return
await 50 size_is "$id" "$window_size" ||
  fail "Alt+Enter again: $(size_of "$id"), not the window's $window_size"
echo "Alt+Enter: fullscreen and back to $window_size"
close_game windows
grep -q "^closed after frame" "$replay" || fail "the replay does not say the window closed"
if grep -q $'\r' "$replay"; then fail "the replay has Windows line ends"; fi
"$sim" --data "$data" --replay "$replay" --log "$work/windows.jsonl" >/dev/null ||
  fail "the Linux runner does not play torvak.exe's replay"
# giant: [closeBlowTimer, ...]: the close blow's timer runs.
grep -q '"giant":\[[1-9]' "$work/windows.jsonl" || fail "Z held: the giant never struck"
echo "torvak.exe's replay: plays in the Linux runner, Z struck; exit 0 on closing"

# --- A replay given bare, as a drop on torvak.exe gives it: shown, and the
# game ends by itself where the recording closed, with status 0. ---
cp "$replay" "$work/elsewhere/played.torvak-replay"
start_game bare win torvak.exe played.torvak-replay
await 600 gone || fail "the bare replay did not end where the recording closed"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/bare.err"; fail "the bare replay: exit status $status, not 0"; }
echo "torvak.exe played.torvak-replay: shown to its end, exit 0"

# --- A game of torvak.exe's to its epitaph, sent to the board. Seed 28 with no
# key pressed: the giant falls near frame 3530, a minute's play. ---
# The battle is over once a checksum falls off the 60-frame grid.
battle_over() {
  local frame
  frame=$(last_check "$1")
  [ -n "$frame" ] && [ $((frame % 60)) -ne 0 ]
}
start_game board win torvak.exe --seed 28 --record fallen.torvak-replay
replay=$work/elsewhere/fallen.torvak-replay
await 3000 battle_over "$replay" || fail "seed 28: the giant did not fall in five minutes"
# Keys before "PUSH ANY KEY" are let go unseen; one a second until it ends.
for _ in $(seq 60); do
  gone && break
  xdotool key space
  sleep 1
done
gone || fail "the epitaph took no key in a minute"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/board.err"; fail "the game to its epitaph: exit status $status, not 0"; }
grep -q "^ended by key" "$replay" || fail "the replay does not say a key ended the epitaph"
timeout 300 python3 "$tests/windows/board_replay.py" --server "$board" --sim "$sim" --data "$data" \
  "$replay" || fail "the board did not take torvak.exe's game as the runner plays it"

# --- Failed starts: what Linux prints, in a message box, and its status. ---
cp -r "$folder" "$work/nodata"
rm -rf "$work/nodata/src"
# folder | exit status | words on standard error | options
while IFS='|' read -r from expected words options; do
  folder=$from
  # shellcheck disable=SC2086
  start_game failed win torvak.exe $options
  xdotool key Return
  await 100 gone || fail "$words: the message box did not end the program"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq "$expected" ] || fail "$words: exit status $status, not $expected"
  grep -qF "$words" "$work/failed.err" || fail "$words: standard error said: $(cat "$work/failed.err")"
  echo "failed start, exit $status after a message box: $(head -n 1 "$work/failed.err")"
done <<CASES
$work/nodata|1|cannot find the game's data|
$folder|2|missing.replay: cannot read the replay|--replay missing.replay
$folder|2|missing.torvak-replay: cannot read the replay|missing.torvak-replay
$folder|2|unrecognized option '--bogus'|--bogus
CASES
