/*
 * Takes the fade and kills from the battle and derives the ending from them; loopEnded must run
 * before ending(), since faded stays false until then.
 */
#include "replay/run_tally.h"

#include "state/battle_state.h"

void RunTally::loopEnded() {
  faded = battle->fadeCounter == 0;
  kills = battle->killCount;
}

ReplayEnding RunTally::ending() const {
  if (!faded) return ReplayEnding::ClosedInBattle;
  return endedByKey ? ReplayEnding::EndedByKey : ReplayEnding::ClosedInEpitaph;
}

int32_t RunTally::endingFrame() const {
  switch (ending()) {
    case ReplayEnding::ClosedInBattle:
      return lastFrame;
    case ReplayEnding::ClosedInEpitaph:
      return epitaphFrames;
    default:
      return 0;
  }
}

ReplayOutcome RunTally::outcome(int exitCode) const {
  // Keeps the low byte, so -1 becomes 255.
  return {lastFrame, epitaphFrames, kills, exitCode & 0xFF};
}
