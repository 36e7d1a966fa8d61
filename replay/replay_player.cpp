/*
 * Replays a recording by answering keyboard reads from its rules and checking the game's progress
 * through the hooks. prepareKit must come before the game; after each presented frame nextFrame is
 * set anew, and it picks the rule for the next read. A run is stopped by asking the kit to close
 * the window, and difference() judges the run afterwards from what the hooks noted.
 */
#include "replay/replay_player.h"

#include <cstring>

#include "platform/kit_control.h"
#include "replay/battle_checksum.h"
#include "state/battle_state.h"

void ReplayPlayer::prepareKit() {
  kit::SetRandomSeed(replay.seed);
  // The lambda keeps a pointer to this player, so the source must be cleared before the player is
  // destroyed.
  kit::SetKeyboardSource([this](uint8_t keys[256]) { fillKeys(keys); });
}

RunHooks ReplayPlayer::hooks() { return watchRun(*this); }

// Frames are asked for in order and the rules are in order: one pass.
void ReplayPlayer::fillKeys(uint8_t keys[256]) {
  std::memset(keys, 0, 256);
  if (onEpitaph) return;
  while (nextRule < replay.rules.size() && replay.rules[nextRule].last < nextFrame) ++nextRule;
  // With rules 1-40 and 41-95, frame 41 skips the first, as 40 < 41, and presses the second's
  // keys. A frame between two rules leaves all keys up.
  if (nextRule == replay.rules.size() || replay.rules[nextRule].first > nextFrame) return;
  for (uint8_t code : replay.rules[nextRule].scanCodes) keys[code] = 1;
}

void ReplayPlayer::differ(const std::string& what) {
  if (firstDifference.empty()) firstDifference = what;
  kit::CloseWindow();
}

bool ReplayPlayer::closedInBattle() const {
  return replay.ending == ReplayEnding::Unfinished || replay.ending == ReplayEnding::ClosedInBattle;
}

void ReplayPlayer::started() {
  // A recording without battle frames must close here, since framePresented would come one frame
  // too late.
  if (closedInBattle() && replay.lastFrame == 0) kit::CloseWindow();
}

void ReplayPlayer::framePresented(int32_t frameNumber) {
  tally.framePresented(frameNumber);
  // Widened before adding, so the largest int32_t frame cannot overflow.
  nextFrame = int64_t{frameNumber} + 1;
  if (nextCheck < replay.checks.size() && replay.checks[nextCheck].frame == frameNumber) {
    if (battleChecksum(*battle) != replay.checks[nextCheck].checksum) {
      differ("frame " + std::to_string(frameNumber) +
             ": the game's state differs from the recording");
      return;
    }
    nextCheck += 1;
  }
  if (closedInBattle() && frameNumber >= replay.lastFrame) kit::CloseWindow();
}

void ReplayPlayer::loopEnded() {
  onEpitaph = true;
  tally.loopEnded();
  const int32_t lastFrame = tally.lastFrame;
  const int32_t recordedLast = replay.finished() ? replay.outcome.frames : replay.lastFrame;
  if (lastFrame < recordedLast && !tally.faded) {
    stoppedByViewer = true;  // only a window that someone closed ends a battle early
  } else if (lastFrame < recordedLast) {
    differ("frame " + std::to_string(lastFrame) +
           ": the battle ended here, the recording goes on to frame " +
           std::to_string(recordedLast));
  } else if (replay.ending == ReplayEnding::ClosedInEpitaph &&
             replay.closedAfterEpitaphFrame == 0) {
    // Closed before the first epitaph frame, so this cannot wait for epitaphFramePresented.
    kit::CloseWindow();
  }
}

void ReplayPlayer::epitaphFramePresented(int epitaphFrame) {
  tally.epitaphFramePresented(epitaphFrame);
  if (replay.ending == ReplayEnding::ClosedInEpitaph &&
      epitaphFrame >= replay.closedAfterEpitaphFrame) {
    kit::CloseWindow();
  }
}

void ReplayPlayer::epitaphEnded(bool waitedForKey) {
  tally.epitaphEnded(waitedForKey);
  // A viewer's close shows as a missing key, or as too few frames: 120 where the recording closed
  // after 200.
  const bool cutShort = replay.ending == ReplayEnding::EndedByKey
                            ? !waitedForKey
                            : tally.epitaphFrames < replay.closedAfterEpitaphFrame;
  if (tally.faded && replay.ending != ReplayEnding::ClosedInBattle && cutShort)
    stoppedByViewer = true;
}

std::string ReplayPlayer::difference(int exitCode) const {
  // Asked first, because the close in differ() can itself make loopEnded set stoppedByViewer.
  if (!firstDifference.empty()) return firstDifference;
  if (stoppedByViewer || !replay.finished()) return {};
  const ReplayOutcome& recorded = replay.outcome;
  const ReplayOutcome played = tally.outcome(exitCode);
  if (tally.ending() != replay.ending || played != recorded) {
    std::string ours = replayOutcomeLine(played), theirs = replayOutcomeLine(recorded);
    ours.pop_back();
    theirs.pop_back();
    return "frame " + std::to_string(tally.lastFrame) + ": the game ended with '" + ours +
           "', the recording with '" + theirs + "'";
  }
  return {};
}

std::string ReplayPlayer::summary() const {
  // nextCheck moves only past a check that matched, so it counts the matches.
  std::string text = std::to_string(nextCheck) + " checksums matched over " +
                     std::to_string(tally.lastFrame) + " frames";
  if (!replay.finished())
    return text + "; the recording is unfinished and was replayed to its last recorded frame";
  return text + ", " + std::to_string(tally.epitaphFrames) + " epitaph frames, " +
         std::to_string(tally.kills) + " kills, as recorded";
}
