// Replays: the file format read and written, a game recorded headless and
// played again by the runner frame for frame, unfinished and tampered files,
// and the bad files the game and the runner refuse before anything runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/entry.h"
#include "input/input_error.h"
#include "input/key_script.h"
#include "platform/kit_control.h"
#include "replay/replay_file.h"
#include "replay/replay_recorder.h"
#include "tests/test_support.h"

namespace {

// Drives the recorder in this process and the runner and game as child processes, then compares
// exit codes, stderr text, logs and the replay text. The parser tests work on strings alone, while
// the others write files to a temporary folder that the fixture removes. A recording is made by
// running the whole game headless with the recorder's hooks wrapped, so the test can steer keys
// and window closing by frame. The resulting file is then handed to the runner, whole, cut or
// altered. Exit 0 means it matched, 1 that the state differed, and 2 that the input was refused.
std::string slurp(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void spit(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct Output {
  int status = -1;
  std::string errors;
};

// The redirection is appended to the command text, so in a chain such as "cd X && game" it covers
// the last command only. Each call overwrites errors.txt in dir, which is why the text is read
// back at once and carried in the result.
Output run(const std::string& command, const std::string& dir) {
  Output out;
  out.status = runCommand(command + " 2>" + quoted(dir + "/errors.txt"));
  out.errors = slurp(dir + "/errors.txt");
  return out;
}

std::string sim() { return quoted(TORVAK_SIM_PATH) + " --data " + quoted(TORVAK_DATA_DIR); }

// Plays a headless game in this process, recorded into path: the key script
// held, the window closed after closeAfter frames, or after epitaph frame
// closeInEpitaph (never when negative).
// Returns what the recorder reports at the end.
std::string recordHeadless(const std::string& path, uint32_t seed, const std::string& keyText,
                           int closeAfter, int closeInEpitaph = -1) {
  // Parsed into a local that the keyboard callback below reads by reference, so it has to outlive
  // the game run.
  const KeyScript keys = parseKeyScript(keyText, "keys");
  kit::UseHeadless(true);
  kit::SetRandomSeed(seed);
  int64_t nextFrame = 1;
  bool onEpitaph = false;
  // Once the battle loop has ended the script is asked for frame -1, which lies before any rule
  // can start, so keys meant for battle frames are not held during the epitaph.
  kit::SetKeyboardSource([&](uint8_t state[256]) { keys.fill(onEpitaph ? -1 : nextFrame, state); });
  // The presented hook first fires after a frame has been shown, too late for a game of no frames,
  // so that case closes the window before the game starts.
  if (closeAfter == 0) kit::CloseWindow();
  ReplayRecorder recorder(path);
  RunHooks hooks = recorder.hooks();
  // The recorder's own callback is copied out before the hook is replaced. The wrapper calls that
  // copy first, so the recorder has seen a frame before the test reacts to it. Without the call
  // nothing of the frame would be recorded.
  const auto presented = hooks.framePresented;
  hooks.framePresented = [&](int32_t frame, int32_t sky, const Giant& giant) {
    presented(frame, sky, giant);
    // Keys are looked up for the frame about to be played: after frame 30 is shown the script is
    // asked for frame 31, so a rule 1-30 has just ended.
    nextFrame = frame + 1;
    if (frame == closeAfter) kit::CloseWindow();
  };
  const auto epitaphPresented = hooks.epitaphFramePresented;
  hooks.epitaphFramePresented = [&](int frame) {
    epitaphPresented(frame);
    if (frame == closeInEpitaph) kit::CloseWindow();
  };
  const auto loopEnded = hooks.loopEnded;
  // Only after the recorder has handled the end of the battle does the flag switch the keyboard
  // callback to its no-keys frame.
  hooks.loopEnded = [&] {
    loopEnded();
    onEpitaph = true;
  };
  const int exitCode = runTorvak(hooks);
  // The callback holds references to locals of this function, so it has to be removed before
  // returning, or a later keyboard read would use dead variables.
  kit::SetKeyboardSource(nullptr);
  return recorder.finish(exitCode);
}

class ReplayFiles : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string file(const std::string& name, const std::string& text) {
    spit(dir + "/" + name, text);
    return dir + "/" + name;
  }
  // GoogleTest builds a new fixture object for each test, so every test here gets a folder of its
  // own and file names can be reused between tests.
  const std::string dir = makeTempDir();
};

TEST(ReplayFormat, WrittenLinesReadBack) {
  // The values sit at the edges of their types: the largest 32-bit seed and kill count, a 64-bit
  // checksum with all bits set, and exit status 255. A narrower or signed conversion on either
  // side would change them.
  const std::string text =
      replayHeaderLine() + replaySeedLine(4294967295u) + replayRuleLine(1, 40, {44}) +
      replayRuleLine(41, 60, {44, 45, 57}) + replayCheckLine({60, 0x0123456789abcdefu}) +
      replayRuleLine(61, 61, {47}) + replayCheckLine({77, 0xffffffffffffffffu}) +
      replayEndingLine(ReplayEnding::ClosedInBattle, 77) +
      replayOutcomeLine({77, 0, 4294967295u, 255});
  // Scan codes 44 and 45 are written as the letters Z and X, while 57 has no letter here and stays
  // a number. A rule for a single frame, 61 to 61, is written as just 61.
  EXPECT_NE(text.find("41-60 Z,X,57\n"), std::string::npos) << text;
  EXPECT_NE(text.find("61 V\n"), std::string::npos) << text;
  const Replay replay = parseReplay(text, "r");
  EXPECT_EQ(replay.seed, 4294967295u);
  ASSERT_EQ(replay.rules.size(), 3u);
  EXPECT_EQ(replay.rules[1].scanCodes, (std::vector<uint8_t>{44, 45, 57}));
  ASSERT_EQ(replay.checks.size(), 2u);
  EXPECT_EQ(replay.checks[0].checksum, 0x0123456789abcdefu);
  EXPECT_EQ(replay.checks[1].frame, 77);
  EXPECT_EQ(replay.ending, ReplayEnding::ClosedInBattle);
  EXPECT_EQ(replay.outcome.kills, 4294967295u);
  EXPECT_EQ(replay.outcome.exitStatus, 255);
  EXPECT_EQ(replay.lastFrame, 77);

  // Cut after any whole line, it is an unfinished replay of what it holds.
  const Replay cut = parseReplay(text.substr(0, text.find("check 60")), "r");
  EXPECT_FALSE(cut.finished());
  // The cut falls before the first checksum, leaving the rules 1-40 and 41-60. The last frame is
  // therefore taken from the end of the last rule.
  EXPECT_EQ(cut.lastFrame, 60);
}

TEST(ReplayFormat, BadFilesNameTheFileAndLine) {
  const std::string head = "torvak-replay 1\nseed 5\n";
  const std::string sum = " 0123456789abcdef\n";
  // Each text is paired with the start of the message it must give. Checksums are due every 60
  // frames and once more at the battle's last frame. A check for frame 30 can therefore only be
  // the final one, which is why a key rule or another check after it is refused, while a first
  // check for frame 120 is refused because frame 60 was skipped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "r:1: empty"},
      {"\x7f"
       "ELF\x02\x01\x01",
       "r:1: not a Torvak replay"},
      {"1-5 Z\n", "r:1: not a Torvak replay"},
      {"torvak-replay 2\nseed 5\n", "r:1: format 'torvak-replay 2' is not one"},
      {"torvak-replay 1\n", "r:1: the replay ends before its seed"},
      {"torvak-replay 1\nseed 5", "r:2: the line is cut off"},
      {head + "1-5 Z\ncheck 6", "r:4: the line is cut off"},
      {"torvak-replay 1\nseed 4294967296\n", "r:2: '4294967296' is out of range 0..4294967295"},
      {"torvak-replay 1\nseed -1\n", "r:2: '-1' is not a number"},
      {"torvak-replay 1\n1 Z\n", "r:2: expected 'seed N'"},
      {head + "hello\n", "r:3: expected a key rule"},
      {head + "\f\n", "r:3:"},
      {head + "0 Z\n", "r:3: the rule starts at frame 0"},
      {head + "1-5 Q\n", "r:3: unknown key"},
      {head + "1-5 256\n", "r:3: scan code"},
      {head + "5-3 Z\n", "r:3: LAST is before FIRST"},
      {head + "2147483647-2147483648 Z\n", "r:3: frame 2147483648 is out of range"},
      {head + "10-20 Z\n15-30 X\n", "r:4: the rule starts at frame 15"},
      {head + "10-20 Z\n5 X\n", "r:4: the rule starts at frame 5"},
      {head + "check 60" + sum + "30 Z\n", "r:4: the rule starts at frame 30"},
      {head + "1-70 Z\ncheck 60" + sum, "r:4: a checksum for frame 60 after keys of frame 70"},
      {head + "check 120" + sum, "r:3: a checksum for frame 120 where frame 60"},
      {head + "check 60 0123456789abcdeg\n", "r:3: '0123456789abcdeg' is not a checksum"},
      {head + "check 60 123\n", "r:3: '123' is not a checksum"},
      {head + "check 60\n", "r:3: expected 'check FRAME CHECKSUM'"},
      {head + "check 30" + sum + "31 Z\n", "r:4: a key rule after the battle's last frame"},
      {head + "check 30" + sum + "check 60" + sum, "r:4: a checksum after the battle's last"},
      {head + "closed after frame 0\n", "r:3: the game's ending comes before any checksum"},
      {head + "check 30" + sum + "closed after frame 31\n",
       "r:4: the battle closed after frame 31"},
      {head + "check 30" + sum + "closed for lunch\n", "r:4: expected 'closed after frame N'"},
      {head + "check 30" + sum + "ended by key\n", "r:4: the replay ends before its outcome"},
      {head + "check 30" + sum + "ended by key\noutcome frames 30\n", "r:5: expected 'outcome"},
      {head + "check 30" + sum +
           "closed after frame 30\noutcome frames 31 epitaph 0 kills 0 exit 0\n",
       "r:5: the outcome gives 31 frames"},
      {head + "check 30" + sum +
           "closed after frame 30\noutcome frames 30 epitaph 2 kills 0 exit 0\n",
       "r:5: the outcome's epitaph frames"},
      {head + "check 30" + sum + "ended by key\noutcome frames 30 epitaph 316 kills 0 exit 256\n",
       "r:5: '256' is out of range 0..255"},
      {head + "check 30" + sum +
           "ended by key\noutcome frames 30 epitaph 316 kills 0 exit 0\n1 Z\n",
       "r:6: nothing may follow the outcome"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parseReplay(text, "r");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const InputError& error) {
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test. The parser may add detail after the wanted text without breaking a case.
      EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u)
          << "got: " << error.what() << "\nwanted: " << message;
    }
  }
}

// Missing, unreadable and bad files stop the game and the runner before
// anything runs: one line naming the file, exit 2. Without a display the game
// would give 255 had it tried to open its window.
TEST_F(ReplayFiles, GameAndRunnerRefuseBadFilesBeforeStarting) {
  // In order: a path that does not exist, a folder in place of a file, a complete line that is no
  // valid rule, and a valid rule without its line end.
  const std::vector<std::string> paths = {
      dir + "/missing.replay",
      dir,
      file("garbage.replay", "torvak-replay 1\nseed 5\nfire!\n"),
      file("cut.replay", "torvak-replay 1\nseed 5\n1-5 Z"),
  };
  // The game is started from inside the data folder, with both display variables removed and SDL's
  // dummy audio driver, so the result does not depend on the machine's screen or sound.
  const std::string game = "cd " + quoted(TORVAK_DATA_DIR) +
                           " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " +
                           quoted(TORVAK_GAME_PATH);
  for (const std::string& path : paths) {
    for (const std::string& command : {game + " --replay " + path, sim() + " --replay " + path}) {
      const Output result = run(command, dir);
      EXPECT_EQ(result.status, 2) << command;
      // Counting line ends checks that the refusal is exactly one line. Extra output from a
      // half-started game would fail here even with the right exit code.
      EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
      EXPECT_NE(result.errors.find(path), std::string::npos) << result.errors;
    }
  }
}

TEST_F(ReplayFiles, RecordingToAPathThatCannotBeWrittenStopsBeforeTheWindow) {
  const std::string game = "cd " + quoted(TORVAK_DATA_DIR) +
                           " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " +
                           quoted(TORVAK_GAME_PATH);
  // A missing folder and a folder in place of a file fail on opening. /dev/full opens normally but
  // refuses every write for lack of space, so it is caught only if the game really writes
  // something out before it opens the window.
  for (const std::string& path :
       {dir + "/no/such/folder/r.replay", dir, std::string("/dev/full")}) {
    const Output out = run(game + " --record " + path, dir);
    EXPECT_EQ(out.status, 2) << path;
    EXPECT_EQ(out.errors.rfind("torvak: " + path + ": cannot write the replay", 0), 0u)
        << out.errors;
  }
  // With a good path and no display the game gives up as usual and leaves no file.
  EXPECT_EQ(run(game + " --record " + dir + "/r.replay", dir).status, 255);
  EXPECT_FALSE(std::filesystem::exists(dir + "/r.replay"));
}

TEST_F(ReplayFiles, RecordedGameReplaysFrameForFrame) {
  // The rules cover a change of key, a single frame, gaps with nothing held and two keys at once.
  // Several run across a multiple of 60, where the recorder has to split them.
  const std::string keys = "1-30 Z\n31-95 X\n100 C\n140-200 V\n201-260 ZX\n300-420 C\n";
  const std::string path = dir + "/game.replay";
  ASSERT_EQ(recordHeadless(path, 99, keys, 500), "");
  const std::string text = slurp(path);
  // The rule 31-95 comes back as 31-60 because the recorder closes the held keys at each checksum.
  // The parser refuses a checksum for frame 60 that follows keys of a later frame, so the rest of
  // the rule has to come after it.
  EXPECT_EQ(text.rfind("torvak-replay 1\nseed 99\n1-30 Z\n31-60 X\ncheck 60 ", 0), 0u) << text;
  EXPECT_NE(text.find("closed after frame 500\noutcome frames 500 epitaph 0 kills "),
            std::string::npos)
      << text;

  // The runner plays it again exactly as the same seed and keys would.
  spit(dir + "/keys.txt", keys);
  const Output plain = run(
      sim() + " --seed 99 --keys " + dir + "/keys.txt --frames 500 --log " + dir + "/plain.jsonl",
      dir);
  ASSERT_EQ(plain.status, 0) << plain.errors;
  const Output replayed =
      run(sim() + " --replay " + path + " --log " + dir + "/replayed.jsonl", dir);
  EXPECT_EQ(replayed.status, 0) << replayed.errors;
  // Checksums fall at 60, 120 and so on up to 480, which makes eight, and the last frame, 500,
  // adds the ninth.
  EXPECT_NE(replayed.errors.find("9 checksums matched over 500 frames"), std::string::npos)
      << replayed.errors;
  // Equal logs prove more than the checksums do: every logged frame matches, not just one in 60.
  EXPECT_EQ(slurp(dir + "/plain.jsonl"), slurp(dir + "/replayed.jsonl"));

  // A file cut after a whole line, as a killed game leaves it, runs to its
  // last recorded frame and says so.
  spit(dir + "/cut.replay", text.substr(0, text.find("201-240 Z,X")));
  const Output cut =
      run(sim() + " --replay " + dir + "/cut.replay --log " + dir + "/cut.jsonl", dir);
  EXPECT_EQ(cut.status, 0) << cut.errors;
  EXPECT_NE(cut.errors.find("unfinished"), std::string::npos) << cut.errors;
  const std::string cutLog = slurp(dir + "/cut.jsonl");
  EXPECT_NE(cutLog.find("{\"end\":{\"frames\":200,"), std::string::npos)
      << cutLog.substr(cutLog.size() - 200);

  // A key or a checksum changed: exit 1, naming the first frame that differs.
  std::string otherKey = text;
  // The changed keys apply from frame 1, but a difference can only be noticed at a checksum, so
  // the runner reports frame 60.
  otherKey.replace(otherKey.find("1-30 Z"), 6, "1-30 C");
  spit(dir + "/key.replay", otherKey);
  const Output key = run(sim() + " --replay " + dir + "/key.replay", dir);
  EXPECT_EQ(key.status, 1);
  EXPECT_NE(key.errors.find(": frame 60: the game's state differs"), std::string::npos)
      << key.errors;
  std::string otherSum = text;
  // "check 360 " is ten characters long, so this lands on the first digit of that checksum.
  const size_t at = otherSum.find("check 360 ") + 10;
  // The digit is swapped for another valid one. The file still parses, and the mismatch shows up
  // during play with exit 1 instead of being refused with exit 2.
  otherSum[at] = otherSum[at] == '0' ? '1' : '0';
  spit(dir + "/sum.replay", otherSum);
  const Output sum = run(sim() + " --replay " + dir + "/sum.replay", dir);
  EXPECT_EQ(sum.status, 1);
  EXPECT_NE(sum.errors.find(": frame 360: the game's state differs"), std::string::npos)
      << sum.errors;
}

TEST_F(ReplayFiles, WholeGamesToTheEpitaphReplay) {
  // The first pass lets the epitaph run out, which takes 316 frames and is recorded as ended by
  // key. The second closes the window after epitaph frame 100. Both write to the same path, so
  // each pass has to load and replay its file before the next begins.
  for (const int closeInEpitaph : {-1, 100}) {
    const std::string path = dir + "/whole.replay";
    ASSERT_EQ(recordHeadless(path, 3, "", -1, closeInEpitaph), "");
    const Replay replay = loadReplay(path);
    const int epitaphFrames = closeInEpitaph < 0 ? 316 : closeInEpitaph;
    EXPECT_EQ(replay.ending,
              closeInEpitaph < 0 ? ReplayEnding::EndedByKey : ReplayEnding::ClosedInEpitaph);
    EXPECT_EQ(replay.outcome.epitaphFrames, epitaphFrames);
    const Output out = run(sim() + " --replay " + path + " --log " + dir + "/log.jsonl", dir);
    EXPECT_EQ(out.status, 0) << out.errors;
    const std::string log = slurp(dir + "/log.jsonl");
    // The battle's length is taken from the recording, since only the length of the epitaph is
    // known beforehand.
    EXPECT_NE(log.find("{\"end\":{\"frames\":" + std::to_string(replay.outcome.frames) +
                       ",\"epitaphFrames\":" + std::to_string(epitaphFrames) + ",\"exit\":0}}"),
              std::string::npos)
        << closeInEpitaph;
  }
}

// A write that fails during the game (here the file size limit, as a full
// disk would) stops the recording, not the game, and is reported at the end.
// The limit is this process's own, set and put back by util-linux's prlimit.
TEST_F(ReplayFiles, AWriteThatFailsLaterIsReportedAtTheEnd) {
  // Exceeding the file size limit raises this signal, which by default kills the process. Ignored,
  // it lets the write fail with an error that the recorder can report.
  std::signal(SIGXFSZ, SIG_IGN);
  // The link is read in this process, so it gives the test's own id. Read inside the shell command
  // it would name a different process.
  const std::string prlimit =
      "prlimit --pid " + std::filesystem::read_symlink("/proc/self").string() + " --fsize";
  ASSERT_EQ(
      runCommand(prlimit + " --raw --noheadings --output SOFT,HARD >" + quoted(dir + "/limit.txt")),
      0);
  // Kept as text because prlimit may print the word unlimited instead of a number.
  std::string soft, hard;
  std::istringstream(slurp(dir + "/limit.txt")) >> soft >> hard;
  // The first lines fit, the rest does not.
  ASSERT_EQ(runCommand(prlimit + "=100:" + hard), 0);
  const std::string path = dir + "/full.replay";
  const std::string error = recordHeadless(path, 5, "1-400 Z\n", 400);
  // The limit is put back before the result is examined, so the test's own later output and the
  // tests after it can write files again. Only the soft limit was lowered, since an ordinary
  // process cannot raise its hard limit again.
  ASSERT_EQ(runCommand(prlimit + "=" + soft + ":" + hard), 0);
  EXPECT_EQ(error.rfind(path + ": the replay could not be written after frame ", 0), 0u) << error;
  // The header and seed take 23 bytes, and the rules and checksums up to frame 120 bring that to
  // 92. The next rule, "121-180 Z" with its line end, needs 10 more and would pass 100.
  EXPECT_LE(slurp(path).size(), 100u);
}

TEST(SimRunner, ReplayTakesNoSeedKeysScenarioOrFrameLimit) {
  const std::string dir = makeTempDir();
  // None of the named files is created. Missing files also give exit 2, so the word "excludes" is
  // what shows that the combination itself was refused.
  for (const char* other : {"--seed 3", "--keys k", "--scenario s", "--frames 9"}) {
    const Output out = run(sim() + " --replay r " + std::string(other), dir);
    EXPECT_EQ(out.status, 2) << other;
    EXPECT_NE(out.errors.find("excludes"), std::string::npos) << out.errors;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
