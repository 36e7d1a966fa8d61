#include "board/tests/verify_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
    if (value.contains("kills")) figures.kills = value["kills"];
    if (value.contains("end")) {
      figures.frames = value["end"]["frames"];
      figures.epitaphFrames = value["end"]["epitaphFrames"];
    }
  }
  return figures;
}
