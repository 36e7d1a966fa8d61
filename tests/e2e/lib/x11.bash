# Shared by the end-to-end scripts that run on a virtual X display.

fail() {
  echo "FAIL: $*"
  exit 1
}

# Stops the script unless every command named is installed.
need_tools() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || fail "missing $tool (tools/install-deps --test)"
  done
}

# Runs a command on a new virtual X display of the given size, e.g. 1600x900.
# Xvfb normally resets whenever its last client leaves and turns away whoever
# connects meanwhile; a game started while a probe (xwd, wmctrl) comes and
# goes then finds no display at all. -noreset keeps the server as it is.
# Further arguments of the server may come before the command, up to "--".
on_virtual_display() {
  local size=$1 extra=()
  shift
  if [[ " $* " == *" -- "* ]]; then
    while [ "$1" != -- ]; do
      extra+=("$1")
      shift
    done
    shift
  fi
  xvfb-run -a -s "-screen 0 ${size}x24 -noreset ${extra[*]}" "$@"
}

# Makes the script's own folder, in work, removed however the script ends.
make_work_dir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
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

# Starts openbox, which closes windows the way a user's window manager does,
# and leaves its process id in window_manager. A busy machine can be slow to
# start it, and one that stops early is started again; if it never comes up,
# its own messages tell why.
start_window_manager() {
  local log tries=300 starts=0
  log=$(mktemp)
  window_manager=
  until wmctrl -m >/dev/null 2>&1; do
    if [ -z "$window_manager" ] || ! kill -0 "$window_manager" 2>/dev/null; then
      [ "$starts" -lt 3 ] || break
      starts=$((starts + 1))
      openbox >>"$log" 2>&1 &
      window_manager=$!
    fi
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || break
    sleep 0.1
  done
  if ! wmctrl -m >/dev/null 2>&1; then
    echo "openbox on display $DISPLAY, started $starts times, said:"
    cat "$log"
    rm -f "$log"
    fail "openbox did not start"
  fi
  rm -f "$log"
}

# The colour of the pixel at ($2, $3) of an xwd screenshot $1 of a 24-bit
# display, as "r,g,b".
xwd_pixel() {
  local file=$1 x=$2 y=$3 header
  header=($(od -An -tu4 --endian=big -N 100 "$file"))
  # header size, ..., byte order [7], ..., bytes per line [12], ..., colours [19]
  local offset=$((header[0] + header[19] * 12 + y * header[12] + x * 4))
  local bytes
  bytes=($(od -An -tu1 -j "$offset" -N 4 "$file"))
  if [ "${header[7]}" -eq 0 ]; then  # least significant byte first: b, g, r
    echo "${bytes[2]},${bytes[1]},${bytes[0]}"
  else
    echo "${bytes[1]},${bytes[2]},${bytes[3]}"
  fi
}
