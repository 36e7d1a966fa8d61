/*
 * Gives tests two ways to run the game code: inside the test process on a headless kit, or as a
 * separate simulator process through the shell. For the second, runSim writes its inputs to a
 * fresh temporary directory, builds a quoted command, runs it, reads back the log and error text,
 * and deletes the directory. HeadlessKit changes the working directory of the whole process, so
 * nested ones must end in reverse order of creation.
 */
#include "tests/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/kit.h"
#include "platform/kit_control.h"
#include "platform/rgb565.h"

HeadlessKit::HeadlessKit(const std::string& dir, unsigned seed)
    : previousDir_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
  // Headless mode and the seed are set before InitKit, so the kit starts with them.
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
#ifdef WIFEXITED  // a wait status, as POSIX systems give it
  // An exit status of 3 gives 3; a command ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
  return status;
#endif
}

std::string quoted(const std::string& word) {
  std::string out = "'";
  // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string makeTempDir() {
  std::random_device random;
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (;;) {
    const std::filesystem::path dir = temp / ("torvak-test-" + std::to_string(random()));
    // False means the name was already taken, so another number is tried.
    if (std::filesystem::create_directory(dir)) return dir.string();
  }
}

Rgb backBufferPixel(int x, int y) {
  const kit::Rgb888 c = kit::ExpandRgb565(kit::BackBuffer()[y * kScreenWidth + x]);
  return {c.red, c.green, c.blue};
}

#include <fstream>
#include <sstream>

namespace {
std::string writeTemp(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}
// A file that cannot be opened gives an empty string, from which readSimLog makes no lines.
std::string slurp(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
}  // namespace

std::vector<nlohmann::json> readSimLog(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::istringstream log(slurp(path));
  for (std::string line; std::getline(log, line);) {
    lines.push_back(nlohmann::json::parse(line, nullptr, false));
  }
  return lines;
}

nlohmann::json SimRun::frame(int frameNumber) const {
  for (const nlohmann::json& line : lines) {
    // contains is false on a discarded line, so a cut-off line is passed over.
    if (line.contains("frame") && line["frame"] == frameNumber) return line;
  }
  return nullptr;
}

SimRun runSim(const std::string& scenario, const std::string& keys, int frames,
              const std::string& extraArgs, unsigned seed, const std::string& dataDir) {
  const std::string dir = makeTempDir();
  std::string command = quoted(TORVAK_SIM_PATH) + " --data " + quoted(dataDir) +
                        " --seed " + std::to_string(seed) + " --log " + quoted(dir + "/log.jsonl");
  if (!scenario.empty()) {
    command += " --scenario " + quoted(writeTemp(dir, "scenario.json", scenario));
  }
  if (!keys.empty()) command += " --keys " + quoted(writeTemp(dir, "keys.txt", keys));
  if (frames >= 0) command += " --frames " + std::to_string(frames);
  // extraArgs goes in unquoted, so the shell can split it into several arguments.
  command += " " + extraArgs + " 2>" + quoted(dir + "/errors.txt");

  SimRun run;
  run.exitCode = runCommand(command);
  run.errors = slurp(dir + "/errors.txt");
  run.lines = readSimLog(dir + "/log.jsonl");
  std::filesystem::remove_all(dir);
  return run;
}
