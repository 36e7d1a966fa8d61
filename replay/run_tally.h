// What the recorder and the player both note of a run, and the one set of
// hooks through which the game tells either of them.
#pragma once

#include <cstdint>

#include "game/entry.h"
#include "replay/replay_file.h"

struct RunTally {
  int32_t lastFrame = 0;  // the battle's last frame presented
  bool faded = false;     // the fade ran out, so the epitaph followed
  uint32_t kills = 0;
  int epitaphFrames = 0;
  bool endedByKey = false;  // a key ended the epitaph

  void framePresented(int32_t frameNumber) { lastFrame = frameNumber; }
  void loopEnded();  // takes the fade and the kills from the battle
  void epitaphFramePresented(int epitaphFrame) { epitaphFrames = epitaphFrame; }
  void epitaphEnded(bool waitedForKey) { endedByKey = waitedForKey; }

  // How the game ended, and the frame its ending line names with it.
  ReplayEnding ending() const;
  int32_t endingFrame() const;
  ReplayOutcome outcome(int exitCode) const;
};

// Hooks that call the watcher's started, framePresented, loopEnded,
// epitaphFramePresented and epitaphEnded.
template <typename Watcher>
RunHooks watchRun(Watcher& watcher) {
  RunHooks hooks;
  hooks.beforeMusic = [&watcher](Giant&, int32_t&, int32_t&) { watcher.started(); };
  hooks.framePresented = [&watcher](int32_t frameNumber, int32_t, const Giant&) {
    watcher.framePresented(frameNumber);
  };
  hooks.loopEnded = [&watcher] { watcher.loopEnded(); };
  hooks.epitaphFramePresented = [&watcher](int epitaphFrame) {
    watcher.epitaphFramePresented(epitaphFrame);
  };
  hooks.epitaphEnded = [&watcher](bool waitedForKey) { watcher.epitaphEnded(waitedForKey); };
  return hooks;
}
