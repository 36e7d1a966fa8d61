# Shared by tools/build-web and tools/build-windows: fetches Debian's source
# packages of the kit's libraries through a private apt set-up and builds each
# once into a folder of the cache.
#
# Before sourcing, set:
#   cache    the cache folder (made if missing)
#   flavour  what the builds are for, part of each library's folder name
#   tool     the script's name, for its messages

# --- Debian's sources, through a private apt set-up -------------------------
# The host's apt lists hold no source entries. The deb-src twins of its deb
# entries go into a sources list and a state folder of our own, so the
# system's apt set-up is neither read for sources nor changed.
apt_dir=$cache/apt
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::Cache::Archives=$apt_dir/cache/archives"
  -o "APT::Sandbox::User=$(id -un)"
)

make_source_list() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt_dir/sources.list"
  done
  rm -f "$apt_dir/sources.list.d/"*.sources
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822 stanzas: every one that lists binary packages gets its sources.
    awk 'BEGIN { RS = "" }
         {
           n = split($0, lines, "\n"); wanted = 0; stanza = ""
           for (i = 1; i <= n; i++) {
             line = lines[i]
             if (line ~ /^Types:/) {
               if ((" " substr(line, 7) " ") ~ /[ \t]deb[ \t]/) wanted = 1
               line = "Types: deb-src"
             }
             stanza = stanza line "\n"
           }
           if (wanted) printf "%s\n", stanza
         }' "$file" \
      >"$apt_dir/sources.list.d/$(basename "$file")"
  done
}

refresh_sources() {
  make_source_list
  # A repository without sources only warns; apt-get source says what is missing.
  apt-get "${apt_opts[@]}" -qq update || echo "$tool: some source indexes did not download" >&2
}

mkdir -p "$cache"
if ! compgen -G "$apt_dir/lists/*Sources*" >/dev/null; then refresh_sources; fi

# The versions of a source package the lists know, newest first.
source_versions() {
  apt-cache "${apt_opts[@]}" showsrc --only-source "$1" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -u | sort -r -V
}

# Unpacks a source package into $2 (Debian's patches applied).
fetch_source() {
  local wanted=$1 dir=$2 work unpacked
  work=$(mktemp -d "$cache/unpack.XXXXXX")
  if ! (cd "$work" && apt-get "${apt_opts[@]}" source -qq "$wanted" >/dev/null 2>&1); then
    # A mirror may lack the upstream tarball's detached signature, which makes
    # apt-get give up after fetching the rest. apt has checked each file it
    # got against the signed index, so unpack without the signature.
    local dsc
    dsc=$(find "$work" -maxdepth 1 -name '*.dsc' | head -n 1)
    if [ -z "$dsc" ] || ! sed -i '/\.asc$/d' "$dsc" ||
      ! (cd "$work" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null 2>&1); then
      rm -rf "$work"
      return 1
    fi
  fi
  unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  rm -rf "$dir"
  mv "$unpacked" "$dir"
  rm -rf "$work"
}

# library PACKAGE RECIPE: builds a source package once into its own folder,
# the newest version whose sources can be had (a mirror may lack some). The
# recipe runs in the unpacked sources with the install folder as argument.
declare -A prefix
library() {
  local package=$1 recipe=$2 version dest src log status
  for version in $(source_versions "$package"); do
    dest=$cache/$package-${version#*:}-$flavour
    prefix[$package]=$dest
    [ -f "$dest/.done" ] && return
    src=$cache/src/$package-${version#*:}
    mkdir -p "$cache/src"
    fetch_source "$package=$version" "$src" || continue
    echo "$tool: building $package $version (once; kept in $dest)"
    rm -rf "$dest"
    log=$src.log
    # Run untested, so that the recipe stops at its first failing command:
    # bash ignores errexit inside a command whose status is tested.
    set +e
    (
      set -e
      cd "$src"
      "$recipe" "$dest"
    ) >"$log" 2>&1
    status=$?
    set -e
    if [ "$status" -ne 0 ]; then
      echo "$tool: $package failed; the log is $log" >&2
      tail -n 30 "$log" >&2
      exit 1
    fi
    touch "$dest/.done"
    rm -rf "$src"
    return
  done
  echo "$tool: no sources of $package could be fetched" >&2
  exit 1
}
