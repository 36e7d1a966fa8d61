#!/usr/bin/env bash
# Plays a replay recorded by a real game in the runner, which must match every
# checksum and the outcome. Such a file fails here either because play
# changed (then play.unchanged fails too) or because what the checksum
# covers changed: then replays players have saved fail alike, so the replay
# format's version goes up and the fixtures are recorded again.
# Arguments: <torvak-sim> <data dir> <replay>.
set -euo pipefail
sim=$1 data=$2 replay=$3

status=0
said=$("$sim" --data "$data" --replay "$replay" 2>&1 >/dev/null) || status=$?
echo "$said"
[ "$status" -ne 0 ] || exit 0
echo "FAIL: $(basename "$replay") no longer replays (exit $status)."
if [ "$status" -eq 1 ]; then
  cat <<'HINT'
If play.unchanged passes, what the replay checksum covers has changed, and
every replay saved by players fails like this one. Raise kReplayFormatVersion
(replay/replay_file.h) so that old replays are refused with a clear message,
and record these fixtures again (tests/fixtures/replays/recorded/README.md).
HINT
else
  echo "If the replay format's version went up, record these fixtures again"
  echo "(tests/fixtures/replays/recorded/README.md)."
fi
exit 1
