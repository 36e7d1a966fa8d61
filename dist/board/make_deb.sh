#!/usr/bin/env bash
# Packs torvak-board as a Debian package beside the game's: the server, its
# verifier's child, the systemd unit, the nginx site, the manual page and the
# operator's documents. It depends on the game's package for the game's data.
#   dist/board/make_deb.sh BUILD_DIR OUT_DIR    (prints the package's path)
set -euo pipefail
build=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
root=$(realpath "$here/../..")
version=$(sed -n 's/^project(torvak VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
maintainer=$(sed -n 's/^TORVAK_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage/root" cmake --install "$build" --component board --prefix /usr --strip >/dev/null
package=$stage/root
install -D -m 644 "$here/torvak-board.service" "$package/lib/systemd/system/torvak-board.service"
install -D -m 644 "$here/torvak-board.nginx" "$package/etc/nginx/sites-available/torvak-board"
mkdir -p "$package/usr/share/man/man8" "$package/usr/share/doc/torvak-board"
gzip -9 -n -c "$here/torvak-board.8" >"$package/usr/share/man/man8/torvak-board.8.gz"
sed -e "s/@VERSION@/$version/" -e "s/@MAINTAINER@/$maintainer/" "$here/changelog.in" |
  gzip -9 -n >"$package/usr/share/doc/torvak-board/changelog.gz"
install -m 644 "$root/dist/copyright" "$package/usr/share/doc/torvak-board/copyright"
install -m 644 "$root/docs/BOARD.md" "$package/usr/share/doc/torvak-board/BOARD.md"
chmod -R u+rwX,go+rX,go-w "$package"

# The libraries the programs need, as dpkg-shlibdeps finds them.
mkdir -p "$stage/source/debian"
printf 'Source: torvak-board\n\nPackage: torvak-board\nArchitecture: any\n' >"$stage/source/debian/control"
shlibs=$(cd "$stage/source" && dpkg-shlibdeps -O \
  -e"$package/usr/bin/torvak-board" -e"$package/usr/lib/torvak-board/torvak-board-verify" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')

mkdir -p "$package/DEBIAN"
cat >"$package/DEBIAN/control" <<CONTROL
Package: torvak-board
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$package" | cut -f1)
Depends: $shlibs, torvak (= $version)
Suggests: nginx, ssl-cert, postgresql
Section: net
Priority: optional
Description: online board of the Torvak arcade game
 torvak-board takes the replays of games of Torvak, never their scores,
 plays each again with the game's own code in a sandboxed child process and
 ranks the game by what its own run found, so a made-up score cannot enter.
 .
 It keeps the board in SQLite on one machine, or in PostgreSQL shared by
 front ends and verifier processes on several. The package holds a systemd
 unit and an nginx site for TLS in front.
CONTROL
echo /etc/nginx/sites-available/torvak-board >"$package/DEBIAN/conffiles"
for script in postinst prerm postrm; do
  install -m 755 "$here/$script" "$package/DEBIAN/$script"
done
(cd "$package" && find etc lib usr -type f ! -path 'etc/*' -print0 | sort -z | xargs -0 md5sum) \
  >"$package/DEBIAN/md5sums"
deb=$out/torvak-board_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$package" "$deb" >/dev/null
echo "$deb"
