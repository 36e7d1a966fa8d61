#include "tools/sim/sim.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "game/entry.h"
#include "platform/kit_control.h"
#include "tools/sim/key_script.h"
#include "tools/sim/scenario.h"
#include "tools/sim/sim_error.h"
#include "tools/sim/state_log.h"
#include "tools/sim/wav_writer.h"

namespace {

ShotRequest parseShot(const std::string& text) {
  const size_t colon = text.find(':');
  ShotRequest shot;
  std::string frame = text.substr(0, colon);
  if (!frame.empty() && frame[0] == 'e') {
    shot.epitaph = true;
    frame.erase(0, 1);
  }
  if (colon == std::string::npos || colon + 1 == text.size() || frame.empty() ||
      frame.size() > 10 || frame.find_first_not_of("0123456789") != std::string::npos) {
    throw SimInputError("--shot " + text + ": expected N:FILE or eN:FILE");
  }
  shot.frame = std::stoll(frame);
  shot.path = std::filesystem::absolute(text.substr(colon + 1)).string();
  return shot;
}

struct LogFile {
  std::FILE* file = nullptr;
  bool owned = false;
  ~LogFile() {
    if (owned) std::fclose(file);
  }
  void write(const std::string& line) {
    if (file) std::fwrite(line.data(), 1, line.size(), file);
  }
};

void takeShots(const std::vector<ShotRequest>& shots, bool epitaph, int64_t frame) {
  for (const ShotRequest& shot : shots) {
    if (shot.epitaph == epitaph && shot.frame == frame) kit::WriteBackBufferPng(shot.path);
  }
}

}  // namespace

std::optional<SimOptions> parseSimOptions(int argc, char** argv) {
  CLI::App app{"torvak-sim: runs the game headless, deterministically"};
  SimOptions options;
  int64_t frames = -1;
  std::vector<std::string> shots;
  app.add_option("--data", options.dataDir, "working directory; src/... resolves inside it");
  app.add_option("--seed", options.seed, "seed of the random generator")->check(CLI::NonNegativeNumber);
  app.add_option("--frames", frames, "run at most N frames of the frame loop")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--keys", options.keysPath, "key script");
  app.add_option("--scenario", options.scenarioPath, "starting state (JSON)");
  app.add_option("--log", options.logPath, "per-frame JSON-lines state log; - for stdout");
  app.add_option("--shot", shots, "N:FILE or eN:FILE, PNG of a presented frame")
      ->allow_extra_args(false);
  app.add_option("--wav", options.wavPath, "everything the mixer played, as WAV");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    throw SimInputError(error.what());
  }
  if (frames >= 0) options.frames = frames;
  for (const std::string& shot : shots) options.shots.push_back(parseShot(shot));
  return options;
}

int runSim(const SimOptions& options) {
  // Every input is read and checked before the game starts.
  const KeyScript keys = options.keysPath.empty() ? KeyScript{} : loadKeyScript(options.keysPath);
  const Scenario scenario =
      options.scenarioPath.empty() ? Scenario{} : loadScenario(options.scenarioPath);
  LogFile log;
  if (options.logPath == "-") {
    log.file = stdout;
  } else if (!options.logPath.empty()) {
    log.file = std::fopen(options.logPath.c_str(), "w");
    if (!log.file) throw SimInputError(options.logPath + ": cannot write the log");
    log.owned = true;
  }
  std::unique_ptr<WavWriter> wav;
  if (!options.wavPath.empty()) wav = std::make_unique<WavWriter>(options.wavPath);
  if (!options.dataDir.empty()) {
    std::error_code error;
    std::filesystem::current_path(options.dataDir, error);
    if (error) throw SimInputError(options.dataDir + ": cannot enter the data folder");
  }

  kit::UseHeadless(true);
  kit::SetRandomSeed(options.seed);
  int64_t nextFrame = 1;  // the frame that the next keyboard read precedes
  bool onEpitaph = false;
  kit::SetKeyboardSource([&](uint8_t state[256]) { keys.fill(onEpitaph ? -1 : nextFrame, state); });
  if (wav) kit::SetAudioSink([&](const int16_t* samples, int n) { wav->write(samples, n); });

  int64_t framesRun = 0;
  int32_t lastFrame = 0;
  int epitaphFrames = 0;
  if (options.frames && *options.frames == 0) kit::CloseWindow();

  RunHooks hooks;
  hooks.spawnScheduleOn = scenario.spawnSchedule;
  hooks.beforeMusic = [&](Giant&, int32_t& frameNumber, int32_t& skyPhase) {
    scenario.apply(frameNumber, skyPhase);
    nextFrame = int64_t{frameNumber} + 1;
    lastFrame = frameNumber;
  };
  hooks.framePresented = [&](int32_t frameNumber, int32_t skyPhase, const Giant& giant) {
    lastFrame = frameNumber;
    nextFrame = int64_t{frameNumber} + 1;
    takeShots(options.shots, false, frameNumber);
    log.write(frameLogLine(frameNumber, skyPhase, giant, kit::TakeStartedSounds()));
    framesRun += 1;
    if (options.frames && framesRun >= *options.frames) kit::CloseWindow();
  };
  hooks.loopEnded = [&] { onEpitaph = true; };
  hooks.epitaphFramePresented = [&](int epitaphFrame) {
    epitaphFrames = epitaphFrame;
    takeShots(options.shots, true, epitaphFrame);
    log.write(epitaphLogLine(epitaphFrame));
  };

  const int exitCode = runTorvak(hooks);
  log.write(endLogLine(lastFrame, epitaphFrames, exitCode));
  kit::SetKeyboardSource(nullptr);
  kit::SetAudioSink(nullptr);
  return exitCode;
}
