#!/usr/bin/env bash
# The Windows installer under Wine, on a virtual X display with openbox, in a
# Wine prefix of its own made for the run, as a player's new account:
# - it asks for no administrator: its summary says so, it sets no ALLUSERS
#   and writes no key under HKLM;
# - an older installer, then this one, each silent: the zip's files, byte
#   for byte and nothing else, in %LOCALAPPDATA%\Programs\Torvak; one Apps
#   entry, with the version, the publisher, the icon and the uninstall
#   command; a Start menu entry to torvak.exe with the icon; .torvak-replay
#   registered to torvak.exe "%1" with the icon and a description;
# - a replay opened through the shell's association plays to its end in the
#   installed torvak.exe with the outcome torvak-sim.exe --replay gives: the
#   recording exits 0, a copy with one checksum changed says where the state
#   differs, in a message box, and exits 1;
# - uninstalling leaves no file or registry key or value that the install
#   made, and %APPDATA%\Torvak\settings.ini as it was.
#   installer.sh <msi> <zip> <replay>
set -euo pipefail
script=$(realpath "$0")
tests=$(dirname "$(dirname "$script")")
root=$(dirname "$tests")
source "$tests/e2e/lib/x11.bash"
msi=$(realpath "$1")
zip=$(realpath "$2")
replay=$(realpath "$3")
need_tools wine xvfb-run openbox wmctrl xdotool msiinfo wixl python3

if [ -z "${TORVAK_WINDOWS_ON_DISPLAY:-}" ]; then
  on_virtual_display 1024x768 env TORVAK_WINDOWS_ON_DISPLAY=1 bash "$script" "$@"
  exit
fi

# --- What the package asks for, read without Wine. ---
# The summary's word count: 8 is "no elevated privileges needed".
words=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
[ $((words & 8)) -eq 8 ] || fail "the installer asks for administrator rights (word count $words)"
if msiinfo export "$msi" Property | grep -q '^ALLUSERS'; then fail "the installer sets ALLUSERS"; fi
# Registry rows: 2 is HKLM; classes (0) go under HKCU\Software\Classes for
# a per-user install.
if msiinfo export "$msi" Registry | awk -F'\t' 'NR > 3 && $2 == 2' | grep .; then
  fail "the installer writes the keys above under HKLM"
fi
echo "installer: for the user alone, no administrator asked for"

make_work_dir
export WINEPREFIX=$work/wine
# No Mono or Gecko to offer, no menu entries on the Linux desktop, no Wine
# messages; SDL as tests/windows/check.sh sets it.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEDEBUG=-all
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software LC_ALL=C.UTF-8
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
start=$SECONDS
wine wineboot -u >/dev/null 2>&1 || fail "wineboot could not make the prefix $WINEPREFIX"
wineserver -w
echo "wine prefix made in $((SECONDS - start)) s"

# A Windows folder as Linux sees it.
unix_folder() { winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r\n')" | sed 's|/*$||'; }
local_data=$(unix_folder LOCALAPPDATA)
roaming=$(unix_folder APPDATA)
installed=$local_data/Programs/Torvak
start_menu="$roaming/Microsoft/Windows/Start Menu/Programs"
mkdir -p "$roaming/Torvak"
printf 'english-epitaph = yes\r\n' >"$roaming/Torvak/settings.ini"
cp "$roaming/Torvak/settings.ini" "$work/settings.ini"

# Every file of the prefix's drive, and every key and value of its registry,
# one a line, each key after its hive's file name.
snapshot() {
  wineserver -w
  (cd "$WINEPREFIX" && find drive_c | LC_ALL=C sort) >"$work/$1.entries"
  local hive
  for hive in system user userdef; do
    awk -v hive="$hive" '/^#time=|^WINE REGISTRY|^;|^$/ { next }
      /^\[/ { sub(/\] [0-9]+$/, "]"); key = hive ": " $0; print key; next }
      { print key " " $0 }' "$WINEPREFIX/$hive.reg"
  done >>"$work/$1.entries"
}
snapshot before

mkdir -p "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
folder=$(find "$work/zip" -mindepth 1 -maxdepth 1 -type d)
version=$(msiinfo export "$msi" Property | sed -n 's/^ProductVersion\t//p' | tr -d '\r')
product=$(msiinfo export "$msi" Property | sed -n 's/^ProductCode\t//p' | tr -d '\r')

# --- An older installer, holding a file the newer no longer has; then this one. ---
cp -r "$folder" "$work/older"
echo "gone with the upgrade" >"$work/older/obsolete.txt"
bash "$root/tools/pack-msi" "$work/older" 0.9.0 "$work/older.msi" 2>/dev/null
for package in "$work/older.msi" "$msi"; do
  status=0
  wine msiexec /i "$package" /qn || status=$?
  [ "$status" -eq 0 ] || fail "msiexec /i $(basename "$package") /qn: exit status $status"
done
diff -r "$folder" "$installed" || fail "the installed folder is not the zip's (above)"
echo "installed over the older one: the zip's $(find "$installed" -type f | wc -l) files in $installed"

# The value of a registry value ("" for a key's default).
reg_value() {
  local key=$1 name=$2 option=(/v "$2")
  [ -n "$name" ] || option=(/ve)
  wine reg query "$key" "${option[@]}" 2>/dev/null | tr -d '\r' |
    sed -nE 's/^ +.*[^ ] {4}REG_[A-Z_]+ {4}//p' | head -n 1
}
exe="$(winepath -w "$installed/torvak.exe" | tr -d '\r')"
apps="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
# key | value name | expected
while IFS='|' read -r key name expected; do
  actual=$(reg_value "$key" "$name")
  [ "$actual" = "$expected" ] || fail "$key ${name:-(default)}: '$actual', not '$expected'"
done <<KEYS
HKCR\\.torvak-replay||Torvak.Replay
HKCR\\Torvak.Replay||Torvak replay
HKCR\\Torvak.Replay\\DefaultIcon||"$exe",0
HKCR\\Torvak.Replay\\shell\\open\\command||"$exe" "%1"
$apps\\$product|DisplayName|Torvak
$apps\\$product|DisplayVersion|$version
$apps\\$product|Publisher|The Torvak developers
$apps\\$product|UninstallString|MsiExec.exe /X$product
KEYS
entries=$(wine reg query "$apps" /s | tr -d '\r' | grep -cE '^ +DisplayName {4}REG_SZ {4}Torvak$' || true)
[ "$entries" -eq 1 ] || fail "$entries entries of Torvak in Apps, not one: the older one stayed"
icon=$(wine reg query 'HKCU\Software\Microsoft\Installer\Products' /s | tr -d '\r' |
  sed -nE 's/^ +ProductIcon {4}REG_SZ {4}//p')
cmp "$(winepath -u "$icon")" "$root/dist/windows/torvak.ico" || fail "the Apps entry's icon is not the game's"
snapshot installed
echo "registered: the replay type, and the Apps entry of Torvak $version with its icon"

# The Start menu entry: its target, folder and icon, as its .lnk file holds them.
[ -f "$start_menu/Torvak.lnk" ] || fail "no Torvak.lnk in $start_menu"
mapfile -t link < <(python3 - "$start_menu/Torvak.lnk" <<'LNK'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 0x14)[0]
at = 0x4C
if flags & 0x1:  # the target's ID list
    at += 2 + struct.unpack_from("<H", data, at)[0]
target = ""
if flags & 0x2:  # link info: the target's local path, in the ANSI code page
    size, _, _, _, base = struct.unpack_from("<IIIII", data, at)
    target = data[at + base:data.index(b"\0", at + base)].decode("latin-1")
    at += size
strings = {}
for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "working"), (0x20, "arguments"),
                  (0x40, "icon")):
    if flags & bit:
        count = struct.unpack_from("<H", data, at)[0]
        strings[name] = data[at + 2:at + 2 + 2 * count].decode("utf-16-le")
        at += 2 + 2 * count
print(target, strings.get("working", ""), strings.get("icon", ""), sep="\n")
LNK
)
[ "${link[0]}" = "$exe" ] || fail "the Start menu entry starts ${link[0]}, not $exe"
[ "$(winepath -u "${link[1]}" | sed 's|/*$||')" = "$installed" ] || fail "the Start menu entry starts in ${link[1]}"
cmp "$(winepath -u "${link[2]}")" "$root/dist/windows/torvak.ico" ||
  fail "the Start menu entry's icon (${link[2]}) is not the game's"
echo "Start menu: Torvak.lnk starts $exe, with the game's icon"

# --- Replays opened through the association, as a double-click opens them. ---
start_window_manager
window_listed() { [ -n "$(xdotool search --name '^Torvak$' 2>/dev/null | head -n 1)" ]; }
gone() { ! kill -0 "$pid" 2>/dev/null; }
mkdir -p "$work/replays"
cp "$replay" "$work/replays/recorded.torvak-replay"
# The first checksum changed: the state differs there.
awk '!done && /^check / { $3 = ($3 ~ /0$/ ? substr($3, 1, 15) "1" : substr($3, 1, 15) "0"); done = 1 }
     { print }' "$replay" >"$work/replays/changed.torvak-replay"
cmp -s "$replay" "$work/replays/changed.torvak-replay" && fail "no checksum line in $replay"
for name in recorded changed; do
  file=$work/replays/$name.torvak-replay
  expected=0
  (cd "$installed" && wine torvak-sim.exe --data . --replay "$(winepath -w "$file")") \
    >/dev/null 2>"$work/$name.sim" || expected=$?
  (cd "$work/replays" && wine start /wait /unix "$file") >/dev/null 2>"$work/$name.err" &
  pid=$!
  await 300 window_listed || fail "$name: no window titled Torvak appeared"
  # The message box that says why the state differs comes once the game is
  # done; Return closes it. The game itself has the recording's keys only.
  if [ "$expected" -ne 0 ]; then
    for _ in $(seq 120); do
      gone && break
      xdotool key Return 2>/dev/null || true
      sleep 1
    done
  fi
  await 1200 gone || fail "$name: the replay did not play to its end"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq "$expected" ] ||
    fail "$name: torvak.exe exit status $status, torvak-sim.exe --replay $expected ($(cat "$work/$name.sim"))"
  echo "$name replay, opened through the shell: exit $status, as torvak-sim.exe --replay: $(sed 's/^torvak-sim: .*\.torvak-replay: //' "$work/$name.sim")"
done

# --- Uninstalled: nothing of the install left, the player's settings kept. ---
status=0
wine msiexec /x "$msi" /qn || status=$?
[ "$status" -eq 0 ] || fail "msiexec /x /qn: exit status $status"
snapshot uninstalled
# What the install added and the uninstall left, but for Windows Installer's
# own folders and the empty keys it files products under, as every Windows
# has them.
own='^(drive_c/windows/Installer|drive_c/users/[^/]+/AppData/Roaming/Microsoft/Installer'
own+='|(system|user): \[Software\\\\Microsoft\\\\(Windows\\\\CurrentVersion\\\\)?Installer'
own+='(\\\\(UpgradeCodes|Features|Products|UserData(\\\\S-[0-9-]+(\\\\(Components|Products))?)?))?\])$'
LC_ALL=C comm -13 <(LC_ALL=C sort "$work/before.entries") <(LC_ALL=C sort "$work/installed.entries") |
  LC_ALL=C comm -12 - <(LC_ALL=C sort "$work/uninstalled.entries") | grep -Ev "$own" >"$work/left" || true
if [ -s "$work/left" ]; then
  cat "$work/left"
  fail "uninstalling left the files and keys above"
fi
left=$(find "$WINEPREFIX/drive_c/windows/Installer" "$roaming/Microsoft/Installer" -mindepth 1)
[ -z "$left" ] || fail "left in Windows Installer's folders: $left"
cmp "$work/settings.ini" "$roaming/Torvak/settings.ini" || fail "settings.ini changed"
echo "uninstalled: no file or key of the install left, settings.ini kept"
