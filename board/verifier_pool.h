// The verifiers of this process: threads that take runs from the database's
// queue under a lease, play each again in a child process, and write what the
// server's own run found. A lease is renewed while its run is verified; a
// process that dies stops renewing, and another verifier takes the run once
// the lease has run out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/store.h"
#include "board/verify.h"

struct VerifierPool {
  Store store;
  std::string dataDir;
  VerifyLimits limits{};
  int64_t leaseMs = 60'000;
  std::function<void()> runWritten;  // after each result written

  std::atomic<bool> stopping{false};
  std::mutex lock;
  std::condition_variable wake;
  std::vector<std::string> heldLeases;  // tokens of the runs being verified here
  std::vector<std::thread> threads;
};

void startVerifiers(VerifierPool& pool, int count);
void wakeVerifiers(VerifierPool& pool);
// Takes no new run, waits for the runs being verified to be written.
void stopVerifiers(VerifierPool& pool);

// What a verdict means for the run: its result, and the day whose board it
// enters.
RunResult resultOf(const Verdict& verdict, Store& store, int64_t submittedMs);
