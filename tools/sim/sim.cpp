/*
 * Turns the command line into SimOptions and plays one headless game from them. runSim reads the
 * inputs, sets up the kit and then hands control to runTorvak, which calls back through hooks. The
 * hooks and the keyboard source share runSim's local variables: they choose the scripted keys,
 * count frames, take shots, write the log and feed the replay check. Failures found before the
 * game starts are thrown as SimInputError, while a failed shot or a replay difference is reported
 * at the end through the exit code.
 */
#include "tools/sim/sim.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>

#include "game/entry.h"
#include "input/key_script.h"
#include "platform/kit_control.h"
#include "program/options.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "state/battle_state.h"
#include "tools/sim/scenario.h"
#include "tools/sim/sim_error.h"
#include "tools/sim/state_log.h"
#include "tools/sim/wav_writer.h"

namespace {

// File names are UTF-8 on every system; a path made from a plain string would
// take Windows' narrow code page instead.
std::filesystem::path pathOf(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// The reverse of pathOf: the bytes stay UTF-8.
std::string nameOf(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

ShotRequest parseShot(const std::string& text) {
  // Splits at the first colon, so the file name may contain more of them. "e5:a.png" asks for
  // epitaph frame 5, "120:a.png" for frame 120 of the battle.
  const size_t colon = text.find(':');
  ShotRequest shot;
  std::string frame = text.substr(0, colon);
  if (!frame.empty() && frame[0] == 'e') {
    shot.epitaph = true;
    frame.erase(0, 1);
  }
  // At most ten digits are let through, which always fit in 64 bits, so stoll below cannot
  // overflow or meet a stray character.
  if (colon == std::string::npos || colon + 1 == text.size() || frame.empty() ||
      frame.size() > 10 || frame.find_first_not_of("0123456789") != std::string::npos) {
    throw SimInputError("--shot " + text + ": expected N:FILE or eN:FILE");
  }
  shot.frame = std::stoll(frame);
  // Made absolute now, because runSim changes the working directory before a shot is written.
  shot.path = nameOf(std::filesystem::absolute(pathOf(text.substr(colon + 1))));
  return shot;
}

// A null file means no log, and write then does nothing. Only a file opened here is owned and
// closed; stdout is left open.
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

// A shot's folder must be there and writable, and the file, if there, too.
void checkShotWritable(const ShotRequest& shot) {
  // parseShot has made the path absolute, so even a bare file name has a parent folder to check.
  const std::filesystem::path path = pathOf(shot.path);
  std::error_code error;
  const bool folderOk = std::filesystem::is_directory(path.parent_path(), error) &&
                        kit::MayWrite(nameOf(path.parent_path()));
  const bool fileOk = !std::filesystem::exists(path, error) ||
                      (!std::filesystem::is_directory(path, error) && kit::MayWrite(nameOf(path)));
  if (!folderOk || !fileOk) throw SimInputError(shot.path + ": cannot write the shot");
}

// Returns the path of a shot that could not be written, empty if none.
std::string takeShots(const std::vector<ShotRequest>& shots, bool epitaph, int64_t frame) {
  // Goes through the whole list even after a failure, so several shots of one frame each get their
  // try; the last failure is the one returned.
  std::string failed;
  for (const ShotRequest& shot : shots) {
    if (shot.epitaph == epitaph && shot.frame == frame && !kit::WriteBackBufferPng(shot.path)) {
      failed = shot.path;
    }
  }
  return failed;
}

}  // namespace

std::optional<SimOptions> parseSimOptions(int argc, char** argv) {
  CLI::App app{"torvak-sim: runs the game headless, deterministically"};
  SimOptions options;
  // Stands for "not given". The option accepts nothing below 0, so the two cannot be confused, and
  // --frames 0 remains a real request.
  int64_t frames = -1;
  std::vector<std::string> shots;
  app.add_option("--data", options.dataDir, "working directory; src/... resolves inside it");
  CLI::Option* seed = app.add_option("--seed", options.seed, "seed of the random generator")
                          ->check(CLI::Range(uint32_t{0}, std::numeric_limits<uint32_t>::max()));
  CLI::Option* frameLimit =
      app.add_option("--frames", frames, "run at most N frames of the frame loop")
          ->check(CLI::Range(int64_t{0}, std::numeric_limits<int64_t>::max()));
  CLI::Option* keys = app.add_option("--keys", options.keysPath, "key script");
  CLI::Option* scenario =
      app.add_option("--scenario", options.scenarioPath, "starting state (JSON)");
  app.add_option("--log", options.logPath, "per-frame JSON-lines state log; - for stdout");
  // Each --shot takes one value, so further shots need the option repeated.
  CLI::Option* shot =
      app.add_option("--shot", shots, "N:FILE or eN:FILE, PNG of a presented frame")
          ->allow_extra_args(false);
  CLI::Option* wav = app.add_option("--wav", options.wavPath, "everything the mixer played, as WAV");
  app.add_flag("--state-only", options.stateOnly,
               "the battle's state alone: nothing drawn or mixed, the same log, faster")
      ->excludes(shot, wav);
  app.add_option("--replay", options.replayPath,
                 "a game recorded by torvak --record, checked frame by frame")
      ->excludes(seed, frameLimit, keys, scenario);
  // The player's comforts, as the game takes them.
  for (const PlayerOption& option : kPlayerOptions) {
    if (option.places & kRunner) {
      app.add_flag("--" + std::string(option.name),
                   options.comforts.*std::get<bool Comforts::*>(option.field),
                   std::string(option.help));
    }
  }
  // CallForHelp is itself a ParseError and so is caught first; the empty result tells main to
  // leave with 0.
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
  const Replay replay = options.replayPath.empty() ? Replay{} : loadReplay(options.replayPath);
  for (const ShotRequest& shot : options.shots) checkShotWritable(shot);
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
    // Entered only after the key script, scenario, replay and log have been opened, so their
    // relative paths count from the folder the tool was started in.
    std::filesystem::current_path(pathOf(options.dataDir), error);
    if (error) throw SimInputError(options.dataDir + ": cannot enter the data folder");
  }

  kit::UseHeadless(true);
  kit::UseStateOnly(options.stateOnly);
  kit::SetRandomSeed(options.seed);
  int64_t nextFrame = 1;  // the frame that the next keyboard read precedes
  bool onEpitaph = false;
  // The lambda reads nextFrame and onEpitaph at each keyboard read, so the hooks steer the keys by
  // changing them. The epitaph has no battle frame and asks the script for -1.
  kit::SetKeyboardSource([&](uint8_t state[256]) { keys.fill(onEpitaph ? -1 : nextFrame, state); });
  std::optional<ReplayPlayer> player;
  if (!options.replayPath.empty()) {
    player.emplace(replay);
    player->prepareKit();
  }
  if (wav) kit::SetAudioSink([&](const int16_t* samples, int n) { wav->write(samples, n); });

  int64_t framesRun = 0;
  int32_t lastFrame = 0;
  int epitaphFrames = 0;
  // The frame hook can stop the run only after a frame has been presented, so a limit of 0 has to
  // close the window beforehand.
  if (options.frames && *options.frames == 0) kit::CloseWindow();

  RunHooks hooks;
  hooks.spawnScheduleOn = scenario.spawnSchedule;
  std::string failedShot;
  hooks.beforeMusic = [&](Giant&, int32_t& frameNumber, int32_t& skyPhase) {
    scenario.apply(frameNumber, skyPhase);
    // A scenario that starts at frame 100 makes the first keyboard read use the keys of frame 101.
    nextFrame = int64_t{frameNumber} + 1;
    lastFrame = frameNumber;
    if (player) player->started();
  };
  hooks.framePresented = [&](int32_t frameNumber, int32_t, const Giant&) {
    lastFrame = frameNumber;
    nextFrame = int64_t{frameNumber} + 1;
    const std::string failed = takeShots(options.shots, false, frameNumber);
    // Kept until the end of the run; a later shot that succeeds does not erase it.
    if (!failed.empty()) failedShot = failed;
    // The started sounds are taken on every frame, with or without a log, so a line carries only
    // those begun since the previous one and the list does not grow.
    log.write(frameLogLine(*battle, kit::TakeStartedSounds()));
    framesRun += 1;
    // Counts frames played, not frame numbers: with --frames 60, a scenario starting at frame 3000
    // still gets 60 frames.
    if (options.frames && framesRun >= *options.frames) kit::CloseWindow();
    if (player) player->framePresented(frameNumber);
  };
  hooks.loopEnded = [&] {
    onEpitaph = true;
    if (player) player->loopEnded();
  };
  // The epitaph numbers its own frames, which is why its shots are requested separately with the e
  // prefix.
  hooks.epitaphFramePresented = [&](int epitaphFrame) {
    epitaphFrames = epitaphFrame;
    const std::string failed = takeShots(options.shots, true, epitaphFrame);
    if (!failed.empty()) failedShot = failed;
    log.write(epitaphLogLine(epitaphFrame));
    if (player) player->epitaphFramePresented(epitaphFrame);
  };
  hooks.epitaphEnded = [&](bool waitedForKey) {
    if (player) player->epitaphEnded(waitedForKey);
  };

  PlayOptions play;
  play.comforts = options.comforts;
  int exitCode = runTorvak(hooks, play);
  // Logs the game's own exit code, before a replay difference or a failed shot turns the tool's
  // result into 1.
  log.write(endLogLine(lastFrame, epitaphFrames, exitCode));
  // Both callbacks hold references to locals of this function, so they must be removed before it
  // returns.
  kit::SetKeyboardSource(nullptr);
  kit::SetAudioSink(nullptr);
  if (player) {
    // An empty difference means the replay matched. Either message goes to stderr, so it does not
    // mix with a log written to stdout.
    const std::string difference = player->difference(exitCode);
    std::fprintf(stderr, "torvak-sim: %s: %s\n", options.replayPath.c_str(),
                 difference.empty() ? player->summary().c_str() : difference.c_str());
    if (!difference.empty()) exitCode = 1;
  }
  if (!failedShot.empty()) {
    std::fprintf(stderr, "torvak-sim: %s: cannot write the shot\n", failedShot.c_str());
    exitCode = 1;
  }
  return exitCode;
}
