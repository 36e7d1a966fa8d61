#!/usr/bin/env bash
# The board's Debian package: built by dist/board/make_deb.sh, lintian-clean,
# its unit sound to systemd-analyze; the server as the unit starts it, from
# the package's own files, verifies a recorded game; and Debian's nginx with
# the package's site, on 127.0.0.1, carries the API over TLS.
#   tests/board/package_test.sh BUILD_DIR DATA_DIR REPLAY
set -euo pipefail
build=$(realpath "$1")
data=$(realpath "$2")
replay=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package: $*" >&2
  exit 1
}
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

deb=$(bash "$here/../../dist/board/make_deb.sh" "$build" "$work/out")
lintian --info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt"; fail "lintian found errors or warnings"; }
dpkg-deb -x "$deb" "$work/root"
unit=$work/root/lib/systemd/system/torvak-board.service
for file in usr/bin/torvak-board usr/lib/torvak-board/torvak-board-verify \
  etc/nginx/sites-available/torvak-board usr/share/man/man8/torvak-board.8.gz; do
  [ -f "$work/root/$file" ] || fail "the package lacks $file"
done
systemd-analyze --root="$work/root" verify --man=no --recursive-errors=no \
  /lib/systemd/system/torvak-board.service >"$work/analyze.txt" 2>&1 ||
  { cat "$work/analyze.txt"; fail "systemd-analyze refuses the unit"; }
grep -q '^DynamicUser=yes' "$unit" && grep -q '^StateDirectory=torvak-board' "$unit" ||
  fail "the unit has no user or state folder of its own"

# The unit's command, with the package's files and a state folder of the
# test's, run by an unprivileged user as the unit's dynamic user would be.
port=$(free_port)
mkdir -p "$work/state"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  id -u torvak-test >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin torvak-test
  chown torvak-test "$work/state"
  chmod 755 "$work"
  as_user=(runuser -u torvak-test --)
  # The game's data where everyone may read it, as the game's package puts
  # it: a clone under /root is the root's alone.
  cp -r "$data" "$work/data"
  chmod -R a+rX "$work/data"
  data=$work/data
fi
command=$(sed -n 's/^ExecStart=//p' "$unit")
command=${command//\/usr\/bin\/torvak-board/$work\/root\/usr\/bin\/torvak-board}
command=${command//\/var\/lib\/torvak-board/$work\/state}
command=${command//127.0.0.1:8080/127.0.0.1:$port}
# shellcheck disable=SC2086
(cd "$work/state" && exec "${as_user[@]}" $command --data "$data" --verifiers 1) 2>"$work/board.log" &
pids+=($!)

# nginx with the package's site: a certificate made here, the board's port.
https=$(free_port)
mkdir -p "$work/nginx/logs"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -keyout "$work/nginx/key.pem" -out "$work/nginx/cert.pem" 2>/dev/null
sed -e "s|listen 443 ssl http2;|listen 127.0.0.1:$https ssl http2;|" -e '/listen \[::\]:443/d' \
  -e "s|/etc/ssl/certs/ssl-cert-snakeoil.pem|$work/nginx/cert.pem|" \
  -e "s|/etc/ssl/private/ssl-cert-snakeoil.key|$work/nginx/key.pem|" \
  -e "s|127.0.0.1:8080|127.0.0.1:$port|" \
  "$work/root/etc/nginx/sites-available/torvak-board" >"$work/nginx/site.conf"
cat >"$work/nginx/nginx.conf" <<CONF
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events {}
http {
  access_log $work/nginx/logs/access.log;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  include $work/nginx/site.conf;
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' 2>"$work/nginx/logs/start.log" &
pids+=($!)

python3 - "$port" "$https" "$replay" <<'PY' || { cat "$work/board.log" "$work/nginx/logs/"*; fail "the packaged server"; }
import base64, http.client, json, os, ssl, sys, time
port, https, replay = int(sys.argv[1]), int(sys.argv[2]), open(sys.argv[3]).read()
context = ssl._create_unverified_context()

def ask(method, path, body=None, headers=None, tls=False):
    for _ in range(300):
        try:
            connection = (http.client.HTTPSConnection("127.0.0.1", https, context=context, timeout=30)
                          if tls else http.client.HTTPConnection("127.0.0.1", port, timeout=30))
            connection.request(method, path, body=body, headers=headers or {})
            answer = connection.getresponse()
            return answer.status, answer.read()
        except (ConnectionRefusedError, ConnectionResetError):
            time.sleep(0.1)
    raise SystemExit(f"nothing listens for {path}")

status, body = ask("GET", "/api/v1/health")
assert status == 200 and json.loads(body)["ok"] is True, (status, body)
status, body = ask("GET", "/api/v1/health", tls=True)
assert status == 200 and json.loads(body)["ok"] is True, ("through nginx", status, body)
key = base64.urlsafe_b64encode(os.urandom(32)).rstrip(b"=").decode()
status, body = ask("POST", "/api/v1/runs", json.dumps({"name": "Packaged", "replay": replay}),
                   {"Authorization": "Bearer " + key, "Content-Type": "application/json"}, tls=True)
assert status == 202, ("a game through nginx", status, body)
run = json.loads(body)["run"]
status, body = ask("POST", "/api/v1/runs", b"x" * (2 * 1024 * 1024),
                   {"Authorization": "Bearer " + key}, tls=True)
assert status == 413, ("nginx's cap on the body", status)
for _ in range(600):
    final = json.loads(ask("GET", f"/api/v1/runs/{run}", tls=True)[1])
    if final["status"] in ("accepted", "rejected"):
        break
    time.sleep(0.1)
assert final["status"] == "accepted", final
print(f"package: the packaged server verified a game over nginx: {final['frames']} frames")
PY
echo "package: lintian and systemd-analyze pass; $(basename "$deb")"
