#!/usr/bin/env bash
# The game's command line: --help and --version print and exit 0, and a
# mistake prints the usage and exits 2, all without touching the assets, and
# but for the help, which asks the display for the keyboard's key names,
# without touching the display; the launcher passes the arguments on.
# Arguments: <torvak> <torvak-sim> <data dir>.
set -euo pipefail
game=$(realpath "$1")
build=$(dirname "$game")
source "$(realpath "$(dirname "$0")")/lib/x11.bash"
make_work_dir

# Runs the program with the given arguments on a display that is not there,
# traced: fills status, out and err, and fails if it looked for the display or
# an asset. The leak check of a sanitizer build cannot run under ptrace.
run() {
  status=0
  (cd "$work" && DISPLAY=:97 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 10 \
    strace -f -qq -e trace=%file,connect -o "$work/trace" "$@" >"$work/out" 2>"$work/err") ||
    status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  local looked='X11-unix|src/'
  [[ "$*" != *-h* ]] || looked='src/'
  if grep -E "$looked" "$work/trace" >&2; then fail "$* looked for the display or assets"; fi
}

# An installed-like tree around the configured launcher, with the game in it.
mkdir -p "$work/prefix/games" "$work/prefix/lib/games/torvak" "$work/prefix/share/games/torvak"
install -m 755 "$build/launcher/torvak" "$work/prefix/games/torvak"
ln -s "$game" "$work/prefix/lib/games/torvak/torvak"

for program in "$game" "$work/prefix/games/torvak"; do
  for flag in --help -h; do
    run "$program" "$flag"
    [ "$status" -eq 0 ] || fail "$flag exited with $status"
    [ "$(head -n 1 <<<"$out")" = "Usage: torvak [OPTION]... [FILE]" ] || fail "$flag printed: $out"
    grep -q -- '--fullscreen' <<<"$out" || fail "$flag does not list --fullscreen"
    [ -z "$err" ] || fail "$flag wrote errors: $err"
  done
  run "$program" --version
  [ "$status" -eq 0 ] || fail "--version exited with $status"
  grep -qx 'torvak [0-9]*\.[0-9]*\.[0-9]*' <<<"$out" || fail "--version printed: $out"

  for mistake in --fulscreen -q "stray other" "--fullscreen stray other" "--replay a stray"; do
    # shellcheck disable=SC2086 # some cases are several arguments
    run "$program" $mistake
    [ "$status" -eq 2 ] || fail "'$mistake' exited with $status, not 2"
    [ -z "$out" ] || fail "'$mistake' printed on standard output: $out"
    grep -q '^torvak: ' <<<"$err" || fail "'$mistake' gave no message: $err"
    grep -q '^Usage: torvak \[OPTION\]\.\.\. \[FILE\]$' <<<"$err" || fail "'$mistake' gave no usage: $err"
  done
done
echo "help and version exit 0, mistakes exit 2 with the usage; no asset touched, nor the display but by the help"
