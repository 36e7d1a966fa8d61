// The board's verification: a sent replay played again with the game's own
// code from its seed and keys, every checksum compared, and the figures the
// board ranks by taken from this run, never from the replay's outcome line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A sent replay is at most this long (the body's cap holds it too).
constexpr size_t kMaxReplayBytes = 1024 * 1024;
// The longest battle the board takes: ten hours at 60 frames a second.
constexpr int32_t kMaxReplayFrames = 2'160'000;

struct Verdict {
  bool accepted = false;
  std::string reason;  // for a person, when refused: "the checksum differs at frame 120"
  uint32_t seed = 0;
  int32_t frames = 0;  // the server's own run: the battle's last frame number
  int32_t days = 0;    // the epitaph's days and nights (frameNumber / kDayFrames)
  uint32_t kills = 0;
  // The server, not the replay, failed (the verifier could not start, the
  // data folder is missing): try again later rather than refuse the run.
  bool serverFault = false;
};

struct Precheck {
  int status = 0;  // 0 fine, else 422 with the reason
  std::string reason;
  uint32_t seed = 0;
  int32_t frames = 0;  // as the replay claims them: its last checksum's frame
};

// A reason as a person may be shown it and the board may store it, whatever
// bytes a replay put in it: valid UTF-8 (a byte that is not becomes U+FFFD),
// no control characters (each becomes a space), at most kMaxReasonBytes.
constexpr size_t kMaxReasonBytes = 300;
std::string reasonText(std::string_view text);

// The cheap checks before queueing, reading the text once and playing
// nothing: a replay of this format version, of a game that reached its
// epitaph, of at most kMaxReplayFrames frames.
Precheck precheckReplay(std::string_view text);

// Plays the replay again in this process on the headless kit, with the
// battle's state alone (nothing drawn or mixed), from the game's data folder
// (the one holding src/). The kit is the process's own: one verification at
// a time, from one thread; the current folder is given back after.
Verdict verifyReplayHere(std::string_view text, const std::string& dataDir);

struct VerifyLimits {
  double cpuSecondsPerKiloFrame;  // CPU time allowed per 1000 frames claimed
  double cpuSecondsCap;           // and never more than this
  size_t memoryBytes;             // the child's address space
};
VerifyLimits defaultVerifyLimits();
// The CPU time a replay of `frames` frames may take under those limits.
double cpuSecondsFor(int32_t frames, const VerifyLimits& limits);

// The same in a child process, torvak-board-verify, so that a replay that
// finds a fault in the game (a crash, a hang, memory without end) costs the
// child only: limited in CPU time and memory, with no network. Safe to call
// from many threads at once. A child that dies or overruns refuses the
// replay; one that cannot start is the server's fault.
Verdict verifyInChild(std::string_view text, const std::string& dataDir, const VerifyLimits&);
// The same with the verifying program named (the tests' probe).
Verdict verifyInChild(std::string_view text, const std::string& dataDir, const VerifyLimits&,
                      const std::string& program);
// Where torvak-board-verify is: beside the running program, else where the
// package installs it (../lib/torvak-board/ from the program's folder);
// empty when in neither.
std::string findVerifierProgram();
