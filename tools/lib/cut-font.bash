# shellcheck disable=SC2154 # root: the caller's
# Shared by tools/build-web and tools/build-windows: IPAGothic cut to the
# glyphs the game draws (fonttools' pyftsubset), some twenty kilobytes in
# place of six megabytes. The game draws only ASCII and the few characters
# of its Japanese text; the characters kept are every non-ASCII character in
# the sources of the game and of the text drawing, which covers every string
# the game can draw (the kill counter, the epitaphs, the closing lines, the
# digits).
#
# Before sourcing, set:
#   root  the clone
if ! declare -p root >/dev/null 2>&1; then
  echo "tools/lib/cut-font.bash: the script that sources it sets root" >&2
  exit 1
fi

# cut_font FOLDER: writes FOLDER/ipag.ttf, and the characters it keeps
# beyond ASCII in FOLDER/characters.txt.
cut_font() {
  local folder=$1 font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
  mkdir -p "$folder"
  # Characters, not bytes, whatever the caller's locale.
  LC_ALL=C.UTF-8 grep -ohP '[^\x00-\x7F]' "$root"/{game,state,giant,enemies,effects}/*.cpp \
    "$root/platform/text.cpp" | LC_ALL=C.UTF-8 sort -u | tr -d '\n' >"$folder/characters.txt"
  pyftsubset "$font" --unicodes=U+0020-007E --text-file="$folder/characters.txt" \
    --layout-features= --output-file="$folder/ipag.ttf"
}
