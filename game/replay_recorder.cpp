#include "game/replay_recorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "game/battle_checksum.h"
#include "game/input_error.h"
#include "game/replay_file.h"
#include "platform/kit_control.h"
#include "state/battle_state.h"

namespace {

// Whole lines go out in one write each time, so a game killed at any moment
// leaves no line cut off; a second of play at most is lost.
constexpr auto kFlushPeriod = std::chrono::seconds(1);

std::vector<uint8_t> keysDown() {
  std::vector<uint8_t> codes;
  for (int code = 0; code < 256; ++code) {
    if (keyState[code]) codes.push_back(static_cast<uint8_t>(code));
  }
  return codes;
}

}  // namespace

ReplayRecorder::ReplayRecorder(const std::string& path) : path(path) {
  file = std::fopen(path.c_str(), "wb");
  if (!file) throw InputError(path + ": cannot write the replay: " + std::strerror(errno));
  // Unbuffered: each flush hands its whole lines to the system at once, so a
  // failed write is seen at the flush that made it.
  std::setvbuf(file, nullptr, _IONBF, 0);
  write(replayHeaderLine());
  flush();
  if (!writeError.empty()) throw InputError(path + ": cannot write the replay: " + writeError);
}

ReplayRecorder::~ReplayRecorder() {
  if (file) std::fclose(file);
}

RunHooks ReplayRecorder::hooks() {
  RunHooks hooks;
  hooks.beforeMusic = [this](Giant& giant, int32_t&, int32_t&) { started(giant); };
  hooks.framePresented = [this](int32_t frameNumber, int32_t, const Giant&) {
    framePresented(frameNumber);
  };
  hooks.loopEnded = [this] { loopEnded(); };
  hooks.epitaphFramePresented = [this](int epitaphFrame) { epitaphFramePresented(epitaphFrame); };
  hooks.epitaphEnded = [this](bool waitedForKey) { epitaphEnded(waitedForKey); };
  return hooks;
}

void ReplayRecorder::started(const Giant& giantToWatch) {
  giant = &giantToWatch;
  write(replaySeedLine(kit::RandomSeed()));
  flush();
}

void ReplayRecorder::framePresented(int32_t frameNumber) {
  // keyState still holds what the keyboard read before this frame gave.
  std::vector<uint8_t> keys = keysDown();
  if (keys != runKeys || frameNumber != runLast + 1) {
    closeRun();
    runKeys = std::move(keys);
    runFirst = frameNumber;
  }
  runLast = frameNumber;
  lastFrame = frameNumber;
  if (frameNumber % kReplayCheckInterval == 0) {
    // A checksum ends the run too, so a file cut after it holds every key
    // before it.
    closeRun();
    write(replayCheckLine({frameNumber, battleChecksum(frameNumber, *giant)}));
    flush();
  } else if (std::chrono::steady_clock::now() - lastFlush >= kFlushPeriod) {
    flush();
  }
}

void ReplayRecorder::loopEnded() {
  closeRun();
  if (lastFrame % kReplayCheckInterval != 0 || lastFrame == 0) {
    write(replayCheckLine({lastFrame, battleChecksum(lastFrame, *giant)}));
  }
  faded = fadeCounter == 0;
  kills = killCount;
  flush();
}

void ReplayRecorder::closeRun() {
  if (!runKeys.empty()) write(replayRuleLine(runFirst, runLast, runKeys));
  runKeys.clear();
  runFirst = runLast = 0;
}

std::string ReplayRecorder::finish(int exitCode) {
  if (!giant) {
    // The game never started (no display): there is nothing to replay.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return {};
  }
  if (!faded) {
    write(replayEndingLine(ReplayEnding::ClosedInBattle, lastFrame));
  } else if (endedByKey) {
    write(replayEndingLine(ReplayEnding::EndedByKey, 0));
  } else {
    write(replayEndingLine(ReplayEnding::ClosedInEpitaph, epitaphFrames));
  }
  write(replayOutcomeLine({lastFrame, epitaphFrames, kills, exitCode & 0xFF}));
  flush();
  if (file && std::fclose(file) != 0 && writeError.empty()) {
    writeError = std::strerror(errno);
    failedAfterFrame = lastFrame;
  }
  file = nullptr;
  if (writeError.empty()) return {};
  return path + ": the replay could not be written after frame " +
         std::to_string(failedAfterFrame) + ": " + writeError;
}

void ReplayRecorder::flush() {
  lastFlush = std::chrono::steady_clock::now();
  if (!writeError.empty()) return;
  errno = 0;
  if (std::fwrite(pending.data(), 1, pending.size(), file) != pending.size() ||
      std::fflush(file) != 0) {
    writeError = errno != 0 ? std::strerror(errno) : "nothing was written";
    failedAfterFrame = lastFrame;
  }
  pending.clear();
}
