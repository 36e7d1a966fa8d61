#include "tests/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/kit.h"
#include "platform/kit_control.h"

HeadlessKit::HeadlessKit(const std::string& dir, unsigned seed)
    : previousDir_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
  kit::UseHeadless(true);
  kit::SetRandomSeed(seed);
  InitKit();
  SetDrawTarget(kBackBuffer);
  SetColorKey(255, 0, 255);
}

HeadlessKit::~HeadlessKit() {
  EndKit();
  std::filesystem::current_path(previousDir_);
}

int runCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "torvak-test-XXXXXX").string();
  return mkdtemp(pattern.data());
}

Rgb backBufferPixel(int x, int y) {
  const uint16_t c = kit::BackBuffer()[y * kScreenWidth + x];
  const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

#include <fstream>
#include <sstream>

namespace {
std::string writeTemp(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}
std::string slurp(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
}  // namespace

nlohmann::json SimRun::frame(int frameNumber) const {
  for (const nlohmann::json& line : lines) {
    if (line.contains("frame") && line["frame"] == frameNumber) return line;
  }
  return nullptr;
}

SimRun runSim(const std::string& scenario, const std::string& keys, int frames,
              const std::string& extraArgs, unsigned seed) {
  const std::string dir = makeTempDir();
  std::string command = std::string(TORVAK_SIM_PATH) + " --data " + TORVAK_DATA_DIR +
                        " --seed " + std::to_string(seed) + " --log " + dir + "/log.jsonl";
  if (!scenario.empty()) command += " --scenario " + writeTemp(dir, "scenario.json", scenario);
  if (!keys.empty()) command += " --keys " + writeTemp(dir, "keys.txt", keys);
  if (frames >= 0) command += " --frames " + std::to_string(frames);
  command += " " + extraArgs + " 2>" + dir + "/errors.txt";

  SimRun run;
  run.exitCode = runCommand(command);
  run.errors = slurp(dir + "/errors.txt");
  std::istringstream log(slurp(dir + "/log.jsonl"));
  for (std::string line; std::getline(log, line);) run.lines.push_back(nlohmann::json::parse(line));
  std::filesystem::remove_all(dir);
  return run;
}
