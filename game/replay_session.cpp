/*
 * Runs the game with a recorder or a replay player attached through its hooks, and turns the
 * result into an exit code. A replay file that cannot be opened or read gives 2 before the game
 * starts.
 */
#include "game/replay_session.h"

#include <cstdio>
#include <optional>

#include "game/entry.h"
#include "game/input_error.h"
#include "game/replay_file.h"
#include "game/replay_player.h"
#include "game/replay_recorder.h"
#include "platform/kit_control.h"

namespace {

void say(const std::string& message) { std::fprintf(stderr, "torvak: %s\n", message.c_str()); }

}  // namespace

int playAndRecord(const LaunchOptions& options) {
  const std::string& path = options.recordPath;
  std::optional<ReplayRecorder> recorder;
  try {
    recorder.emplace(path);
  } catch (const InputError& error) {
    say(error.what());
    return 2;
  }
  const int exitCode = runTorvak(recorder->hooks(), options);
  const std::string writeError = recorder->finish(exitCode);
  if (writeError.empty()) return exitCode;
  say(writeError);
  // The game's own failure code wins over the 1 for a failed write.
  return exitCode != 0 ? exitCode : 1;
}

int showReplay(const LaunchOptions& options) {
  const std::string& path = options.replayPath;
  std::optional<Replay> replay;
  try {
    replay = loadReplay(path);
  } catch (const InputError& error) {
    say(error.what());
    return 2;
  }
  ReplayPlayer player(*replay);
  player.prepareKit();
  const int exitCode = runTorvak(player.hooks(), options);
  // Comes before the exit code is tested, so it is also done when the game could not start.
  kit::SetKeyboardSource(nullptr);
  if (exitCode != 0) return exitCode;
  const std::string difference = player.difference(exitCode);
  if (!difference.empty()) {
    say(path + ": " + difference);
    return 1;
  }
  // An unfinished replay that matched gets a message, but still exits with 0.
  if (!replay->finished()) say(path + ": " + player.summary());
  return exitCode;
}
