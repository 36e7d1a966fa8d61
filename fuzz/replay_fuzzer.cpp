// The replay reader on hostile files: any bytes are either read into a
// replay that keeps the reader's promises or refused with a message naming
// the file and the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input/input_error.h"
#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Replay replay;
  try {
    replay = parseReplay(text, "fuzz.replay");
  } catch (const InputError& error) {
    if (std::string(error.what()).rfind("fuzz.replay:", 0) != 0) std::abort();
    return 0;
  }
  // What the player relies on: rules and checksums in order, nothing beyond
  // the last recorded frame.
  int64_t last = 0;
  for (const KeyRule& rule : replay.rules) {
    if (rule.first <= last || rule.last < rule.first) std::abort();
    last = rule.last;
  }
  int32_t checked = -1;
  for (const ReplayCheck& check : replay.checks) {
    if (check.frame <= checked) std::abort();
    checked = check.frame;
  }
  if (last > replay.lastFrame || checked > replay.lastFrame) std::abort();
  if (replay.finished() && replay.outcome.frames != replay.lastFrame) std::abort();
  return 0;
}
