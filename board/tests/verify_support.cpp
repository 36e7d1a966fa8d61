/*
 * Gives the tests replays to verify and figures to check verdicts against: recorded files read
 * from disk, the log of the runner in a process of its own, and games recorded in this process.
 * Texts reach the runner through temporary files, which whoever asked for them removes. The checks
 * are gtest EXPECTs, which note a failure and let the helper go on. recordHeadless sets the kit's
 * seed and keyboard source for the whole process, so two recordings must not overlap.
 */
#include "board/tests/verify_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/entry.h"
#include "input/key_script.h"
#include "platform/kit_control.h"
#include "replay/replay_recorder.h"

std::vector<std::string> recordedReplays() {
  std::vector<std::string> paths;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TORVAK_REPLAYS_DIR) + "/recorded")) {
    if (entry.path().extension() == ".torvak-replay") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<std::string> finishedRecordedReplays() {
  std::vector<std::string> finished;
  for (const std::string& path : recordedReplays()) {
    const std::string text = readFile(path);
    // The leading newline ties each mark to the start of a line; the second is a prefix, since a
    // frame number follows it.
    if (text.find("\nended by key\n") != std::string::npos ||
        text.find("\nclosed at epitaph frame ") != std::string::npos) {
      finished.push_back(path);
    }
  }
  return finished;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string writeTempFile(const std::string& text) {
  // mkstemp writes the name over the X's, so this must be a writable array and not a pointer to a
  // literal.
  char name[] = "/tmp/torvak-verify-XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
  close(fd);
  return name;
}

std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "no '" << from << "' in the replay";
  if (at == std::string::npos) return text;
  return text.substr(0, at) + to + text.substr(at + from.size());
}

ProgramRun runSimProgram(const std::string& arguments) {
  const std::string errPath = writeTempFile("");
  // The arguments go to the shell as they stand, so callers quote the paths in them. The pipe
  // carries standard output alone, hence the file for standard error.
  const std::string command = std::string("'") + TORVAK_SIM_PATH + "' --data '" +
                              TORVAK_DATA_DIR + "' " + arguments + " 2>" + errPath;
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  char block[65536];
  for (size_t n; (n = fread(block, 1, sizeof block, pipe)) > 0;) run.out.append(block, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = readFile(errPath);
  std::filesystem::remove(errPath);
  return run;
}

RunnerFigures runnerFigures(const std::string& replayPath) {
  const ProgramRun run = runSimProgram("--replay '" + replayPath + "' --log -");
  EXPECT_EQ(run.status, 0) << run.err;
  RunnerFigures figures;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json value = nlohmann::json::parse(line);
    // Later lines overwrite earlier ones, so the count left is that of the last line with kills.
    if (value.contains("kills")) figures.kills = value["kills"];
    if (value.contains("end")) {
      figures.frames = value["end"]["frames"];
      figures.epitaphFrames = value["end"]["epitaphFrames"];
    }
  }
  return figures;
}

std::string keysInTurn(int frames, int length, const std::string& order) {
  std::string script;
  // With 20000 frames of length 24 the rules run 1-24 Z, 25-48 X and so on to 19993-20016: the
  // last may pass the end. A length of 0 would loop for ever.
  for (int first = 1, i = 0; first <= frames; first += length, ++i) {
    script += std::to_string(first) + "-" + std::to_string(first + length - 1) + " " +
              order[size_t(i) % order.size()] + "\n";
  }
  return script;
}

std::string recordHeadless(uint32_t seed, const std::string& keys) {
  const KeyScript script = parseKeyScript(keys, "keys");
  const std::string path = writeTempFile("");
  int64_t nextFrame = 1;
  {
    ReplayRecorder recorder(path);
    RunHooks hooks = recorder.hooks();
    // Copied before the hook is replaced, so that the recorder still gets its frame; nextFrame
    // then moves on, and the keys asked for after frame n are those of n + 1.
    const auto recordFrame = hooks.framePresented;
    hooks.framePresented = [&](int32_t frameNumber, int32_t sky, const Giant& giant) {
      recordFrame(frameNumber, sky, giant);
      nextFrame = int64_t{frameNumber} + 1;
    };
    const auto recordEnd = hooks.loopEnded;
    hooks.loopEnded = [&] {
      recordEnd();
      nextFrame = -1;  // no key on the epitaph
    };
    kit::UseHeadless(true);
    kit::SetRandomSeed(seed);
    kit::SetKeyboardSource([&](uint8_t state[256]) { script.fill(nextFrame, state); });
    const int exitCode = runTorvak(hooks);
    // The source holds references to locals of this function, so it is taken away before they end.
    kit::SetKeyboardSource(nullptr);
    EXPECT_EQ(recorder.finish(exitCode), "");
  }
  const std::string text = readFile(path);
  std::filesystem::remove(path);
  return text;
}
