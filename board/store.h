// The board's storage, one small interface over SQLite and PostgreSQL: a
// record of functions that each backend fills (store_sqlite.cpp,
// store_postgres.cpp). Every value reaches the database as a parameter.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The database cannot be opened, or does not answer now: the caller answers
// 503 or tries again later.
struct StoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A run as the API and the operator show it. frames, days and kills are the
// server's own run's, set once it is accepted.
struct StoredRun {
  int64_t id = 0;
  std::string status;  // queued, verifying, accepted, rejected
  std::string name;
  std::string tag;
  uint32_t seed = 0;
  std::optional<std::string> daily;  // YYYY-MM-DD
  int32_t frames = 0;
  int32_t days = 0;
  uint32_t kills = 0;
  std::string reason;
  int64_t submittedMs = 0;  // milliseconds since 1970 (UTC)
  bool hidden = false;      // the run or its player
  int32_t verifications = 0;
};

struct BoardEntry {
  int64_t run = 0;
  std::string name;
  std::string tag;
  int32_t frames = 0;
  int32_t days = 0;
  uint32_t kills = 0;
  int64_t submittedMs = 0;
};

struct NewRun {
  std::string keyHash;  // hex SHA-256 of the player's key
  std::string tag;
  std::string name;
  std::string replaySha;  // hex SHA-256 of the replay text
  std::string replay;
  uint32_t seed = 0;
  int64_t submittedMs = 0;
};

enum class SubmitOutcome { Queued, Duplicate, QueueFull };

struct SubmitResult {
  SubmitOutcome outcome = SubmitOutcome::Queued;
  int64_t run = 0;     // the new run, or the earlier one of a duplicate
  std::string status;  // the earlier run's, for a duplicate
};

// A run taken from the queue under a lease: the token proves the lease.
struct ClaimedRun {
  int64_t id = 0;
  std::string token;
  std::string replay;
  uint32_t seed = 0;
  int64_t submittedMs = 0;
};

struct RunResult {
  bool accepted = false;
  std::string reason;
  int32_t frames = 0;
  int32_t days = 0;
  uint32_t kills = 0;
  std::optional<std::string> daily;
};

struct StoreCounts {
  int64_t players = 0;
  int64_t replays = 0;
  int64_t runs = 0;
  int64_t waiting = 0;        // queued or verifying
  int64_t verifications = 0;  // results written, over all runs
  int64_t runsVerifiedTwice = 0;
};

struct Store {
  // One transaction: the duplicate check, the queue's bound, the player
  // (whose name becomes the one sent), the replay and the run.
  std::function<SubmitResult(const NewRun&, int64_t queueLimit)> submit;
  std::function<std::optional<StoredRun>(int64_t id)> run;
  std::function<std::optional<std::string>(int64_t id)> replayOf;
  // Each player's best accepted run, of every seed or of one day's board.
  std::function<std::vector<BoardEntry>(const std::optional<std::string>& day, int limit,
                                        int offset)>
      board;
  // The day's seed: candidate is stored when the day has none yet, and the
  // stored one is returned, so every process sharing the database agrees.
  std::function<uint32_t(const std::string& day, uint32_t candidate)> dailySeed;
  std::function<std::optional<uint32_t>(const std::string& day)> findDailySeed;
  std::function<std::vector<std::string>(uint32_t seed)> daysOfSeed;
  // The queue: the oldest waiting run, or one whose lease ran out.
  std::function<std::optional<ClaimedRun>(int64_t nowMs, int64_t leaseMs)> claim;
  std::function<void(const std::vector<std::string>& tokens, int64_t untilMs)> renewLeases;
  // False when the lease was lost (another verifier holds the run now).
  std::function<bool(int64_t id, const std::string& token, const RunResult&)> finish;
  std::function<void(int64_t id, const std::string& token)> handBack;
  // The operator's side.
  std::function<bool(int64_t id, bool hidden)> hideRun;
  std::function<int64_t(const std::string& tag, bool hidden)> hidePlayer;
  std::function<std::vector<StoredRun>(const std::string& tag)> playerRuns;
  std::function<std::vector<int64_t>()> allRuns;
  std::function<void(int64_t id, const RunResult&)> setResult;
  std::function<StoreCounts()> counts;
};

// sqlite:PATH or postgresql://...; throws StoreUnavailable.
Store openStore(const std::string& url);
Store openSqliteStore(const std::string& path);
Store openPostgresStore(const std::string& uri);
