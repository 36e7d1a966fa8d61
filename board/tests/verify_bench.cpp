// The verifier's CPU time a game beside the full runner's, in one run:
//   verify_bench [ROUNDS]
// For each game (the recorded replays that reach their epitaph, and
// play.unchanged's 19,752-frame seed 7 game recorded headless), the best of
// ROUNDS (3) runs of: torvak-sim --replay, the runner drawing and mixing
// every frame; torvak-sim --replay --state-only; verifyReplayHere in this
// process; and verifyInChild, the sandboxed child as the server runs it,
// its CPU time and its wall time from start to verdict. Prints figures and
// asserts nothing about them; exits 1 only if a game is not accepted.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/tests/verify_support.h"
#include "board/verify.h"

namespace {

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double childrenCpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ownCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The CPU time of a run of the runner, a program of its own.
double runnerCpu(const std::string& arguments) {
  const double before = childrenCpu();
  const ProgramRun run = runSimProgram(arguments);
  if (run.status != 0) std::fprintf(stderr, "torvak-sim %s: %s", arguments.c_str(), run.err.c_str());
  return childrenCpu() - before;
}

double best(int rounds, const std::function<double()>& measure) {
  double least = 1e300;
  for (int i = 0; i < rounds; ++i) least = std::min(least, measure());
  return least;
}

struct Game {
  std::string name;
  std::string text;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::vector<Game> games;
  for (const std::string& path : finishedRecordedReplays()) {
    games.push_back({std::filesystem::path(path).stem().string(), readFile(path)});
  }
  games.push_back({"seed 7, headless", recordHeadless(7, keysInTurn(20000, 24))});

  std::printf("CPU seconds a game, best of %d (the child: CPU, then wall from start to verdict)\n\n",
              rounds);
  std::printf("| game | frames | runner | runner --state-only | verifier here | verifier child "
              "| child wall |\n|---|---|---|---|---|---|---|\n");
  int status = 0;
  for (const Game& game : games) {
    const Verdict verdict = verifyReplayHere(game.text, TORVAK_DATA_DIR);
    if (!verdict.accepted) {
      std::fprintf(stderr, "%s: refused: %s\n", game.name.c_str(), verdict.reason.c_str());
      status = 1;
      continue;
    }
    const std::string file = writeTempFile(game.text);
    const double full = best(rounds, [&] { return runnerCpu("--replay '" + file + "'"); });
    const double stateOnly =
        best(rounds, [&] { return runnerCpu("--replay '" + file + "' --state-only"); });
    std::filesystem::remove(file);
    const double here = best(rounds, [&] {
      const double before = ownCpu();
      verifyReplayHere(game.text, TORVAK_DATA_DIR);
      return ownCpu() - before;
    });
    double wall = 1e300;
    const double child = best(rounds, [&] {
      const double before = childrenCpu();
      const auto start = std::chrono::steady_clock::now();
      const Verdict inChild =
          verifyInChild(game.text, TORVAK_DATA_DIR, defaultVerifyLimits(), TORVAK_VERIFIER_PATH);
      wall = std::min(
          wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (!inChild.accepted) status = 1;
      return childrenCpu() - before;
    });
    std::printf("| %s | %d | %.3f | %.3f | %.3f | %.3f | %.3f |\n", game.name.c_str(),
                verdict.frames, full, stateOnly, here, child, wall);
  }
  return status;
}
