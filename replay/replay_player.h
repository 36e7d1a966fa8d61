// Plays a replay back: seeds the kit and feeds it the recorded keys, ends the
// game where the recording ended (an unfinished one after its last recorded
// frame), and compares every checksum and the outcome with the recording. At
// the first difference the window counts as closed, so the game stops there.
#pragma once

#include <cstdint>
#include <string>

#include "game/entry.h"
#include "replay/replay_file.h"
#include "replay/run_tally.h"

struct ReplayPlayer {
  explicit ReplayPlayer(const Replay& replay) : replay(replay) {}

  // Before the game: the recorded seed and keys. The keyboard source stays
  // set until the caller clears it.
  void prepareKit();
  // Hooks that play the replay.
  RunHooks hooks();

  // After the game: the first difference from the recording ("frame N: ..."),
  // empty when there was none. A window closed by the viewer before the
  // recording's end is no difference.
  std::string difference(int exitCode) const;
  // After a game without difference: what was replayed, in a sentence.
  std::string summary() const;

  // The hooks' work.
  void started();
  void framePresented(int32_t frameNumber);
  void loopEnded();
  void epitaphFramePresented(int epitaphFrame);
  void epitaphEnded(bool waitedForKey);

 private:
  // The recording ends in the battle: closed there, or unfinished.
  bool closedInBattle() const;
  void fillKeys(uint8_t keys[256]);
  void differ(const std::string& what);

  const Replay& replay;
  size_t nextRule = 0;
  size_t nextCheck = 0;
  int64_t nextFrame = 1;  // the frame that the next keyboard read precedes
  bool onEpitaph = false;
  std::string firstDifference;
  bool stoppedByViewer = false;

  RunTally tally;
};
