/*
 * Decides whether a replay is accepted by playing it again and comparing what happens with what it
 * records. parseAndCheck does the cheap part, reading the text and refusing on length or ending;
 * precheckReplay stops there, while verifyReplayHere goes on to run the game without a window.
 * During play VerifyingRun receives the game's events, passes them to the tally and the player,
 * and keeps the first mismatch. The figures of an accepted verdict come from the tally of this
 * run. Playing changes the kit's settings and the working directory, which belong to the whole
 * process, so two verifications must not overlap in one process.
 */
#include "board/verify.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "game/entry.h"
#include "input/input_error.h"
#include "platform/kit_control.h"
#include "replay/battle_checksum.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "replay/run_tally.h"
#include "state/battle_state.h"

namespace {

// The parser names the file and the line ("NAME:LINE: why"); a person sent
// no file, so the sentence says "line N: why".
constexpr const char* kReplayName = "replay";

std::string lineSentence(const std::string& parserMessage) {
  const std::string prefix = std::string(kReplayName) + ":";
  if (parserMessage.rfind(prefix, 0) != 0) return parserMessage;
  const std::string rest = parserMessage.substr(prefix.size());
  const size_t colon = rest.find(": ");
  if (colon == std::string::npos) return rest;
  return "line " + rest.substr(0, colon) + ": " + rest.substr(colon + 2);
}

// replay is set only when every check has passed; otherwise precheck holds the status and the
// reason.
struct Parsed {
  std::optional<Replay> replay;
  Precheck precheck;
};

// Reads the replay once: nothing is played, and a claim of any length costs
// no more than reading its text.
Parsed parseAndCheck(std::string_view text) {
  Parsed out;
  Precheck& check = out.precheck;
  // Returns a copy of out with replay still empty, and with the seed and frames if they were
  // already read.
  const auto refuse = [&](std::string reason) {
    check.status = 422;
    check.reason = reasonText(reason);
    return out;
  };
  // Tested before parsing, so an overlong text is neither copied nor parsed.
  if (text.size() > kMaxReplayBytes) {
    return refuse("the replay is longer than " + std::to_string(kMaxReplayBytes) + " bytes");
  }
  Replay replay;
  try {
    replay = parseReplay(std::string(text), kReplayName);
  } catch (const InputError& error) {
    return refuse("not a replay this board takes: " + lineSentence(error.what()));
  }
  // Filled in before the checks below, so that a refusal for length or ending still carries the
  // seed and frame count.
  check.seed = replay.seed;
  check.frames = replay.lastFrame;
  if (replay.lastFrame > kMaxReplayFrames) {
    return refuse("the game runs to frame " + std::to_string(replay.lastFrame) +
                  ", over the board's " + std::to_string(kMaxReplayFrames) + " (ten hours)");
  }
  // Only the two endings that reach the epitaph go on; the others are refused without playing
  // anything.
  switch (replay.ending) {
    case ReplayEnding::Unfinished:
      return refuse("the replay is unfinished (it stops at frame " +
                    std::to_string(replay.lastFrame) + "): the game did not reach its epitaph");
    case ReplayEnding::ClosedInBattle:
      return refuse("the window was closed in the battle, after frame " +
                    std::to_string(replay.lastFrame) + ": the game did not reach its epitaph");
    case ReplayEnding::ClosedInEpitaph:
    case ReplayEnding::EndedByKey:
      break;
  }
  out.replay = std::move(replay);
  return out;
}

// Watches the replayed run beside the player: the figures, and the first
// checksum that differs, in the board's words.
struct VerifyingRun {
  // Keeps references only, so the replay and the player must outlive this object.
  VerifyingRun(const Replay& replay, ReplayPlayer& player) : replay(replay), player(player) {}

  const Replay& replay;
  ReplayPlayer& player;
  RunTally tally;
  size_t nextCheck = 0;
  std::string refusal;

  // The first reason is kept: frames may still arrive after the close is asked for, and a later
  // mismatch must not replace the original cause.
  void refuse(const std::string& why) {
    if (refusal.empty()) refusal = why;
    kit::CloseWindow();
  }
  void started() { player.started(); }
  void framePresented(int32_t frameNumber) {
    tally.framePresented(frameNumber);
    const std::vector<ReplayCheck>& checks = replay.checks;
    // Checks are taken in list order, one index at a time, so the list has to follow the order of
    // the frames. Most frames need only this comparison, and the checksum is computed just for
    // those that have a check.
    if (nextCheck < checks.size() && checks[nextCheck].frame == frameNumber) {
      if (battleChecksum(*battle) != checks[nextCheck].checksum) {
        refuse("the checksum differs at frame " + std::to_string(frameNumber));
      }
      nextCheck += 1;
    }
    // A battle that goes on past the replay's last checksum is not the one
    // recorded: it stops here rather than run on without keys.
    if (frameNumber > replay.lastFrame) {
      refuse("the battle goes on past frame " + std::to_string(replay.lastFrame) +
             ", where the replay ends it");
    }
    player.framePresented(frameNumber);
  }
  void loopEnded() {
    tally.loopEnded();
    player.loopEnded();
  }
  void epitaphFramePresented(int epitaphFrame) {
    tally.epitaphFramePresented(epitaphFrame);
    player.epitaphFramePresented(epitaphFrame);
  }
  void epitaphEnded(bool waitedForKey) {
    tally.epitaphEnded(waitedForKey);
    player.epitaphEnded(waitedForKey);
  }
};

// Enters the data folder for the run and goes back after.
struct DataFolder {
  std::filesystem::path previous;
  bool entered = false;

  // Leaves entered false when the current folder is unknown, dir is empty or has no "src" folder,
  // or the change fails. The error codes keep these cases from throwing, so the caller must test
  // entered.
  explicit DataFolder(const std::string& dir) {
    std::error_code error;
    previous = std::filesystem::current_path(error);
    if (error) return;
    if (dir.empty() || !std::filesystem::is_directory(std::filesystem::path(dir) / "src", error)) {
      return;
    }
    std::filesystem::current_path(dir, error);
    entered = !error;
  }
  // Goes back only if the constructor moved. The error code form is used because an exception
  // leaving a destructor would end the program.
  ~DataFolder() {
    std::error_code error;
    if (entered) std::filesystem::current_path(previous, error);
  }
  // A copy would go back to the previous folder a second time, at a moment of its own.
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
};

}  // namespace

// Makes any bytes into valid UTF-8 without control characters, at most kMaxReasonBytes long. It
// takes one character at a time: a good one is copied, a control character becomes a space, and a
// byte that starts no valid sequence becomes U+FFFD.
std::string reasonText(std::string_view text) {
  std::string out;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = byte(i);
    // The length of a well-formed sequence starting here, 0 if none.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                                : lead >= 0xE0 && lead <= 0xEF   ? 3
                                : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                                 : 0;
    // Has to come before the loop, which would otherwise read past the end of a sequence that is
    // cut off.
    if (length > 1 && i + length > text.size()) length = 0;
    for (size_t k = 1; k < length; ++k) {
      // Setting length to 0 also ends the loop, since k is then no longer below it.
      if ((byte(i + k) & 0xC0) != 0x80) length = 0;
    }
    if (length >= 3) {  // no overlong form, no surrogate, nothing past U+10FFFF
      const unsigned char second = byte(i + 1);
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
          (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        length = 0;
      }
    }
    std::string_view piece = length == 0 ? "\xEF\xBF\xBD" : text.substr(i, length);
    if (length == 1 && (lead < 0x20 || lead == 0x7F)) piece = " ";
    if (length == 2 && lead == 0xC2 && byte(i + 1) < 0xA0) piece = " ";  // C1 controls
    // Three bytes are held back for the dots, so the result stays within the limit. Pieces are
    // added whole or not at all, which keeps the cut from splitting a character.
    if (out.size() + piece.size() > kMaxReasonBytes - 3) {
      out += "...";
      break;
    }
    out += piece;
    // A bad sequence uses up just one byte, so good text after it survives: FF 41 gives U+FFFD and
    // then "A".
    i += length == 0 ? 1 : length;
  }
  return out;
}

Precheck precheckReplay(std::string_view text) { return parseAndCheck(text).precheck; }

// Ends in one of three ways: accepted with figures, rejected with a reason, or serverFault when
// the trouble lies with the folder or the game's start and says nothing about the replay.
Verdict verifyReplayHere(std::string_view text, const std::string& dataDir) {
  Verdict verdict;
  Parsed parsed = parseAndCheck(text);
  verdict.seed = parsed.precheck.seed;
  if (!parsed.replay) {
    verdict.reason = parsed.precheck.reason;
    return verdict;
  }
  // Lives until the function returns, so the game runs inside the data folder and every return
  // below goes back from it.
  const DataFolder folder(dataDir);
  if (!folder.entered) {
    verdict.serverFault = true;
    verdict.reason = "the server cannot read the game's data folder '" + dataDir + "'";
    return verdict;
  }

  // The player and the run both refer to this replay, so parsed must last until the game has
  // ended.
  const Replay& replay = *parsed.replay;
  ReplayPlayer player(replay);
  VerifyingRun run(replay, player);
  kit::UseHeadless(true);
  kit::UseStateOnly(true);
  player.prepareKit();
  const int exitCode = runTorvak(watchRun(run));
  // Cleared while player still exists, so that the kit keeps no keyboard source from this run.
  kit::SetKeyboardSource(nullptr);
  kit::UseStateOnly(false);

  if (exitCode != 0) {
    verdict.serverFault = true;
    verdict.reason = "the server could not start the game to verify the replay";
    return verdict;
  }
  // The player's own comparison of the outcome line is left aside: the
  // figures are this run's, whatever that line claims.
  std::string difference = run.refusal;
  // Looked at only without an earlier refusal: a refusal closes the window, and the different last
  // frame would then be its result and not the cause.
  if (difference.empty() && run.tally.lastFrame != replay.lastFrame) {
    difference = "the battle ended at frame " + std::to_string(run.tally.lastFrame) +
                 ", the replay at frame " + std::to_string(replay.lastFrame);
  }
  // Stopping at the right frame is not enough; the tally must also have seen the battle fade out.
  if (difference.empty() && !run.tally.faded) {
    difference = "the giant had not fallen at frame " + std::to_string(run.tally.lastFrame) +
                 ": the game did not reach its epitaph";
  }
  if (!difference.empty()) {
    verdict.reason = reasonText(difference);
    return verdict;
  }
  verdict.accepted = true;
  verdict.frames = run.tally.lastFrame;
  // Integer division counts whole days only: a run ending one frame short of 2 * kDayFrames gives
  // 1.
  verdict.days = run.tally.lastFrame / kDayFrames;
  verdict.kills = run.tally.kills;
  return verdict;
}
