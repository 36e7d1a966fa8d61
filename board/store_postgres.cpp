// The board's storage in PostgreSQL, shared by every torvak-board process of
// one board: the front ends and the verifier-only processes. A replay is
// stored once, whichever front end takes it (its hash is unique); verifiers
// claim runs with
// FOR UPDATE SKIP LOCKED, so none waits for another's claim.
#include <pqxx/pqxx>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>

#include "board/store.h"

namespace {

constexpr int64_t kSchemaLock = 0x746f7276616b;  // "torvak": one process makes the tables

// CREATE ... IF NOT EXISTS leaves a table that is already there as it is, so a column added here
// does not reach an existing database. A run's status moves from 'queued' to 'verifying' to
// 'accepted' or 'rejected'; frames, days, kills, reason and daily stay NULL until a verdict is
// written. Seeds and kills are BIGINT because a uint32_t goes up to 4294967295, past the
// 2147483647 that INTEGER holds.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  id BIGSERIAL PRIMARY KEY,
  key_hash TEXT NOT NULL UNIQUE,
  tag TEXT NOT NULL,
  name TEXT NOT NULL,
  hidden BOOLEAN NOT NULL DEFAULT FALSE);
CREATE INDEX IF NOT EXISTS players_tag ON players(tag);
CREATE TABLE IF NOT EXISTS replays (
  sha256 TEXT PRIMARY KEY,
  text TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS runs (
  id BIGSERIAL PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players(id),
  replay_sha256 TEXT NOT NULL UNIQUE REFERENCES replays(sha256),
  seed BIGINT NOT NULL,
  submitted BIGINT NOT NULL,
  status TEXT NOT NULL,
  lease_token TEXT,
  lease_until BIGINT,
  attempts INTEGER NOT NULL DEFAULT 0,
  verifications INTEGER NOT NULL DEFAULT 0,
  frames INTEGER, days INTEGER, kills BIGINT,
  reason TEXT,
  daily TEXT,
  hidden BOOLEAN NOT NULL DEFAULT FALSE);
CREATE INDEX IF NOT EXISTS runs_status ON runs(status, id);
CREATE INDEX IF NOT EXISTS runs_player ON runs(player_id);
CREATE INDEX IF NOT EXISTS runs_daily ON runs(daily);
CREATE INDEX IF NOT EXISTS runs_lease ON runs(lease_token);
CREATE TABLE IF NOT EXISTS daily_seeds (
  day TEXT PRIMARY KEY,
  seed BIGINT NOT NULL);
)";

// Connections taken for one call each; one that failed is dropped, and the
// next call opens a new one.
struct Pool {
  std::string uri;
  std::mutex lock;
  // Open connections with no transaction on them, used as a stack: the one returned last is taken
  // first.
  std::vector<std::unique_ptr<pqxx::connection>> idle;
};

// Runs work on a pooled or new connection and hands its result back. The pool's lock is held only
// while the list is touched, not while connecting or querying, so calls run side by side. The
// result is kept in a variable, so work must return a value; callers with nothing to say return 0.
// Database errors leave as StoreUnavailable.
template <typename Work>
auto withConnection(Pool& pool, Work&& work) {
  std::unique_ptr<pqxx::connection> connection;
  {
    std::lock_guard lock(pool.lock);
    if (!pool.idle.empty()) {
      connection = std::move(pool.idle.back());
      pool.idle.pop_back();
    }
  }
  try {
    // The opening is inside the try block, so a server that cannot be reached gives
    // StoreUnavailable, as a failed query does.
    if (!connection) connection = std::make_unique<pqxx::connection>(pool.uri);
    // work must end its transaction before it returns, because libpqxx allows one open transaction
    // on a connection. The callers do so by making the transaction a local of the lambda. If work
    // throws, the push below is skipped and the connection is closed on the way out.
    auto result = work(*connection);
    std::lock_guard lock(pool.lock);
    // This bounds the idle connections, not the open ones. If 40 calls overlap and then all
    // return, 32 connections are kept and the other 8 close.
    if (pool.idle.size() < 32) pool.idle.push_back(std::move(connection));
    return result;
  } catch (const pqxx::broken_connection& error) {
    throw StoreUnavailable(std::string("PostgreSQL: ") + error.what());
  } catch (const pqxx::failure& error) {
    throw StoreUnavailable(std::string("PostgreSQL: ") + error.what());
  } catch (const pqxx::usage_error& error) {
    throw StoreUnavailable(std::string("PostgreSQL: ") + error.what());
  }
}

// as<std::string>() throws on SQL NULL, so a column that may be NULL has to be tested first.
std::optional<std::string> textOrNone(const pqxx::field& field) {
  if (field.is_null()) return std::nullopt;
  return field.as<std::string>();
}

// The column order is a contract with readRun, which reads by position 0 to 12: a change here
// needs the same change there. The coalesce calls give a run without a verdict zeros and an empty
// reason, since as<>() would throw on their NULLs. daily stays nullable, and hidden is true if
// either the run or its player is hidden. Callers append their WHERE clause straight after the
// join.
constexpr const char* kRunColumns =
    "r.id, r.status, p.name, p.tag, r.seed, r.daily, coalesce(r.frames, 0),"
    " coalesce(r.days, 0), coalesce(r.kills, 0), coalesce(r.reason, ''), r.submitted,"
    " r.hidden OR p.hidden, r.verifications FROM runs r JOIN players p ON p.id = r.player_id";

StoredRun readRun(const pqxx::row& row) {
  StoredRun run;
  run.id = row[0].as<int64_t>();
  run.status = row[1].as<std::string>();
  run.name = row[2].as<std::string>();
  run.tag = row[3].as<std::string>();
  // Read as 64 bits and then narrowed: a seed such as 4000000000 does not fit a signed 32-bit
  // integer.
  run.seed = uint32_t(row[4].as<int64_t>());
  run.daily = textOrNone(row[5]);
  run.frames = row[6].as<int32_t>();
  run.days = row[7].as<int32_t>();
  run.kills = uint32_t(row[8].as<int64_t>());
  run.reason = row[9].as<std::string>();
  run.submittedMs = row[10].as<int64_t>();
  run.hidden = row[11].as<bool>();
  run.verifications = row[12].as<int32_t>();
  return run;
}

// Makes the token that marks one claim of a run. finish and handBack match on it, so two claims
// must not share one: four 32-bit draws give 128 bits.
std::string newToken() {
  std::random_device device;
  // Four groups of 8 hex digits make 32 characters, and the last byte is for the terminating zero.
  // %08x pads with zeros, so a draw of 0x1f becomes 0000001f and the length stays fixed.
  char text[33];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
  return text;
}

// NULL for none: libpqxx 6.4 passes a null char pointer as SQL NULL.
const char* orNull(const std::optional<std::string>& text) {
  // The pointer leads into the optional's own string, so the optional must outlive the query it is
  // passed to.
  return text ? text->c_str() : nullptr;
}

}  // namespace

// Makes the tables if needed, then fills a Store with functions that go through one shared pool.
// The first connection is made here, so an unreachable database throws StoreUnavailable at opening
// and not at the first request.
Store openPostgresStore(const std::string& uri) {
  // A database that does not answer is a 503 within seconds, not a hang.
  setenv("PGCONNECT_TIMEOUT", "5", 0);
  // Each function below holds a copy of this pointer, so the pool lives as long as the last of
  // them, including those in copies of the Store.
  auto pool = std::make_shared<Pool>();
  pool->uri = uri;
  withConnection(*pool, [](pqxx::connection& c) {
    pqxx::work work(c);
    // Two sessions running CREATE TABLE IF NOT EXISTS at once can still collide in PostgreSQL's
    // catalogue. The lock makes the second wait until the first has committed, and it is released
    // with the transaction, so nothing has to unlock it.
    work.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
    // Plain exec, because a call with parameters takes a single statement and the schema holds
    // several.
    work.exec(kSchema);
    work.commit();
    return 0;
  });
  Store store;

  // Stores a run, or answers with the earlier run of the same replay, or refuses when the queue is
  // full. The early returns leave without a commit, which rolls the transaction back.
  store.submit = [pool](const NewRun& run, int64_t queueLimit) {
    return withConnection(*pool, [&](pqxx::connection& c) {
      // Takes the transaction as its base type because it is called from two kinds: the work
      // transaction first, and a nontransaction after a clash.
      const auto earlierRun = [&](pqxx::transaction_base& work) -> std::optional<SubmitResult> {
        const pqxx::result rows = work.exec_params(
            "SELECT id, status FROM runs WHERE replay_sha256 = $1", run.replaySha);
        if (rows.empty()) return std::nullopt;
        return SubmitResult{SubmitOutcome::Duplicate, rows[0][0].as<int64_t>(),
                            rows[0][1].as<std::string>()};
      };
      try {
        pqxx::work work(c);
        // Looked up before the queue is measured, so a replay sent again gets its run's id and
        // status even while the queue is full.
        if (std::optional<SubmitResult> earlier = earlierRun(work)) return *earlier;
        // Front ends sending at the same moment may each pass the bound, so
        // the queue may overshoot by a few runs: no lock is held across
        // submissions, and their commits are synced together.
        const int64_t waiting = work.exec_params1(
            "SELECT count(*) FROM runs WHERE status IN ('queued', 'verifying')")[0].as<int64_t>();
        // With a limit of 100, a run is taken while 99 wait and refused when 100 do. Runs being
        // verified count as waiting.
        if (waiting >= queueLimit) return SubmitResult{SubmitOutcome::QueueFull, 0, ""};
        // DO UPDATE rather than DO NOTHING, because RETURNING yields no row for a skipped insert
        // and exec_params1 demands exactly one. A known key gets the new name but keeps its stored
        // tag.
        const int64_t player =
            work.exec_params1("INSERT INTO players (key_hash, tag, name) VALUES ($1, $2, $3)"
                              " ON CONFLICT (key_hash) DO UPDATE SET name = excluded.name"
                              " RETURNING id",
                              run.keyHash, run.tag, run.name)[0]
                .as<int64_t>();
        // The replay goes in before the run, whose replay_sha256 refers to it.
        work.exec_params(
            "INSERT INTO replays (sha256, text) VALUES ($1, $2) ON CONFLICT DO NOTHING",
            run.replaySha, run.replay);
        const int64_t id =
            work.exec_params1("INSERT INTO runs (player_id, replay_sha256, seed, submitted,"
                              " status) VALUES ($1, $2, $3, $4, 'queued') RETURNING id",
                              player, run.replaySha, int64_t{run.seed}, run.submittedMs)[0]
                .as<int64_t>();
        work.commit();
        return SubmitResult{SubmitOutcome::Queued, id, "queued"};
      } catch (const pqxx::unique_violation&) {
        // The same replay sent at the same moment through another connection.
        pqxx::nontransaction work(c);
        // Of two overlapping submissions the second gets past the first check, then fails on the
        // unique replay_sha256 of runs. Its transaction has been rolled back and destroyed by now,
        // which frees the connection for this lookup, and the winner's run is reported as the
        // duplicate. If no such run is found, the rethrown error becomes StoreUnavailable in
        // withConnection.
        if (std::optional<SubmitResult> earlier = earlierRun(work)) return *earlier;
        throw;
      }
    });
  };

  // A single SELECT needs no transaction block, so the reading functions use nontransaction, which
  // lets each statement stand alone.
  store.run = [pool](int64_t id) {
    return withConnection(*pool, [&](pqxx::connection& c) -> std::optional<StoredRun> {
      pqxx::nontransaction work(c);
      const pqxx::result rows =
          work.exec_params(std::string("SELECT ") + kRunColumns + " WHERE r.id = $1", id);
      if (rows.empty()) return std::nullopt;
      return readRun(rows[0]);
    });
  };

  store.replayOf = [pool](int64_t id) {
    return withConnection(*pool, [&](pqxx::connection& c) -> std::optional<std::string> {
      pqxx::nontransaction work(c);
      const pqxx::result rows = work.exec_params(
          "SELECT t.text FROM runs r JOIN replays t ON t.sha256 = r.replay_sha256 WHERE r.id = $1",
          id);
      if (rows.empty()) return std::nullopt;
      return rows[0][0].as<std::string>();
    });
  };

  // Ranks players by their best accepted run, for one day or, with no day, over all runs. Hidden
  // runs are dropped before row_number picks the best, so a player whose top run is hidden is
  // shown with the next one. If A has runs of 12 days with 300 and 280 kills and B one of 13 days
  // with 5, the board is B, then A with 300. Equal scores go to the earlier submission, and the
  // final id makes the order total, so pages cut by LIMIT and OFFSET do not shuffle ties.
  store.board = [pool](const std::optional<std::string>& day, int limit, int offset) {
    return withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::nontransaction work(c);
      const pqxx::result rows = work.exec_params(
          "SELECT id, name, tag, frames, days, kills, submitted FROM ("
          " SELECT r.id, p.name, p.tag, r.frames, r.days, r.kills, r.submitted,"
          "  row_number() OVER (PARTITION BY r.player_id"
          "   ORDER BY r.days DESC, r.kills DESC, r.submitted, r.id) AS best"
          " FROM runs r JOIN players p ON p.id = r.player_id"
          " WHERE r.status = 'accepted' AND NOT r.hidden AND NOT p.hidden"
          "  AND ($1::text IS NULL OR r.daily = $1::text)"
          ") ranked WHERE best = 1 ORDER BY days DESC, kills DESC, submitted, id"
          " LIMIT $2 OFFSET $3",
          orNull(day), limit, offset);
      std::vector<BoardEntry> entries;
      for (const pqxx::row& row : rows) {
        BoardEntry entry;
        entry.run = row[0].as<int64_t>();
        entry.name = row[1].as<std::string>();
        entry.tag = row[2].as<std::string>();
        entry.frames = row[3].as<int32_t>();
        entry.days = row[4].as<int32_t>();
        entry.kills = uint32_t(row[5].as<int64_t>());
        entry.submittedMs = row[6].as<int64_t>();
        entries.push_back(entry);
      }
      return entries;
    });
  };

  // Looks without creating: a day that has no seed yet gives nullopt, unlike dailySeed.
  store.findDailySeed = [pool](const std::string& day) {
    return withConnection(*pool, [&](pqxx::connection& c) -> std::optional<uint32_t> {
      pqxx::nontransaction work(c);
      const pqxx::result rows = work.exec_params("SELECT seed FROM daily_seeds WHERE day = $1", day);
      if (rows.empty()) return std::nullopt;
      return uint32_t(rows[0][0].as<int64_t>());
    });
  };

  // Fixes a day's seed at the first candidate stored. If two front ends offer 7 and 9 for one day,
  // the second insert waits for the first to commit and then does nothing, and both callers get 7.
  store.dailySeed = [pool](const std::string& day, uint32_t candidate) {
    return withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::work work(c);
      work.exec_params("INSERT INTO daily_seeds (day, seed) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                       day, int64_t{candidate});
      // Read back instead of returning candidate, which may have lost. Under the default READ
      // COMMITTED level this statement sees a row committed while the insert above was waiting.
      const uint32_t seed = uint32_t(
          work.exec_params1("SELECT seed FROM daily_seeds WHERE day = $1", day)[0].as<int64_t>());
      work.commit();
      return seed;
    });
  };

  // Returns a list because seeds are not unique: two days may have the same one.
  store.daysOfSeed = [pool](uint32_t seed) {
    return withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::nontransaction work(c);
      std::vector<std::string> days;
      for (const pqxx::row& row :
           work.exec_params("SELECT day FROM daily_seeds WHERE seed = $1 ORDER BY day",
                            int64_t{seed})) {
        days.push_back(row[0].as<std::string>());
      }
      return days;
    });
  };

  // Hands out the run with the lowest id that is queued or whose lease has run out. With nowMs
  // 1000 and leaseMs 60000 the lease ends at 61000, and another claim can take the run from 61001
  // on, as the comparison is strict. Taking it over replaces the token, which shuts out the
  // previous holder.
  store.claim = [pool](int64_t nowMs, int64_t leaseMs) {
    return withConnection(*pool, [&](pqxx::connection& c) -> std::optional<ClaimedRun> {
      pqxx::work work(c);
      ClaimedRun claimed;
      claimed.token = newToken();
      const pqxx::result rows = work.exec_params(
          "UPDATE runs SET status = 'verifying', lease_token = $1, lease_until = $2,"
          " attempts = attempts + 1 WHERE id = (SELECT id FROM runs"
          " WHERE status = 'queued' OR (status = 'verifying' AND lease_until < $3)"
          " ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED)"
          " RETURNING id, seed, submitted,"
          " (SELECT text FROM replays WHERE sha256 = runs.replay_sha256)",
          claimed.token, nowMs + leaseMs, nowMs);
      // Committed before the rows are read, which works because a pqxx::result holds its data on
      // the client. The claim therefore stands before the caller sees it.
      work.commit();
      if (rows.empty()) return std::nullopt;
      claimed.id = rows[0][0].as<int64_t>();
      claimed.seed = uint32_t(rows[0][1].as<int64_t>());
      claimed.submittedMs = rows[0][2].as<int64_t>();
      claimed.replay = rows[0][3].as<std::string>();
      return claimed;
    });
  };

  // Extends the leases in one transaction: either every update is kept or none. A token that no
  // longer matches a run changes nothing and is not reported.
  store.renewLeases = [pool](const std::vector<std::string>& tokens, int64_t untilMs) {
    withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::work work(c);
      for (const std::string& token : tokens) {
        work.exec_params("UPDATE runs SET lease_until = $1 WHERE lease_token = $2", untilMs, token);
      }
      work.commit();
      return 0;
    });
  };

  // Records a verdict only if the run still carries this token, and says whether it did. A
  // verifier whose run was claimed again gets false and its result is dropped. An expired lease
  // alone does not refuse it: until another claim replaces the token, a late result still counts.
  // Clearing the token means a second call with it gives false.
  store.finish = [pool](int64_t id, const std::string& token, const RunResult& result) {
    return withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::work work(c);
      const pqxx::result changed = work.exec_params(
          "UPDATE runs SET status = $1, reason = $2, frames = $3, days = $4, kills = $5,"
          " daily = $6, lease_token = NULL, lease_until = NULL,"
          " verifications = verifications + 1 WHERE id = $7 AND lease_token = $8",
          result.accepted ? "accepted" : "rejected", result.reason, result.frames, result.days,
          int64_t{result.kills}, orNull(result.daily), id, token);
      work.commit();
      return changed.affected_rows() == 1;
    });
  };

  // Gives up a claim without a verdict. The run keeps its id and so its old place in the queue,
  // and attempts keeps counting the claim. A token that has been replaced leaves the run alone.
  store.handBack = [pool](int64_t id, const std::string& token) {
    withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::work work(c);
      work.exec_params("UPDATE runs SET status = 'queued', lease_token = NULL, lease_until = NULL"
                       " WHERE id = $1 AND lease_token = $2",
                       id, token);
      work.commit();
      return 0;
    });
  };

  store.hideRun = [pool](int64_t id, bool hidden) {
    return withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::work work(c);
      const pqxx::result changed =
          work.exec_params("UPDATE runs SET hidden = $1 WHERE id = $2", hidden, id);
      work.commit();
      // PostgreSQL counts matched rows, even those that already had the value, so this is false
      // only when there is no such run.
      return changed.affected_rows() == 1;
    });
  };

  // Tags are not unique, so one call may change several players; the count tells how many matched.
  store.hidePlayer = [pool](const std::string& tag, bool hidden) {
    return withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::work work(c);
      const pqxx::result changed =
          work.exec_params("UPDATE players SET hidden = $1 WHERE tag = $2", hidden, tag);
      work.commit();
      return int64_t(changed.affected_rows());
    });
  };

  store.playerRuns = [pool](const std::string& tag) {
    return withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::nontransaction work(c);
      std::vector<StoredRun> runs;
      for (const pqxx::row& row : work.exec_params(
               std::string("SELECT ") + kRunColumns + " WHERE p.tag = $1 ORDER BY r.id", tag)) {
        runs.push_back(readRun(row));
      }
      return runs;
    });
  };

  store.allRuns = [pool]() {
    return withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::nontransaction work(c);
      std::vector<int64_t> ids;
      for (const pqxx::row& row : work.exec("SELECT id FROM runs ORDER BY id")) {
        ids.push_back(row[0].as<int64_t>());
      }
      return ids;
    });
  };

  // Overwrites a verdict by id alone, with no lease token asked for, and counts one more
  // verification. An unknown id changes nothing and is not reported.
  store.setResult = [pool](int64_t id, const RunResult& result) {
    withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::work work(c);
      work.exec_params(
          "UPDATE runs SET status = $1, reason = $2, frames = $3, days = $4, kills = $5,"
          " daily = $6, verifications = verifications + 1 WHERE id = $7",
          result.accepted ? "accepted" : "rejected", result.reason, result.frames, result.days,
          int64_t{result.kills}, orNull(result.daily), id);
      work.commit();
      return 0;
    });
  };

  store.counts = [pool]() {
    return withConnection(*pool, [&](pqxx::connection& c) {
      pqxx::nontransaction work(c);
      // One statement, so the six figures come from the same snapshot. They fill StoreCounts by
      // position, so the two orders must agree. Runs verified 1, 1 and 3 times give a sum of 5 and
      // one run verified more than once; the coalesce is for an empty table, where sum is NULL.
      const pqxx::row row = work.exec1(
          "SELECT (SELECT count(*) FROM players), (SELECT count(*) FROM replays),"
          " (SELECT count(*) FROM runs),"
          " (SELECT count(*) FROM runs WHERE status IN ('queued', 'verifying')),"
          " (SELECT coalesce(sum(verifications), 0) FROM runs),"
          " (SELECT count(*) FROM runs WHERE verifications > 1)");
      return StoreCounts{row[0].as<int64_t>(), row[1].as<int64_t>(), row[2].as<int64_t>(),
                         row[3].as<int64_t>(), row[4].as<int64_t>(), row[5].as<int64_t>()};
    });
  };
  return store;
}
