#!/usr/bin/env bash
# The board's tests against a real PostgreSQL 15: a cluster made for the run
# with Debian's initdb in a temporary folder, run by an unprivileged user
# (torvak-test, made when run as root), on a free port of 127.0.0.1; a new
# database for each suite. Then the load test and the benchmark over it.
#   tests/board/postgres_stage.sh BUILD_DIR DATA_DIR
set -euo pipefail
build=$(realpath "$1")
data=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
bin=/usr/lib/postgresql/15/bin

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  id -u torvak-test >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin torvak-test
  as_user=(runuser -u torvak-test --)
fi
dir=$(mktemp -d)
chmod 755 "$dir"
mkdir "$dir/cluster" "$dir/socket"
[ ${#as_user[@]} -eq 0 ] || chown torvak-test "$dir/cluster" "$dir/socket"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
pg_ctl() {
  "${as_user[@]}" "$bin/pg_ctl" -D "$dir/cluster" -l "$dir/socket/server.log" -w "$@"
}
stop() {
  pg_ctl stop -m fast >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
"${as_user[@]}" "$bin/initdb" -D "$dir/cluster" -U board --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
cat >>"$dir/cluster/postgresql.conf" <<CONF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir/socket'
max_connections = 300
fsync = on
CONF
pg_ctl start >/dev/null
restart="${as_user[*]} $bin/pg_ctl -D $dir/cluster -l $dir/socket/server.log -w restart -m fast >/dev/null"

common=(--server "$build/board/torvak-board" --sim "$build/torvak-sim"
  --record "$build/tests/board/record_game" --data "$data"
  --fixtures "$here/../fixtures/replays" --work "$build/tests/board/work")
for suite in ${TORVAK_BOARD_SUITES:-api faults abuse load bench}; do
  "${as_user[@]}" "$bin/createdb" -h 127.0.0.1 -p "$port" -U board "board_$suite"
  echo "board on PostgreSQL: $suite"
  python3 "$here/board_test.py" "$suite" "${common[@]}" --games "${TORVAK_BOARD_GAMES:-1000}" \
    --database "postgresql://board@127.0.0.1:$port/board_$suite" --pg-restart "$restart"
done
# The benchmark's reads and submissions on SQLite too, for comparison.
case " ${TORVAK_BOARD_SUITES:-bench} " in
  *" bench "*) python3 "$here/board_test.py" bench "${common[@]}" ;;
esac
