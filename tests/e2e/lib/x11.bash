# Shared by the end-to-end scripts that run on a virtual X display.

fail() {
  echo "FAIL: $*"
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
await() {
  local tries=$1
  shift
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Starts openbox, which closes windows the way a user's window manager does.
start_window_manager() {
  openbox >/dev/null 2>&1 &
  await 50 wmctrl -m || fail "openbox did not start"
}
