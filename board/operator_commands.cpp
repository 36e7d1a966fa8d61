/*
 * Carries out one operator command against the store and turns the outcome into text and an exit
 * status. Results go to standard output, complaints and progress to standard error.
 * runOperatorCommand chooses by the command's name, and a name it does not match prints the
 * store's counts. Apart from reverify, which plays replays in child processes from several threads
 * and writes the results back, the commands run on the calling thread.
 */
#include "board/operator_commands.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/utc_day.h"
#include "board/verifier_pool.h"
#include "board/verify.h"

namespace {

using json = nlohmann::json;

// Eighteen digits always fit in an int64_t, whose largest value has nineteen, so stoll cannot
// throw. Signs and spaces are refused: "-5" gives none.
std::optional<int64_t> runNumber(const std::string& text) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoll(text);
}

int hideRun(Store& store, const std::string& argument, bool hidden) {
  const std::optional<int64_t> id = runNumber(argument);
  // Text that is no number never reaches the store, and gets the same message as a number the
  // store does not know.
  if (!id || !store.hideRun(*id, hidden)) {
    std::fprintf(stderr, "torvak-board: there is no run %s\n", argument.c_str());
    return 1;
  }
  std::printf("run %lld %s\n", static_cast<long long>(*id), hidden ? "hidden" : "shown");
  return 0;
}

// A tag is six hex characters of a hash, so two players can share one; the count printed tells the
// operator how many were touched.
int hidePlayer(Store& store, const std::string& tag, bool hidden) {
  const int64_t players = store.hidePlayer(tag, hidden);
  if (players == 0) {
    std::fprintf(stderr, "torvak-board: no player has the tag %s\n", tag.c_str());
    return 1;
  }
  std::printf("%lld player%s with the tag %s %s\n", static_cast<long long>(players),
              players == 1 ? "" : "s", tag.c_str(), hidden ? "hidden" : "shown");
  return 0;
}

// Prints one JSON object a line. A tag without runs prints nothing and still returns 0.
int listRuns(Store& store, const std::string& tag) {
  for (const StoredRun& run : store.playerRuns(tag)) {
    // The id is written as text because readers that keep numbers as doubles are exact only up to
    // 2^53.
    json line = {{"run", std::to_string(run.id)}, {"status", run.status},
                 {"name", run.name},              {"tag", run.tag},
                 {"seed", run.seed},              {"frames", run.frames},
                 {"days", run.days},              {"kills", run.kills},
                 {"reason", run.reason},          {"daily", run.daily ? json(*run.daily) : json()},
                 {"submitted", isoTime(run.submittedMs)}, {"hidden", run.hidden},
                 {"verifications", run.verifications}};
    // With the default handler dump throws on invalid UTF-8; this one writes a replacement
    // character instead.
    std::printf("%s\n", line.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
  }
  return 0;
}

// Every stored run played again with this server's rules, several at once.
int reverify(const BoardOptions& options, Store& store) {
  // The list is taken once and only read afterwards, so the threads share it without a lock; runs
  // submitted later are not in it.
  const std::vector<int64_t> ids = store.allRuns();
  const VerifyLimits limits = defaultVerifyLimits();
  std::atomic<size_t> next{0};
  std::mutex printLock;
  size_t done = 0, changed = 0;
  const auto work = [&] {
    // The atomic step gives each index to one thread. With 3 runs and 2 threads, 0, 1 and 2 are
    // handed out, then the threads draw 3 and 4 and end.
    for (size_t i = next++; i < ids.size(); i = next++) {
      const std::optional<StoredRun> run = store.run(ids[i]);
      const std::optional<std::string> replay = store.replayOf(ids[i]);
      // A run skipped here is not counted, so done can end below ids.size().
      if (!run || !replay) continue;
      // Played outside the lock, so verifications overlap; the counters, the output and the
      // writing of results take turns.
      const Verdict verdict = verifyInChild(*replay, options.dataDir, limits);
      std::lock_guard lock(printLock);
      done += 1;
      // A server fault says nothing about the replay, so the stored result is left as it was.
      if (verdict.serverFault) {
        std::fprintf(stderr, "reverify: run %lld could not be verified: %s\n",
                     static_cast<long long>(run->id), verdict.reason.c_str());
      } else {
        const RunResult result = resultOf(verdict, store, run->submittedMs);
        // Changed means that acceptance flipped, or that both are accepted with different numbers.
        // A rejection with a new reason is not counted, though setResult still writes it.
        const bool differs = (run->status == "accepted") != result.accepted ||
                             (result.accepted && (run->frames != result.frames ||
                                                  run->days != result.days ||
                                                  run->kills != result.kills));
        store.setResult(run->id, result);
        if (differs) {
          changed += 1;
          std::fprintf(stderr, "reverify: run %lld was %s, is %s%s%s\n",
                       static_cast<long long>(run->id), run->status.c_str(),
                       result.accepted ? "accepted" : "rejected", result.accepted ? "" : ": ",
                       result.reason.c_str());
        }
      }
      std::fprintf(stderr, "reverify: %zu of %zu runs, %zu changed\n", done, ids.size(), changed);
    }
  };
  std::vector<std::thread> threads;
  // A count of 0 or less still gets one thread, or nothing would be verified.
  for (int i = 0; i < std::max(1, options.verifiers); ++i) threads.emplace_back(work);
  // The threads use this function's locals by reference, and the totals are read without the lock
  // below, so all must be joined first.
  for (std::thread& thread : threads) thread.join();
  std::printf("%zu runs verified again, %zu changed\n", done, changed);
  return 0;
}

}  // namespace

int runOperatorCommand(const BoardOptions& options, Store& store) {
  const std::string& command = options.command;
  if (command == "hide-run" || command == "show-run") {
    return hideRun(store, options.argument, command == "hide-run");
  }
  if (command == "hide-player" || command == "show-player") {
    return hidePlayer(store, options.argument, command == "hide-player");
  }
  if (command == "runs") return listRuns(store, options.argument);
  if (command == "reverify") return reverify(options, store);
  const StoreCounts counts = store.counts();
  std::printf("%s\n", json({{"players", counts.players},
                            {"replays", counts.replays},
                            {"runs", counts.runs},
                            {"waiting", counts.waiting},
                            {"verifications", counts.verifications},
                            {"runsVerifiedTwice", counts.runsVerifiedTwice}})
                          .dump()
                          .c_str());
  return 0;
}
