// The program's entry point and its frame loop.
#pragma once

#include <cstdint>
#include <functional>

#include "program/command_line.h"

struct Giant;

// Ways for the headless runner to watch and prepare a run; the game leaves
// them all empty.
struct RunHooks {
  // The runner may leave the spawn schedule out of the frame.
  bool spawnScheduleOn = true;
  // After the giant is built and before the music starts.
  std::function<void(Giant&, int32_t& frameNumber, int32_t& skyPhase)> beforeMusic;
  // After each frame of the frame loop has been presented.
  std::function<void(int32_t frameNumber, int32_t skyPhase, const Giant&)> framePresented;
  // Once the frame loop has ended, before the epitaph screen.
  std::function<void()> loopEnded;
  // After each epitaph frame has been presented.
  std::function<void(int epitaphFrame)> epitaphFramePresented;
  // Once the epitaph screen has returned: true when it waited for a key.
  std::function<void(bool waitedForKey)> epitaphEnded;
};

// Runs the whole game; returns the exit code: -1 when the kit cannot start.
int runTorvak(const RunHooks& hooks = {}, const LaunchOptions& options = {});
