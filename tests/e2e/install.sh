#!/usr/bin/env bash
# Installs the game into a temporary prefix in Debian's layout for games and
# starts it by its desktop entry's command from another working directory on a
# virtual display: the window appears and closing it ends the game with status
# 0. Then packs the Debian package, which lintian, appstreamcli and
# desktop-file-validate must pass without an error or a warning, installs it
# with apt, starts it by the menu's command again and removes it.
# Arguments: <torvak> <torvak-sim> <data dir>.
set -euo pipefail
build=$(dirname "$(realpath "$1")")
here=$(realpath "$(dirname "$0")")
source "$here/lib/x11.bash"
need_tools lintian appstreamcli desktop-file-validate xvfb-run openbox wmctrl update-mime-database gio
make_work_dir
id=io.github.torvak.Torvak

# The command of a desktop entry, without its field codes.
menu_command() {
  sed -n 's/^Exec=//p' "$1" | sed 's/ %[a-zA-Z]//g'
}

# Starts the command in $@ from / on a virtual display under a window manager,
# waits for its window and closes it: the game must end with status 0.
cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
source "$1"
shift
window_listed() { wmctrl -l | grep -q ' Torvak$'; }
start_window_manager
cd /
SDL_AUDIODRIVER=dummy "$@" >/dev/null 2>&1 &
pid=$!
await 100 window_listed || fail "no window titled Torvak appeared for $*"
sleep 1
kill -0 "$pid" || fail "the game started by $* stopped by itself"
wmctrl -c Torvak
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the game started by $* exited with $status"
INSIDE
start_from_menu() { # desktop entry
  local command
  read -ra command <<<"$(menu_command "$1")"
  [ ${#command[@]} -gt 0 ] || fail "no Exec line in $1"
  on_virtual_display 1280x1024 bash "$work/inside.sh" "$here/lib/x11.bash" "${command[@]}"
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in games/torvak lib/games/torvak/torvak lib/games/torvak/torvak-sim \
  share/games/torvak/src/bg.png share/games/torvak/src/hisou.ogg \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/64x64/apps/torvak.png share/man/man6/torvak.6.gz share/mime/packages/torvak.xml \
  share/doc/torvak/copyright share/doc/torvak/changelog.gz share/doc/torvak/README.md; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/games/torvak" ] || fail "the launcher is not executable"
[ "$(menu_command "$prefix/share/applications/$id.desktop")" = "$prefix/games/torvak" ] ||
  fail "the desktop entry does not start $prefix/games/torvak"
start_from_menu "$prefix/share/applications/$id.desktop"

# The launcher finds the data wherever the prefix is: a game that loads no
# background would still run, so compare a shot with the one from the repo.
"$prefix/lib/games/torvak/torvak-sim" --data "$prefix/share/games/torvak" --frames 3 \
  --shot "3:$work/installed.png"
"$build/torvak-sim" --data "$(realpath "$3")" --frames 3 --shot "3:$work/repo.png"
cmp -s "$work/installed.png" "$work/repo.png" || fail "the installed assets differ"

# A file name given to the launcher is the caller's, not the data folder's,
# with --replay and bare, as a file manager gives it.
for arguments in "--replay missing.replay" "missing.torvak-replay"; do
  status=0
  # shellcheck disable=SC2086 # the words of the arguments
  (cd "$work" && "$prefix/games/torvak" $arguments 2>"$work/replay.err") || status=$?
  [ "$status" -eq 2 ] && grep -q "^torvak: $work/missing\.[a-z-]*replay: cannot read" "$work/replay.err" ||
    fail "the launcher's replay file ($arguments): exit $status, $(cat "$work/replay.err")"
done

# Replays are a file type of their own that the desktop entry opens.
grep -qx 'MimeType=application/x-torvak-replay;' "$prefix/share/applications/$id.desktop" ||
  fail "the desktop entry does not open replays"
grep -q '^Exec=.* %f$' "$prefix/share/applications/$id.desktop" ||
  fail "the desktop entry takes no file"
XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime"
printf 'torvak-replay 1\nseed 1\n' >"$work/best.torvak-replay"
cp "$work/best.torvak-replay" "$work/unnamed"
for file in best.torvak-replay unnamed; do
  type=$(XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$prefix/share" \
    gio info -a standard::content-type "$work/$file" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = application/x-torvak-replay ] || fail "$file is of type '$type'"
done

chmod 755 "$work" # apt reads the package as its own user
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null 2>&1)
package=$(ls "$work"/package/torvak_*.deb)
depends=$(dpkg-deb --field "$package" Depends)
for library in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libvorbisfile3 libmpg123-0 \
  libfontconfig1 libc6 libstdc++6; do
  [[ ", $depends" == *", $library (>= "* ]] ||
    fail "the package does not depend on a version of $library: $depends"
done
[[ "$depends, " == *"fonts-ipafont-gothic, "* ]] || fail "no dependency on the font"

# Debian's checkers, on the package and on the files it carries.
if ! lintian --info --fail-on error,warning "$package" >"$work/lintian.txt" 2>&1; then
  cat "$work/lintian.txt"
  fail "lintian found errors or warnings"
fi
dpkg-deb -x "$package" "$work/root"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$work/root" || fail "appstreamcli validate-tree"
# desktop-file-validate says "error" for some faults and still exits with 0.
validation=$(desktop-file-validate "$work/root/usr/share/applications/$id.desktop" 2>&1) ||
  fail "desktop-file-validate: $validation"
! grep -Ei 'error|warning' <<<"$validation" || fail "desktop-file-validate found faults"
[ "$(menu_command "$work/root/usr/share/applications/$id.desktop")" = /usr/games/torvak ] ||
  fail "the packaged desktop entry does not start /usr/games/torvak"

# The package on this machine: as root or with sudo that asks for no password,
# one test at a time across checkouts, and never over a torvak installed by
# someone already.
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "not installed system-wide: needs root or sudo without a password"
  exit 0
fi
exec 9>/tmp/torvak-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' torvak 2>/dev/null | grep -q 'ok installed'; then
  echo "torvak is installed on this machine already: the package was not installed over it"
  exit 0
fi
apt_get() {
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -qq -y -o DPkg::Lock::Timeout=600 "$@"
}
trap 'apt_get purge torvak >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
apt_get install --no-install-recommends "$package" >/dev/null
start_from_menu /usr/share/applications/$id.desktop
apt_get purge torvak >/dev/null
if [ -e /usr/games/torvak ] || [ -e /usr/share/games/torvak ]; then
  fail "the package left files behind"
fi
echo "installed in a prefix and by apt, started from the menu's command, closed with 0, removed;"
echo "lintian, appstreamcli and desktop-file-validate pass; depends on: $depends"
