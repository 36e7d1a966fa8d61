#include "replay/replay_recorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "input/input_error.h"
#include "platform/kit_control.h"
#include "replay/battle_checksum.h"
#include "replay/replay_file.h"
#include "state/battle_state.h"

namespace {

// Whole lines go out in one write each time, so a game killed at any moment
// leaves no line cut off; a second of play at most is lost.
constexpr auto kFlushPeriod = std::chrono::seconds(1);

std::vector<uint8_t> keysDown() {
  std::vector<uint8_t> codes;
  for (int code = 0; code < 256; ++code) {
    if (battle->keyState[code]) codes.push_back(static_cast<uint8_t>(code));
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

RunHooks ReplayRecorder::hooks() { return watchRun(*this); }

void ReplayRecorder::started() {
  gameStarted = true;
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
  tally.framePresented(frameNumber);
  if (frameNumber % kReplayCheckInterval == 0) {
    // A checksum ends the run too, so a file cut after it holds every key
    // before it.
    closeRun();
    write(replayCheckLine({frameNumber, battleChecksum(*battle)}));
    flush();
  } else if (std::chrono::steady_clock::now() - lastFlush >= kFlushPeriod) {
    flush();
  }
}

void ReplayRecorder::loopEnded() {
  closeRun();
  if (tally.lastFrame % kReplayCheckInterval != 0 || tally.lastFrame == 0) {
    write(replayCheckLine({tally.lastFrame, battleChecksum(*battle)}));
  }
  tally.loopEnded();
  flush();
}

void ReplayRecorder::closeRun() {
  if (!runKeys.empty()) write(replayRuleLine(runFirst, runLast, runKeys));
  runKeys.clear();
  runFirst = runLast = 0;
}

std::string ReplayRecorder::finish(int exitCode) {
  if (!gameStarted) {
    // The game never started (no display): there is nothing to replay.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return {};
  }
  write(replayEndingLine(tally.ending(), tally.endingFrame()));
  write(replayOutcomeLine(tally.outcome(exitCode)));
  flush();
  if (file && std::fclose(file) != 0 && writeError.empty()) {
    writeError = std::strerror(errno);
    failedAfterFrame = tally.lastFrame;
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
    failedAfterFrame = tally.lastFrame;
  }
  pending.clear();
}
