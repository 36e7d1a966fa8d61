/*
 * Runs the game once with a recorder or a player attached and turns the result into an exit
 * status. Both functions resolve the file name against the start folder and open the file before
 * runTorvak, so an InputError ends them before the game runs. Afterwards the recorder is asked for
 * write errors, the player for differences.
 */
#include "replay/replay_session.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "game/entry.h"
#include "input/input_error.h"
#include "platform/kit_control.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "replay/replay_recorder.h"

namespace {

void say(const std::string& message) { std::fprintf(stderr, "torvak: %s\n", message.c_str()); }

// The launchers start the game in its data folder; a relative file name the
// player gave means one in the folder they started it from.
std::string fromStartDir(const std::string& path) {
  const char* startDir = std::getenv("TORVAK_START_DIR");
  // With start folder /games, a.txt becomes /games/a.txt, while /a.txt stays as it is.
  if (path.empty() || path[0] == '/' || !startDir || !*startDir) return path;
  return std::string(startDir) + "/" + path;
}

}  // namespace

int playAndRecord(const LaunchOptions& options) {
  const std::string path = fromStartDir(options.recordPath);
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
  // A failed recording turns only a 0 into 1; the game's own failure status wins.
  return exitCode != 0 ? exitCode : 1;
}

int showReplay(const LaunchOptions& options) {
  const std::string path = fromStartDir(options.replayPath);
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
  // Cleared before any return below, since the source points to the local player.
  kit::SetKeyboardSource(nullptr);
  if (exitCode != 0) return exitCode;
  const std::string difference = player.difference(exitCode);
  if (!difference.empty()) {
    say(path + ": " + difference);
    return 1;
  }
  if (!replay->finished()) say(path + ": " + player.summary());
  return exitCode;
}
