// The replay file: a recorded game as text, read back and written line by
// line. Its lines, in order:
//
//   torvak-replay 1                       the format and its version
//   seed 2718281828                       the seed the kit drew
//   1-40 Z                                keys held in the keyboard reads before
//   41-95 Z,X                             those frames, as in a key script, one
//   check 60 0f1e2d3c4b5a6978             rule per run of equal keys; after frames
//   ...                                   60, 120, ... and the battle's last
//                                         frame, the state's checksum
//   closed after frame 4711               how the game ended: that, or
//                                         "closed at epitaph frame E" or
//                                         "ended by key"
//   outcome frames 4711 epitaph 0 kills 321 exit 0
//
// A file that ends before its ending line is unfinished (the game was killed):
// it holds the frames up to its last checksum or key rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/key_script.h"

struct ReplayCheck {
  int32_t frame = 0;
  uint64_t checksum = 0;
};

enum class ReplayEnding {
  Unfinished,       // the file stops before its ending
  ClosedInBattle,   // the window closed after the battle's last frame
  ClosedInEpitaph,  // the window closed after an epitaph frame (0: before the first)
  EndedByKey,       // the epitaph ran to its end and a key ended the game
};

struct ReplayOutcome {
  int32_t frames = 0;         // the last frameNumber of the battle
  int32_t epitaphFrames = 0;  // epitaph frames presented
  uint32_t kills = 0;
  int exitStatus = 0;  // 0..255, as the shell sees it

  bool operator==(const ReplayOutcome&) const = default;
};

struct Replay {
  uint32_t seed = 0;
  std::vector<KeyRule> rules;       // in frame order, none overlapping
  std::vector<ReplayCheck> checks;  // in frame order
  ReplayEnding ending = ReplayEnding::Unfinished;
  int32_t closedAfterEpitaphFrame = 0;  // for ClosedInEpitaph
  ReplayOutcome outcome;                // unless unfinished
  int32_t lastFrame = 0;                // the last frame of the battle the file holds keys for

  bool finished() const { return ending != ReplayEnding::Unfinished; }
};

constexpr int32_t kReplayCheckInterval = 60;

// Throws InputError naming the file and the line.
Replay parseReplay(const std::string& text, const std::string& fileName);
Replay loadReplay(const std::string& path);

// The lines as the recorder writes them, each with its newline.
std::string replayHeaderLine();
std::string replaySeedLine(uint32_t seed);
std::string replayRuleLine(int32_t first, int32_t last, const std::vector<uint8_t>& scanCodes);
std::string replayCheckLine(const ReplayCheck& check);
std::string replayEndingLine(ReplayEnding ending, int32_t frame);  // frame: the closing one
std::string replayOutcomeLine(const ReplayOutcome& outcome);
