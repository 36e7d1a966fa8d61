// Records the game being played into a replay file, as it goes: the keys the
// game saw in each frame, a checksum every 60 frames, and at the end how the
// game ended. A write that fails stops the recording, never the game.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/entry.h"
#include "replay/run_tally.h"

struct ReplayRecorder {
  // Creates the file and writes its first line; throws InputError when that
  // cannot be done, so the game does not start.
  explicit ReplayRecorder(const std::string& path);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // Hooks that record the run.
  RunHooks hooks();

  // After the game: writes how it ended. Returns what went wrong with writing
  // (empty when the whole replay was written).
  std::string finish(int exitCode);

  // The hooks' work.
  void started();
  void framePresented(int32_t frameNumber);
  void loopEnded();
  void epitaphFramePresented(int epitaphFrame) { tally.epitaphFramePresented(epitaphFrame); }
  void epitaphEnded(bool waitedForKey) { tally.epitaphEnded(waitedForKey); }

 private:
  void closeRun();
  void write(const std::string& line) { pending += line; }
  void flush();

  std::string path;
  std::FILE* file = nullptr;
  std::string pending;  // whole lines not yet written
  std::string writeError;
  int32_t failedAfterFrame = -1;
  std::chrono::steady_clock::time_point lastFlush;

  bool gameStarted = false;
  RunTally tally;
  // The run of equal key states still going on.
  std::vector<uint8_t> runKeys;
  int32_t runFirst = 0;
  int32_t runLast = 0;
};
