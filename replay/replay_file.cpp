/*
 * Reads and writes the line format of a recorded game: a header, the seed, key rules mixed with
 * checksums, the ending and the outcome. parseReplay cuts the text into lines and feeds them to
 * Parser, whose part decides which lines may come next and moves forward only. Faults found here
 * are thrown as InputError with file and line, so a Replay is returned only when the whole text
 * holds together. The replay...Line functions write one line each, newline included, and must stay
 * in step with what Parser accepts.
 */
#include "replay/replay_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <sstream>

#include "input/input_error.h"
#include "input/input_file.h"
#include "platform/kit.h"

namespace {

constexpr const char* kHeader = "torvak-replay 1";
// Frames are read as 64-bit numbers and kept as int32_t; this limit makes those casts lossless.
constexpr int64_t kMaxFrame = std::numeric_limits<int32_t>::max();

// Keeps a reference to the file name, so the string must outlive the reader. The line number is
// advanced by parseReplay.
struct Reader {
  const std::string& file;
  int line = 0;

  [[noreturn]] void fail(const std::string& why) const {
    throw InputError(file + ":" + std::to_string(line) + ": " + why);
  }

  int64_t number(const std::string& text, int64_t max) const {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
      fail("'" + text + "' is not a number");
    }
    // The length is tested first so that std::stoll never meets a number too long for it, which
    // would throw its own exception instead of InputError. Thirteen digits are out of range even
    // when they are mostly leading zeros.
    if (text.size() > 12 || std::stoll(text) > max) {
      fail("'" + text + "' is out of range 0.." + std::to_string(max));
    }
    return std::stoll(text);
  }
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

bool startsWithDigit(const std::string& line) {
  return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

// Where the reader is in the file.
enum class Part { Seed, Battle, Outcome, Done };

struct Parser {
  Reader in;
  Replay replay;
  Part part = Part::Seed;
  int64_t lastRuleFrame = 0;
  bool battleOver = false;  // a checksum not on the 60-frame grid closes the battle

  int64_t lastCheckFrame() const { return replay.checks.empty() ? 0 : replay.checks.back().frame; }

  // Rules must run forward without overlap, and none may reach back to a frame already checked.
  // After a checksum for frame 60 and a rule for 61-70, the next rule starts at 71 or later. With
  // nothing recorded yet the bound is 0, so the first rule starts at frame 1 at the earliest.
  void rule(const std::string& line) {
    KeyRule rule = parseKeyRule(line, in.file, in.line);
    if (battleOver) in.fail("a key rule after the battle's last frame");
    if (rule.last > kMaxFrame) in.fail("frame " + std::to_string(rule.last) + " is out of range");
    const int64_t recorded = std::max(lastRuleFrame, lastCheckFrame());
    if (rule.first <= recorded) {
      in.fail("the rule starts at frame " + std::to_string(rule.first) + ", not after frame " +
              std::to_string(recorded) + " recorded before it");
    }
    lastRuleFrame = rule.last;
    replay.rules.push_back(std::move(rule));
  }

  void check(const std::vector<std::string>& w) {
    if (w.size() != 3) in.fail("expected 'check FRAME CHECKSUM'");
    if (battleOver) in.fail("a checksum after the battle's last frame");
    const int64_t frame = in.number(w[1], kMaxFrame);
    if (w[2].size() != 16 ||
        w[2].find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      in.fail("'" + w[2] + "' is not a checksum (16 hexadecimal digits)");
    }
    const int64_t previous = lastCheckFrame();
    const int64_t due = previous + kReplayCheckInterval;
    const bool first = replay.checks.empty();
    // Three cases pass: the next frame on the grid, an earlier one that closes the battle, and
    // frame 0 as the very first checksum. With an interval of 60, after frame 120 a checksum for
    // 180 continues the battle, one for 150 ends it, and 120 or 181 is refused.
    if (frame != due && !(frame > previous && frame < due) && !(first && frame == 0)) {
      in.fail("a checksum for frame " + std::to_string(frame) + " where frame " +
              std::to_string(due) + " or an earlier last frame was due");
    }
    // A rule may end on the checked frame but not run past it, so keys held over a checksum need
    // two rules: 50-60, then the checksum for 60, then 61-70.
    if (frame < lastRuleFrame) {
      in.fail("a checksum for frame " + std::to_string(frame) + " after keys of frame " +
              std::to_string(lastRuleFrame));
    }
    battleOver = frame != due;
    // Sixteen hexadecimal digits fill 64 bits at most, so std::stoull cannot overflow.
    replay.checks.push_back({static_cast<int32_t>(frame), std::stoull(w[2], nullptr, 16)});
  }

  // Accepts the ending only when a checksum covers the last key rule. The text is compared with
  // its words joined by single spaces, so the spacing in the file does not matter; the word count
  // makes sure that the number is there and nothing follows it.
  void ending(const std::vector<std::string>& w) {
    if (replay.checks.empty()) in.fail("the game's ending comes before any checksum");
    if (lastRuleFrame > lastCheckFrame()) in.fail("the game's ending comes after keys unchecked");
    const std::string text = joined(w);
    if (w.size() == 4 && text.rfind("closed after frame ", 0) == 0) {
      if (in.number(w[3], kMaxFrame) != lastCheckFrame()) {
        in.fail("the battle closed after frame " + w[3] + ", but its last checksum is for frame " +
                std::to_string(lastCheckFrame()));
      }
      replay.ending = ReplayEnding::ClosedInBattle;
    } else if (w.size() == 5 && text.rfind("closed at epitaph frame ", 0) == 0) {
      replay.ending = ReplayEnding::ClosedInEpitaph;
      replay.closedAfterEpitaphFrame = static_cast<int32_t>(in.number(w[4], kMaxFrame));
    } else if (text == "ended by key") {
      replay.ending = ReplayEnding::EndedByKey;
    } else {
      in.fail("expected 'closed after frame N', 'closed at epitaph frame E' or 'ended by key'");
    }
    part = Part::Outcome;
  }

  // Checks the totals against what was read before: the frames must equal the last checksum's
  // frame, and the epitaph frames must suit the ending.
  void outcome(const std::vector<std::string>& w) {
    if (w.size() != 9 || w[0] != "outcome" || w[1] != "frames" || w[3] != "epitaph" ||
        w[5] != "kills" || w[7] != "exit") {
      in.fail("expected 'outcome frames F epitaph E kills K exit S'");
    }
    ReplayOutcome& out = replay.outcome;
    out.frames = static_cast<int32_t>(in.number(w[2], kMaxFrame));
    out.epitaphFrames = static_cast<int32_t>(in.number(w[4], kMaxFrame));
    out.kills = static_cast<uint32_t>(in.number(w[6], std::numeric_limits<uint32_t>::max()));
    out.exitStatus = static_cast<int>(in.number(w[8], 255));
    if (out.frames != lastCheckFrame()) {
      in.fail("the outcome gives " + w[2] + " frames, the last checksum frame " +
              std::to_string(lastCheckFrame()));
    }
    // Closed in battle means no epitaph frames, closed in the epitaph means exactly the frame its
    // ending line gave, and ended by key means at least one.
    const bool epitaphFits = replay.ending == ReplayEnding::ClosedInBattle ? out.epitaphFrames == 0
                             : replay.ending == ReplayEnding::ClosedInEpitaph
                                 ? out.epitaphFrames == replay.closedAfterEpitaphFrame
                                 : out.epitaphFrames > 0;
    if (!epitaphFits) in.fail("the outcome's epitaph frames do not fit the game's ending");
    part = Part::Done;
  }

  static std::string joined(const std::vector<std::string>& w) {
    std::string text;
    for (const std::string& word : w) {
      if (!text.empty()) text.push_back(' ');
      text.append(word);
    }
    return text;
  }

  void line(const std::string& text) {
    const std::vector<std::string> w = words(text);
    if (w.empty()) in.fail("a line of blanks this game does not write");
    switch (part) {
      case Part::Seed:
        if (w.size() != 2 || w[0] != "seed") in.fail("expected 'seed N'");
        replay.seed = static_cast<uint32_t>(in.number(w[1], std::numeric_limits<uint32_t>::max()));
        part = Part::Battle;
        return;
      case Part::Battle:
        // A rule is passed on as the whole line, since parseKeyRule does its own splitting; the
        // other lines go as words.
        if (startsWithDigit(text)) {
          rule(text);
        } else if (w[0] == "check") {
          check(w);
        } else if (w[0] == "closed" || w[0] == "ended") {
          ending(w);
        } else {
          in.fail("expected a key rule, a checksum or the game's ending");
        }
        return;
      case Part::Outcome:
        outcome(w);
        return;
      case Part::Done:
        in.fail("nothing may follow the outcome");
    }
  }
};

}  // namespace

Replay parseReplay(const std::string& text, const std::string& fileName) {
  Parser parser{Reader{fileName}, Replay{}};
  Reader& in = parser.in;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    in.line += 1;
    std::string raw = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Dropping the carriage return lets a file with Windows line ends match the header, which is
    // compared in full.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (in.line == 1 && raw != kHeader) {
      if (raw.rfind("torvak-replay ", 0) == 0) {
        in.fail("format '" + raw.substr(0, 40) + "' is not one this game reads ('" + kHeader +
                "')");
      }
      in.fail("not a Torvak replay (the first line is not '" + std::string(kHeader) + "')");
    }
    // A last line without its newline is refused because a shortened number can still look valid:
    // "exit 12" cut to "exit 1" would be read as another status.
    if (end == std::string::npos) in.fail("the line is cut off: the file ends inside it");
    at = end + 1;
    if (in.line == 1) continue;
    const std::string line = keyScriptLine(raw);
    if (!line.empty()) parser.line(line);
  }
  // Empty text never enters the loop, so the line is set to 1 for the message.
  if (in.line == 0) {
    in.line = 1;
    in.fail("empty, not a Torvak replay");
  }
  // Stopping in Part::Battle is no error: a recording without an ending is still returned.
  if (parser.part == Part::Seed) in.fail("the replay ends before its seed");
  if (parser.part == Part::Outcome) in.fail("the replay ends before its outcome");
  Replay& replay = parser.replay;
  // In a recording without an ending, rules may go on after the last checksum, hence the larger of
  // the two.
  replay.lastFrame = static_cast<int32_t>(std::max(parser.lastRuleFrame, parser.lastCheckFrame()));
  return replay;
}

Replay loadReplay(const std::string& path) {
  return parseReplay(readInputFile(path, "replay"), path);
}

std::string replayHeaderLine() { return std::string(kHeader) + "\n"; }

std::string replaySeedLine(uint32_t seed) { return "seed " + std::to_string(seed) + "\n"; }

// Frames 5 to 8 with kKeyZ and kKeyC give "5-8 Z,C"; a single frame is written without the dash.
// The letter lookup needs the four codes from kKeyZ to kKeyV to be consecutive, in the order Z, X,
// C, V.
std::string replayRuleLine(int32_t first, int32_t last, const std::vector<uint8_t>& scanCodes) {
  std::string line = std::to_string(first);
  if (last != first) {
    line.push_back('-');
    line.append(std::to_string(last));
  }
  for (size_t i = 0; i < scanCodes.size(); ++i) {
    const uint8_t code = scanCodes[i];
    line.push_back(i == 0 ? ' ' : ',');
    if (code >= kKeyZ && code <= kKeyV) {
      line.push_back("ZXCV"[code - kKeyZ]);
    } else {
      line.append(std::to_string(code));
    }
  }
  line.push_back('\n');
  return line;
}

std::string replayCheckLine(const ReplayCheck& check) {
  // Sixteen digits and the terminating zero. The padding matters, as the parser takes exactly
  // sixteen: 255 is written as 00000000000000ff.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, check.checksum);
  return "check " + std::to_string(check.frame) + " " + hex + "\n";
}

// The frame is the battle's or the epitaph's, depending on the ending, and is ignored for
// EndedByKey. Unfinished gives an empty string, so no ending line is written.
std::string replayEndingLine(ReplayEnding ending, int32_t frame) {
  switch (ending) {
    case ReplayEnding::ClosedInBattle:
      return "closed after frame " + std::to_string(frame) + "\n";
    case ReplayEnding::ClosedInEpitaph:
      return "closed at epitaph frame " + std::to_string(frame) + "\n";
    case ReplayEnding::EndedByKey:
      return "ended by key\n";
    case ReplayEnding::Unfinished:
      break;
  }
  return {};
}

// The words and their order are those Parser::outcome tests one by one; it refuses an exit status
// above 255.
std::string replayOutcomeLine(const ReplayOutcome& outcome) {
  return "outcome frames " + std::to_string(outcome.frames) + " epitaph " +
         std::to_string(outcome.epitaphFrames) + " kills " + std::to_string(outcome.kills) +
         " exit " + std::to_string(outcome.exitStatus) + "\n";
}
