/*
 * Runs the threads that claim runs from the store, verify each in a child process and write the
 * outcome back. The verifier loops and the lease keeper share heldLeases under pool.lock: a loop
 * lists its token before verifying and removes it after the write, and the keeper renews whatever
 * is listed. They all sleep on pool.wake, so one notice reaches every waiting thread, and the
 * stopping flag ends their loops.
 */
#include "board/verifier_pool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "board/utc_day.h"

namespace {

using namespace std::chrono_literals;

void logVerification(const ClaimedRun& run, const Verdict& verdict, double seconds) {
  if (verdict.serverFault) {
    std::fprintf(stderr, "verify run %lld: could not be verified here (%s); handed back\n",
                 static_cast<long long>(run.id), verdict.reason.c_str());
  } else if (verdict.accepted) {
    std::fprintf(stderr, "verify run %lld: accepted, seed %u, %d frames, %d days, %u kills, %.2f s\n",
                 static_cast<long long>(run.id), verdict.seed, verdict.frames, verdict.days,
                 verdict.kills, seconds);
  } else {
    std::fprintf(stderr, "verify run %lld: rejected: %s, %.2f s\n", static_cast<long long>(run.id),
                 verdict.reason.c_str(), seconds);
  }
}

void forgetLease(VerifierPool& pool, const std::string& token) {
  std::lock_guard lock(pool.lock);
  std::erase(pool.heldLeases, token);
}

// Writes the result, trying again while the database does not answer: the
// lease keeps the run ours meanwhile.
void writeResult(VerifierPool& pool, const ClaimedRun& run, const Verdict& verdict) {
  for (int attempt = 0;; ++attempt) {
    try {
      if (verdict.serverFault) {
        pool.store.handBack(run.id, run.token);
      } else if (!pool.store.finish(run.id, run.token, resultOf(verdict, pool.store, run.submittedMs))) {
        std::fprintf(stderr, "verify run %lld: its lease ran out; another verifier has it\n",
                     static_cast<long long>(run.id));
      }
      return;
    } catch (const StoreUnavailable& error) {
      // Attempts 0 to 120 make 121 tries with 120 pauses of half a second, about a minute of
      // waiting. After that the verdict is dropped, and the caller stops listing the lease for
      // renewal.
      if (attempt == 120) {
        std::fprintf(stderr, "verify run %lld: result not written (%s)\n",
                     static_cast<long long>(run.id), error.what());
        return;
      }
      std::this_thread::sleep_for(500ms);
    }
  }
}

void verifierLoop(VerifierPool& pool) {
  while (!pool.stopping) {
    std::optional<ClaimedRun> run;
    try {
      // When the store is unavailable, run stays empty and the thread takes the same pause as for
      // an empty queue.
      run = pool.store.claim(nowMs(), pool.leaseMs);
    } catch (const StoreUnavailable& error) {
      std::fprintf(stderr, "verify: database: %s\n", error.what());
    }
    if (!run) {
      std::unique_lock lock(pool.lock);
      // No condition is needed: a notice, a timeout or a chance wakeup all lead back to the
      // stopping test and another claim.
      pool.wake.wait_for(lock, 500ms);
      continue;
    }
    {
      // Listed before the verification starts, because the keeper renews only the tokens it finds
      // here.
      std::lock_guard lock(pool.lock);
      pool.heldLeases.push_back(run->token);
    }
    const auto start = std::chrono::steady_clock::now();
    const Verdict verdict = verifyInChild(run->replay, pool.dataDir, pool.limits);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    logVerification(*run, verdict, seconds);
    writeResult(pool, *run, verdict);
    // Must follow writeResult, whose retries may outlast the lease unless it is still being
    // renewed.
    forgetLease(pool, run->token);
    if (pool.runWritten) pool.runWritten();
    if (verdict.serverFault) {
      // The verifier cannot run here now: wait before taking the run again.
      std::unique_lock lock(pool.lock);
      // The condition keeps wakeVerifiers from cutting this pause short; only stopping or the full
      // two seconds ends it.
      pool.wake.wait_for(lock, 2s, [&] { return pool.stopping.load(); });
    }
  }
}

// Renews every lease held here a few times within each lease's length.
void leaseKeeper(VerifierPool& pool) {
  while (!pool.stopping) {
    std::vector<std::string> tokens;
    {
      std::unique_lock lock(pool.lock);
      // With the default lease of 60000 ms this wakes every 15 seconds, or sooner on a notice,
      // which merely renews early.
      pool.wake.wait_for(lock, std::chrono::milliseconds(pool.leaseMs / 4));
      // Works on a copy so that the lock is not held during the database call, which would block
      // the verifier loops.
      tokens = pool.heldLeases;
    }
    if (tokens.empty()) continue;
    try {
      pool.store.renewLeases(tokens, nowMs() + pool.leaseMs);
    } catch (const StoreUnavailable& error) {
      std::fprintf(stderr, "verify: leases not renewed: %s\n", error.what());
    }
  }
}

}  // namespace

// A rejected run carries only its reason: the figures and the daily board are filled in for
// accepted runs alone.
RunResult resultOf(const Verdict& verdict, Store& store, int64_t submittedMs) {
  RunResult result;
  result.accepted = verdict.accepted;
  result.reason = verdict.reason;
  if (!verdict.accepted) return result;
  result.frames = verdict.frames;
  result.days = verdict.days;
  result.kills = verdict.kills;
  result.daily = dailyBoardOf(store.daysOfSeed(verdict.seed), submittedMs, verdict.frames);
  return result;
}

// Starts one thread more than count, for the lease keeper. The threads hold a reference to the
// pool, so it must stay in place until stopVerifiers has joined them.
void startVerifiers(VerifierPool& pool, int count) {
  if (count <= 0) return;
  for (int i = 0; i < count; ++i) pool.threads.emplace_back(verifierLoop, std::ref(pool));
  pool.threads.emplace_back(leaseKeeper, std::ref(pool));
}

void wakeVerifiers(VerifierPool& pool) { pool.wake.notify_all(); }

void stopVerifiers(VerifierPool& pool) {
  // Set before the notice so that woken threads see it. It is not cleared again, so threads
  // started on a stopped pool would end at once.
  pool.stopping = true;
  pool.wake.notify_all();
  for (std::thread& thread : pool.threads) thread.join();
  pool.threads.clear();
}
