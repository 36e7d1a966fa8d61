// What the verifier's tests share: the recorded replays, files, the runner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every replay in tests/fixtures/replays/recorded/, by path, in name order.
std::vector<std::string> recordedReplays();
// The recorded replays whose game reached its epitaph: the board's kind.
std::vector<std::string> finishedRecordedReplays();
std::string readFile(const std::string& path);
std::string writeTempFile(const std::string& text);
// The text with its first `from` replaced by `to`; the test fails if none.
std::string replaced(const std::string& text, const std::string& from, const std::string& to);

// build/torvak-sim with these arguments, in the data folder: its exit status,
// standard output and standard error.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};
ProgramRun runSimProgram(const std::string& arguments);
// The runner's own figures of a replay, from --replay with --log: the
// battle's last frame, the kills, the epitaph frames.
struct RunnerFigures {
  int frames = 0, kills = 0, epitaphFrames = 0;
};
RunnerFigures runnerFigures(const std::string& replayPath);

// The attack keys in turn, `length` frames each, over `frames` frames, as a
// key script.
std::string keysInTurn(int frames, int length, const std::string& order = "ZXCV");
// A replay written by the game's own recorder of a headless game from a seed
// and a key script, run to its epitaph in this process: seed 7 with the keys
// in turn every 24 frames is play.unchanged's 19,752-frame game.
std::string recordHeadless(uint32_t seed, const std::string& keys);
