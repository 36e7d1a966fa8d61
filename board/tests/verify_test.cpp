// The verification itself, in this process and in the child: real recorded
// games accepted with the runner's own figures, a changed key refused at its
// frame, a forged outcome line of no effect, and the cheap checks' refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "board/tests/verify_support.h"
#include "board/verify.h"
#include "state/battle_state.h"

namespace {

// One way to verify a text, with the name a failure is traced by. Tests loop over both ways with
// the same expectations, so a verdict that depends on the process it was reached in shows up as a
// failure of one way alone.
struct Way {
  const char* name;
  std::function<Verdict(const std::string&)> verify;
};

const Way kWays[] = {
    {"here", [](const std::string& text) { return verifyReplayHere(text, TORVAK_DATA_DIR); }},
    {"in a child",
     [](const std::string& text) {
       return verifyInChild(text, TORVAK_DATA_DIR, defaultVerifyLimits(), TORVAK_VERIFIER_PATH);
     }},
};

// The tests below edit this recording by its exact lines, such as "check 120 " and "outcome frames
// 3692", and expect its seed, 147949920. A new recording in its place would need those strings and
// numbers changed with it.
std::string epitaphReplay() {
  return readFile(std::string(TORVAK_REPLAYS_DIR) + "/recorded/epitaph.torvak-replay");
}

TEST(Verify, RecordedGamesAreAcceptedWithTheRunnersFigures) {
  const std::vector<std::string> finished = finishedRecordedReplays();
  ASSERT_FALSE(finished.empty());
  for (const std::string& path : finished) {
    const RunnerFigures runner = runnerFigures(path);
    // Zero is also what the figures hold when the log had no end line, so this shows that the
    // runner's figures were really read before verdicts are compared with them.
    ASSERT_GT(runner.epitaphFrames, 0) << path;
    const std::string text = readFile(path);
    // The 5 skips "seed " itself, and stoul stops at the end of the number, so the rest of the
    // replay does no harm.
    const uint32_t seed = uint32_t(std::stoul(text.substr(text.find("seed ") + 5)));
    for (const Way& way : kWays) {
      SCOPED_TRACE(path + ", " + way.name);
      const Verdict verdict = way.verify(text);
      EXPECT_TRUE(verdict.accepted) << verdict.reason;
      EXPECT_FALSE(verdict.serverFault);
      EXPECT_EQ(verdict.seed, seed);
      EXPECT_EQ(verdict.frames, runner.frames);
      // Integer division: a day begun but not finished does not count.
      EXPECT_EQ(verdict.days, runner.frames / kDayFrames);
      EXPECT_EQ(verdict.kills, uint32_t(runner.kills));
    }
  }
}

// The runner's long seeded game, brutes and all, recorded by the game's own
// recorder: its replay is accepted with the figures of the runner's run.
TEST(Verify, ALongGameRecordedHeadlessIsAcceptedWithTheRunnersFigures) {
  // The same keys and seed are played twice, by the recorder in this process and by the runner
  // from a key script. The verdict on the recording is thus held against a run that never saw the
  // recording.
  const std::string keys = keysInTurn(20000, 24);
  const std::string replay = recordHeadless(7, keys);
  const std::string keysFile = writeTempFile(keys);
  const ProgramRun runner = runSimProgram("--seed 7 --keys '" + keysFile + "' --log -");
  std::filesystem::remove(keysFile);
  ASSERT_EQ(runner.status, 0) << runner.err;
  // Parsed from the last "end" object to the end of the output, which works because nothing but
  // white space may follow it: the parser throws on anything more.
  const nlohmann::json end = nlohmann::json::parse(runner.out.substr(runner.out.rfind("{\"end")));
  // The kills stand in the frame lines, so the last of them is cut out at its newline; without the
  // cut the lines after it would make the parse throw.
  const size_t lastFrame = runner.out.rfind("{\"frame\":");
  const nlohmann::json last = nlohmann::json::parse(
      runner.out.substr(lastFrame, runner.out.find('\n', lastFrame) - lastFrame));
  ASSERT_EQ(end["end"]["frames"], 19752);
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    const Verdict verdict = way.verify(replay);
    EXPECT_TRUE(verdict.accepted) << verdict.reason;
    EXPECT_EQ(verdict.seed, 7u);
    EXPECT_EQ(verdict.frames, end["end"]["frames"]);
    EXPECT_EQ(verdict.days, 19752 / kDayFrames);
    EXPECT_EQ(verdict.kills, last["kills"]);
  }
}

TEST(Verify, AReplayWithAKeyChangedIsRefusedAtTheFrameTheRunnerFinds) {
  // A key pressed where the game had none, and, in a game with keys, the
  // first rule's key swapped for another: the runner's own replay names the
  // frame whose checksum differs.
  std::vector<std::pair<std::string, std::string>> changed = {
      {"epitaph, Z at frame 100", replaced(epitaphReplay(), "check 120 ", "100 Z\ncheck 120 ")},
  };
  for (const std::string& path : finishedRecordedReplays()) {
    const std::string text = readFile(path);
    // The keys are tried in the order Z, X, C, V, and the first one found as the sole key of a
    // rule is swapped in the first such rule. Z becomes V and the others become Z, so the key does
    // change. After one swap the loop stops, and a replay without such a rule adds no case.
    for (const char* rule : {" Z\n", " X\n", " C\n", " V\n"}) {
      if (text.find(rule) == std::string::npos) continue;
      const std::string other = std::string(rule) == " Z\n" ? " V\n" : " Z\n";
      changed.emplace_back(path + ", a key swapped", replaced(text, rule, other));
      break;
    }
  }
  for (const auto& [what, text] : changed) {
    const std::string file = writeTempFile(text);
    const ProgramRun runner = runSimProgram("--replay '" + file + "'");
    std::filesystem::remove(file);
    // Status 1 shows that the runner refused the changed game too; otherwise there would be no
    // frame to compare with.
    ASSERT_EQ(runner.status, 1) << what << ": " << runner.err;
    const size_t at = runner.err.find(": frame ");
    ASSERT_NE(at, std::string::npos) << runner.err;
    // The 8 is the length of ": frame ". The expected frame comes from the runner's message and is
    // not written down here, because a changed key shows at the next checksum that differs, not at
    // the frame of the key.
    const int frame = std::stoi(runner.err.substr(at + 8));
    for (const Way& way : kWays) {
      SCOPED_TRACE(what + ", " + way.name);
      const Verdict verdict = way.verify(text);
      EXPECT_FALSE(verdict.accepted);
      EXPECT_FALSE(verdict.serverFault);
      EXPECT_EQ(verdict.reason, "the checksum differs at frame " + std::to_string(frame));
    }
  }
}

TEST(Verify, AForgedOutcomeLineChangesNothing) {
  const std::string original = epitaphReplay();
  const std::string outcome = "outcome frames 3692 epitaph 316 kills 0 exit 0\n";
  const Verdict honest = verifyReplayHere(original, TORVAK_DATA_DIR);
  // Checked first, since the figures of a refused verdict would be no measure for the forged ones.
  ASSERT_TRUE(honest.accepted) << honest.reason;
  // The forgeries touch the kills, the epitaph frames, the exit code and, in the third, the way
  // the game ended, which is changed in both lines so that they agree. The battle's 3692 frames
  // stay, because an outcome that contradicts the last checksum is refused before play. The
  // figures must come from the battle played: 4000000000 kills claimed still gives the honest
  // count.
  const std::string forged[] = {
      replaced(original, outcome, "outcome frames 3692 epitaph 316 kills 99999 exit 0\n"),
      replaced(original, outcome, "outcome frames 3692 epitaph 1 kills 4000000000 exit 7\n"),
      replaced(replaced(original, "ended by key\n", "closed at epitaph frame 9\n"), outcome,
               "outcome frames 3692 epitaph 9 kills 500 exit 0\n"),
  };
  for (const std::string& text : forged) {
    for (const Way& way : kWays) {
      SCOPED_TRACE(way.name);
      const Verdict verdict = way.verify(text);
      EXPECT_TRUE(verdict.accepted) << verdict.reason;
      EXPECT_EQ(verdict.frames, honest.frames);
      EXPECT_EQ(verdict.days, honest.days);
      EXPECT_EQ(verdict.kills, honest.kills);
    }
  }
}

// A battle cut short or run on: its last checksum moved, with the outcome.
// Cut at a frame of the 60-frame grid, every checksum left is the game's
// own, and the battle goes on past the replay's end: the run stops there
// rather than play on without keys.
TEST(Verify, ABattleThatDoesNotEndWhereTheReplaySaysIsRefused) {
  const std::string original = epitaphReplay();
  // Both cases change the outcome's frames along with the checksum line, so that the two agree. In
  // the first, the value of frame 3692 stands at 3690, where the battle has another. In the
  // second, the last checksum left is at 3660, which is 61 times 60, and it matches; what gives
  // the cut away is that the battle has not ended there.
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"its last checksum two frames early",
       replaced(replaced(original, "check 3692 6be49b61fdc29ddd\n", "check 3690 6be49b61fdc29ddd\n"),
                "outcome frames 3692", "outcome frames 3690"),
       "the checksum differs at frame 3690"},
      {"cut after the checksum of frame 3660",
       replaced(replaced(original, "check 3692 6be49b61fdc29ddd\n", ""), "outcome frames 3692",
                "outcome frames 3660"),
       "the battle goes on past frame 3660, where the replay ends it"},
  };
  for (const auto& c : cases) {
    // If the cheap checks refused the text, the verdict would carry their reason and the battle
    // would not be played, so this test would prove nothing about play.
    ASSERT_EQ(precheckReplay(c.text).status, 0) << c.what << ": " << precheckReplay(c.text).reason;
    for (const Way& way : kWays) {
      SCOPED_TRACE(std::string(c.what) + ", " + way.name);
      const Verdict verdict = way.verify(c.text);
      EXPECT_FALSE(verdict.accepted);
      EXPECT_FALSE(verdict.serverFault);
      EXPECT_EQ(verdict.reason, c.reason);
    }
  }
}

// Makes a replay of the right form whose checksums are made up, fit for checks that do not play
// it. The outcome's frame is rounded down to the last checksum: a lastFrame of 100 gives one
// checksum, at 60, and "outcome frames 60".
std::string replayToFrame(int64_t lastFrame, bool finished) {
  std::string text = "torvak-replay 1\nseed 5\n";
  for (int64_t frame = 60; frame <= lastFrame; frame += 60) {
    text += "check " + std::to_string(frame) + " 0123456789abcdef\n";
  }
  if (finished) text += "ended by key\noutcome frames " + std::to_string(lastFrame / 60 * 60) +
                        " epitaph 316 kills 0 exit 0\n";
  return text;
}

TEST(Verify, TheCheapChecksRefuseWithoutPlaying) {
  const std::string good = epitaphReplay();
  // The huge frame numbers are in reach of a 32-bit int, so they can be read as numbers and have
  // to be refused as too many, before a run of that length starts. The last text has 36,060
  // checksum lines and more frames than the 2160001 refused above, yet its reason speaks of
  // length: the size is judged before the frames.
  const struct {
    const char* what;
    std::string text;
    const char* said;  // in the reason
  } refused[] = {
      {"empty", "", "not a replay"},
      {"garbage", "hello\x01\xff", "not a replay"},
      {"JSON", "{\"replay\": 1}\n", "not a replay"},
      {"a newer format", replaced(good, "torvak-replay 1\n", "torvak-replay 2\n"), "newer"},
      {"an older format", replaced(good, "torvak-replay 1\n", "torvak-replay 0\n"), "older"},
      {"unfinished", readFile(std::string(TORVAK_REPLAYS_DIR) + "/unfinished.replay"),
       "did not reach its epitaph"},
      {"cut before its outcome", good.substr(0, good.find("outcome")), "not a replay"},
      {"closed in the battle", readFile(std::string(TORVAK_REPLAYS_DIR) + "/closed.replay"),
       "did not reach its epitaph"},
      {"over the frame cap", "torvak-replay 1\nseed 5\n1-2160001 Z\n", "over the board's"},
      {"two billion frames of keys", "torvak-replay 1\nseed 5\n1-2000000000 Z\n",
       "over the board's"},
      {"a checksum at two billion",
       "torvak-replay 1\nseed 5\ncheck 60 0123456789abcdef\ncheck 2000000000 0123456789abcdef\n"
       "ended by key\noutcome frames 2000000000 epitaph 1 kills 0 exit 0\n",
       "not a replay"},
      {"an outcome of two billion", replaced(good, "outcome frames 3692", "outcome frames 2000000000"),
       "not a replay"},
      {"ten hours and a minute, over the size cap", replayToFrame(2'163'600, true), "longer than"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const Precheck check = precheckReplay(c.text);
    EXPECT_EQ(check.status, 422);
    EXPECT_NE(check.reason.find(c.said), std::string::npos) << check.reason;
    for (const Way& way : kWays) {
      const Verdict verdict = way.verify(c.text);
      EXPECT_FALSE(verdict.accepted);
      EXPECT_FALSE(verdict.serverFault);
      // The full reason must be equal, which shows that both ways give the cheap checks' answer
      // unchanged, even across the child's process.
      EXPECT_EQ(verdict.reason, check.reason);
    }
  }
  const Precheck fine = precheckReplay(good);
  EXPECT_EQ(fine.status, 0) << fine.reason;
  EXPECT_EQ(fine.seed, 147949920u);
  EXPECT_EQ(fine.frames, 3692);
}

// Whether JSON takes the text as a string: valid UTF-8.
bool validUtf8(const std::string& text) {
  // Building the JSON string takes any bytes; it is dump that throws a type_error on invalid
  // UTF-8, so the dump is needed though its result is dropped.
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

TEST(Verify, AReasonIsPlainTextWhateverTheReplayHeld) {
  // A control character becomes one space, also the two-byte U+0085, and a byte that belongs to no
  // valid character becomes one U+FFFD: the three bytes of the surrogate give three. The literals
  // are split after \x01 and \x7f because the b and d that follow are hex digits and would be read
  // into the escape.
  const struct {
    const char* what;
    std::string text;
    std::string reason;  // of reasonText, or empty: only checked as plain text
  } cases[] = {
      {"plain", "the checksum differs at frame 120", "the checksum differs at frame 120"},
      {"Japanese", "巨人 ここに眠る", "巨人 ここに眠る"},
      {"control characters", "a\x01" "b\nc\x7f" "d\xc2\x85", "a b c d "},
      {"a byte of no character", "seed \xff!", "seed \xef\xbf\xbd!"},
      {"an overlong slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"a surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"cut inside a character", "\xe5\xb7", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"long, in characters of three bytes", std::string(3000, 'x').replace(0, 0, "日本"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string reason = reasonText(c.text);
    EXPECT_TRUE(validUtf8(reason));
    // The limit is in bytes of the result. It has to be kept after the replacing, as one bad byte
    // grows to the three of U+FFFD.
    EXPECT_LE(reason.size(), kMaxReasonBytes);
    if (!c.reason.empty()) {
      EXPECT_EQ(reason, c.reason);
    }
  }
  // 600 bytes in characters of three: a cut made by bytes alone could fall inside one and leave
  // invalid UTF-8, which the long case above, nearly all x, would not show.
  std::string japanese;
  for (int i = 0; i < 200; ++i) japanese += "日";
  EXPECT_TRUE(validUtf8(reasonText(japanese)));
  EXPECT_LE(reasonText(japanese).size(), kMaxReasonBytes);

  // The parser quotes what it could not read: the refusal is still plain.
  for (const std::string& hostile :
       {std::string("torvak-replay 1\nseed \xff\xfe\x01\n"),
        "torvak-replay 1\nseed " + std::string(100000, '9') + "x\n",
        std::string("torvak-replay 1\nseed 1\n1-5 \x1b[31mZ\n")}) {
    const Precheck check = precheckReplay(hostile);
    EXPECT_EQ(check.status, 422);
    EXPECT_TRUE(validUtf8(check.reason)) << check.reason;
    EXPECT_LE(check.reason.size(), kMaxReasonBytes);
    // These are the control characters the texts above carry: \x01 in the seed, the escape in the
    // key rule, and the newlines.
    EXPECT_EQ(check.reason.find_first_of("\x01\x1b\n"), std::string::npos) << check.reason;
  }
}

TEST(Verify, AMissingDataFolderIsTheServersFault) {
  for (const std::string& dir : {std::string("/nonexistent"), std::string()}) {
    // The replay is a good one, so the cheap checks let it through and the folder is all that can
    // fail. The fault must be marked as the server's, or a player's true game would be refused for
    // it.
    const Verdict here = verifyReplayHere(epitaphReplay(), dir);
    EXPECT_FALSE(here.accepted);
    EXPECT_TRUE(here.serverFault) << here.reason;
    const Verdict child =
        verifyInChild(epitaphReplay(), dir, defaultVerifyLimits(), TORVAK_VERIFIER_PATH);
    EXPECT_FALSE(child.accepted);
    EXPECT_TRUE(child.serverFault) << child.reason;
  }
}

}  // namespace
