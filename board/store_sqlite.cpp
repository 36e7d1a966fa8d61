// The board's storage in one SQLite file: WAL, so readers never wait for the
// writer; one writing connection behind a lock; a busy timeout for another
// process holding the file; every commit synced, so a run answered 202
// survives a crash.
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <variant>

#include "board/store.h"

namespace {

using Value = std::variant<std::nullptr_t, int64_t, std::string>;

// Owns one connection. SQLite usually gives a handle even when opening fails, and that one must be
// closed too; closing a null handle does nothing.
struct Db {
  sqlite3* handle = nullptr;
  ~Db() { sqlite3_close_v2(handle); }
};

// The message belongs to the connection's latest error, so this must be called before anything
// else uses the handle. A null handle means SQLite could not allocate one.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw StoreUnavailable(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One statement, bound and stepped.
struct Statement {
  sqlite3* db;
  sqlite3_stmt* stmt = nullptr;

  // Prepares the SQL and binds the values in order. SQLite keeps its own copy of the SQL, so
  // callers may pass the c_str() of a temporary string.
  Statement(sqlite3* db, const char* sql, const std::vector<Value>& values) : db(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) fail(db, "prepare");
    for (size_t i = 0; i < values.size(); ++i) {
      // SQL parameters are numbered from 1, the vector from 0.
      const int at = int(i) + 1;
      int rc = SQLITE_OK;
      if (std::holds_alternative<int64_t>(values[i])) {
        rc = sqlite3_bind_int64(stmt, at, std::get<int64_t>(values[i]));
      } else if (std::holds_alternative<std::string>(values[i])) {
        const std::string& text = std::get<std::string>(values[i]);
        // SQLITE_TRANSIENT makes SQLite copy the text. The values are usually a temporary list
        // that is gone by the time step() runs, so a borrowed pointer would dangle.
        rc = sqlite3_bind_text(stmt, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
      } else {
        rc = sqlite3_bind_null(stmt, at);
      }
      if (rc != SQLITE_OK) fail(db, "bind");
    }
  }
  // Finalizing also ends the statement's hold on the database, so where a Statement goes out of
  // scope matters: before a COMMIT, and before its connection goes back to the readers.
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // True when a row is ready, false at the end. Other codes throw StoreUnavailable, including a
  // lock still held by another process when the busy timeout runs out.
  bool step() {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db, "step");
  }
  // SQLite gives 0 for a NULL column here; call isNull first where the difference matters.
  int64_t integer(int column) { return sqlite3_column_int64(stmt, column); }
  bool isNull(int column) { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }
  std::string text(int column) {
    // The text is fetched before its length, since sqlite3_column_bytes then gives the size of
    // that same UTF-8 form. Using the length keeps zero bytes inside the text, and a NULL column
    // becomes an empty string.
    const unsigned char* value = sqlite3_column_text(stmt, column);
    return value ? std::string(reinterpret_cast<const char*>(value),
                               size_t(sqlite3_column_bytes(stmt, column)))
                 : std::string();
  }
};

// Runs one or more statements that take no values and whose rows are not needed.
void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // Copied first, because the message is SQLite's memory and is freed on the next line, before
    // the throw.
    const std::string message = error ? error : "error";
    sqlite3_free(error);
    throw StoreUnavailable(message);
  }
}

// The same tables as in PostgreSQL, with SQLite's types: INTEGER holds 64 bits, enough for an
// unsigned 32-bit seed or kill count, and hidden is 0 or 1. The unique replay_sha256 allows one
// run per replay.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  key_hash TEXT NOT NULL UNIQUE,
  tag TEXT NOT NULL,
  name TEXT NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS players_tag ON players(tag);
CREATE TABLE IF NOT EXISTS replays (
  sha256 TEXT PRIMARY KEY,
  text TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS runs (
  id INTEGER PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id),
  replay_sha256 TEXT NOT NULL UNIQUE REFERENCES replays(sha256),
  seed INTEGER NOT NULL,
  submitted INTEGER NOT NULL,
  status TEXT NOT NULL,
  lease_token TEXT,
  lease_until INTEGER,
  attempts INTEGER NOT NULL DEFAULT 0,
  verifications INTEGER NOT NULL DEFAULT 0,
  frames INTEGER, days INTEGER, kills INTEGER,
  reason TEXT,
  daily TEXT,
  hidden INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS runs_status ON runs(status, id);
CREATE INDEX IF NOT EXISTS runs_player ON runs(player_id);
CREATE INDEX IF NOT EXISTS runs_daily ON runs(daily);
CREATE TABLE IF NOT EXISTS daily_seeds (
  day TEXT PRIMARY KEY,
  seed INTEGER NOT NULL);
)";

// Opens one connection, for the writer or a reader. If a step throws, the Db closes the handle.
std::unique_ptr<Db> openConnection(const std::string& path) {
  auto db = std::make_unique<Db>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db->handle, flags, nullptr) != SQLITE_OK) {
    fail(db->handle, path);
  }
  sqlite3_busy_timeout(db->handle, 5000);
  // synchronous and foreign_keys belong to the connection and not to the file, so they must be set
  // on each one opened; without the last, the REFERENCES clauses would not be enforced.
  exec(db->handle, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
  return db;
}

// The writer and a few readers; a reader is taken for one call.
struct Connections {
  // Held for the whole of a writing call. It keeps one caller's statements and its sqlite3_changes
  // count from mixing with another's on the shared writer.
  std::mutex writeLock;
  std::unique_ptr<Db> writer;
  std::mutex readersLock;
  std::vector<std::unique_ptr<Db>> idleReaders;
  // Must name a real file: readers open it by themselves, and with ":memory:" each connection
  // would have a separate, empty database.
  std::string path;

  // A borrowed connection that goes back when this object is destroyed. In the functions below it
  // is declared before the Statement, so the Statement is finalized first and no open read
  // snapshot returns to the list.
  struct Reader {
    Connections& owner;
    std::unique_ptr<Db> db;
    ~Reader() {
      std::lock_guard lock(owner.readersLock);
      // Past 16 idle readers the connection stays in db and is closed with it. This limits what is
      // kept, not how many may be open at once.
      if (owner.idleReaders.size() < 16) owner.idleReaders.push_back(std::move(db));
    }
    sqlite3* operator*() const { return db->handle; }
  };

  // Takes an idle reader or opens another, so a call does not wait for one to come free.
  Reader reader() {
    {
      std::lock_guard lock(readersLock);
      if (!idleReaders.empty()) {
        std::unique_ptr<Db> db = std::move(idleReaders.back());
        idleReaders.pop_back();
        return Reader{*this, std::move(db)};
      }
    }
    // Opened after the lock is released, so a slow open does not hold up other readers.
    return Reader{*this, openConnection(path)};
  }
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
struct WriteTransaction {
  sqlite3* db;
  bool done = false;
  // IMMEDIATE takes the write lock at the start, so what the transaction reads stays true until it
  // writes, even with other processes on the file. If this throws, no transaction is open and the
  // destructor does not run.
  explicit WriteTransaction(sqlite3* db) : db(db) { exec(db, "BEGIN IMMEDIATE"); }
  void commit() {
    exec(db, "COMMIT");
    // Set only after COMMIT has succeeded; if it throws, the destructor still rolls back.
    done = true;
  }
  ~WriteTransaction() {
    // The result is ignored because a destructor must not throw, least of all while another error
    // is on its way out.
    if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
};

// Read by position in readRun, so the two must change together. No coalesce is needed: Statement
// gives 0 or an empty string for NULL.
constexpr const char* kRunColumns =
    "r.id, r.status, p.name, p.tag, r.seed, r.daily, r.frames, r.days, r.kills, r.reason, "
    "r.submitted, r.hidden OR p.hidden, r.verifications FROM runs r JOIN players p ON "
    "p.id = r.player_id";

StoredRun readRun(Statement& row) {
  StoredRun run;
  run.id = row.integer(0);
  run.status = row.text(1);
  run.name = row.text(2);
  run.tag = row.text(3);
  run.seed = uint32_t(row.integer(4));
  // daily is tested for NULL because text() would turn a run without a day into one with an empty
  // day.
  if (!row.isNull(5)) run.daily = row.text(5);
  run.frames = int32_t(row.integer(6));
  run.days = int32_t(row.integer(7));
  run.kills = uint32_t(row.integer(8));
  run.reason = row.text(9);
  run.submittedMs = row.integer(10);
  run.hidden = row.integer(11) != 0;
  run.verifications = int32_t(row.integer(12));
  return run;
}

// One token per claim, 128 random bits as 32 hex digits plus the terminating zero. It is what
// finish, handBack and renewLeases match on.
std::string newToken() {
  std::random_device device;
  char text[33];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
  return text;
}

}  // namespace

// Creates the tables on the writer before a reader can open the file. The functions share
// connections through a shared_ptr, so the file stays open as long as one of them exists.
Store openSqliteStore(const std::string& path) {
  auto connections = std::make_shared<Connections>();
  connections->path = path;
  connections->writer = openConnection(path);
  exec(connections->writer->handle, kSchema);
  Store store;

  store.submit = [connections](const NewRun& run, int64_t queueLimit) {
    std::lock_guard lock(connections->writeLock);
    sqlite3* db = connections->writer->handle;
    // Declared after the lock, so on an early return the rollback runs before the lock is
    // released. Because the transaction holds the write lock from its start, the duplicate check
    // and the queue count cannot go stale, and no unique clash has to be handled later.
    WriteTransaction transaction(db);
    SubmitResult result;
    {
      // The statements here sit in blocks of their own so that they are finalized before COMMIT.
      // One with RETURNING is stepped just once, to its row, and SQLite refuses to commit while a
      // write statement is unfinished.
      Statement earlier(db, "SELECT id, status FROM runs WHERE replay_sha256 = ?",
                        {run.replaySha});
      if (earlier.step()) {
        result.outcome = SubmitOutcome::Duplicate;
        result.run = earlier.integer(0);
        result.status = earlier.text(1);
        return result;
      }
    }
    {
      Statement waiting(db, "SELECT count(*) FROM runs WHERE status IN ('queued', 'verifying')",
                        {});
      waiting.step();
      // The bound is exact: with a limit of 3 and 2 waiting the run goes in, and the next is
      // refused. A duplicate has returned before this point, so a full queue does not hide it.
      if (waiting.integer(0) >= queueLimit) {
        result.outcome = SubmitOutcome::QueueFull;
        return result;
      }
    }
    int64_t player = 0;
    {
      // The update makes RETURNING give the id for a known key as well; DO NOTHING would return no
      // row. The name is refreshed and the tag stays as first stored.
      Statement upsert(db,
                       "INSERT INTO players (key_hash, tag, name) VALUES (?, ?, ?) "
                       "ON CONFLICT (key_hash) DO UPDATE SET name = excluded.name RETURNING id",
                       {run.keyHash, run.tag, run.name});
      upsert.step();
      player = upsert.integer(0);
    }
    // Before the run, because foreign keys are enforced and the run refers to this row. A
    // temporary Statement is finalized at the end of the line.
    Statement(db, "INSERT INTO replays (sha256, text) VALUES (?, ?) ON CONFLICT DO NOTHING",
              {run.replaySha, run.replay})
        .step();
    {
      Statement insert(db,
                       "INSERT INTO runs (player_id, replay_sha256, seed, submitted, status) "
                       "VALUES (?, ?, ?, ?, 'queued') RETURNING id",
                       {player, run.replaySha, int64_t{run.seed}, run.submittedMs});
      insert.step();
      result.run = insert.integer(0);
    }
    transaction.commit();
    result.status = "queued";
    return result;
  };

  store.run = [connections](int64_t id) -> std::optional<StoredRun> {
    auto reader = connections->reader();
    // The joined string lives until the end of this declaration, which is long enough, as the SQL
    // is prepared within it.
    Statement row(*reader, (std::string("SELECT ") + kRunColumns + " WHERE r.id = ?").c_str(),
                  {id});
    if (!row.step()) return std::nullopt;
    return readRun(row);
  };

  store.replayOf = [connections](int64_t id) -> std::optional<std::string> {
    auto reader = connections->reader();
    Statement row(*reader,
                  "SELECT t.text FROM runs r JOIN replays t ON t.sha256 = r.replay_sha256 "
                  "WHERE r.id = ?",
                  {id});
    if (!row.step()) return std::nullopt;
    return row.text(0);
  };

  // Keeps each player's best accepted, visible run, then sorts those: more days, then more kills,
  // then the earlier submission, then the lower id. A run of 9 days and 10 kills beats one of 8
  // days and 500. Hidden rows are left out before the best is chosen, so a hidden run does not
  // take its player off the board if another accepted run exists.
  store.board = [connections](const std::optional<std::string>& day, int limit, int offset) {
    auto reader = connections->reader();
    Statement rows(*reader,
                   "SELECT id, name, tag, frames, days, kills, submitted FROM ("
                   " SELECT r.id, p.name, p.tag, r.frames, r.days, r.kills, r.submitted,"
                   "  row_number() OVER (PARTITION BY r.player_id"
                   "   ORDER BY r.days DESC, r.kills DESC, r.submitted, r.id) AS best"
                   " FROM runs r JOIN players p ON p.id = r.player_id"
                   " WHERE r.status = 'accepted' AND r.hidden = 0 AND p.hidden = 0"
                   "  AND (?1 IS NULL OR r.daily = ?1)"
                   ") WHERE best = 1 ORDER BY days DESC, kills DESC, submitted, id"
                   " LIMIT ?2 OFFSET ?3",
                   {day ? Value(*day) : Value(nullptr), int64_t{limit}, int64_t{offset}});
    std::vector<BoardEntry> entries;
    while (rows.step()) {
      BoardEntry entry;
      entry.run = rows.integer(0);
      entry.name = rows.text(1);
      entry.tag = rows.text(2);
      entry.frames = int32_t(rows.integer(3));
      entry.days = int32_t(rows.integer(4));
      entry.kills = uint32_t(rows.integer(5));
      entry.submittedMs = rows.integer(6);
      entries.push_back(entry);
    }
    return entries;
  };

  store.findDailySeed = [connections](const std::string& day) -> std::optional<uint32_t> {
    auto reader = connections->reader();
    Statement row(*reader, "SELECT seed FROM daily_seeds WHERE day = ?", {day});
    if (!row.step()) return std::nullopt;
    return uint32_t(row.integer(0));
  };

  // The capture copies store as it stands now, so findDailySeed must be assigned before this line;
  // in an earlier copy it would be empty and the call would throw.
  store.dailySeed = [connections, store](const std::string& day, uint32_t candidate) {
    // A day that already has its seed is answered by a reader, without waiting for the write lock.
    if (std::optional<uint32_t> seed = store.findDailySeed(day)) return *seed;
    std::lock_guard lock(connections->writeLock);
    sqlite3* db = connections->writer->handle;
    // Another caller may have stored a seed since the look above, so the insert gives way to it
    // and the stored value is read back. With candidates 7 and 9 for one day, whichever is stored
    // first is returned to both.
    Statement(db, "INSERT INTO daily_seeds (day, seed) VALUES (?, ?) ON CONFLICT DO NOTHING",
              {day, int64_t{candidate}})
        .step();
    Statement row(db, "SELECT seed FROM daily_seeds WHERE day = ?", {day});
    row.step();
    return uint32_t(row.integer(0));
  };

  store.daysOfSeed = [connections](uint32_t seed) {
    auto reader = connections->reader();
    Statement rows(*reader, "SELECT day FROM daily_seeds WHERE seed = ? ORDER BY day",
                   {int64_t{seed}});
    std::vector<std::string> days;
    while (rows.step()) days.push_back(rows.text(0));
    return days;
  };

  // Claims the lowest id that is queued or whose lease has ended before nowMs. Choosing and
  // marking are one UPDATE, and SQLite lets one writer in at a time, so two processes cannot take
  // the same run. A lease set at 1000 for 60000 ms can be taken over from 61001.
  store.claim = [connections](int64_t nowMs, int64_t leaseMs) -> std::optional<ClaimedRun> {
    std::lock_guard lock(connections->writeLock);
    sqlite3* db = connections->writer->handle;
    ClaimedRun claimed;
    claimed.token = newToken();
    std::string sha;
    {
      Statement row(db,
                    "UPDATE runs SET status = 'verifying', lease_token = ?, lease_until = ?,"
                    " attempts = attempts + 1 WHERE id = (SELECT id FROM runs"
                    " WHERE status = 'queued' OR (status = 'verifying' AND lease_until < ?)"
                    " ORDER BY id LIMIT 1) RETURNING id, seed, submitted, replay_sha256",
                    {claimed.token, nowMs + leaseMs, nowMs});
      // No row means nothing is waiting; the run's attempts were raised only if there was one.
      if (!row.step()) return std::nullopt;
      claimed.id = row.integer(0);
      claimed.seed = uint32_t(row.integer(1));
      claimed.submittedMs = row.integer(2);
      sha = row.text(3);
    }
    // Read after the block above has finalized the UPDATE, which is stepped once and so is still
    // unfinished until then.
    Statement text(db, "SELECT text FROM replays WHERE sha256 = ?", {sha});
    if (text.step()) claimed.replay = text.text(0);
    return claimed;
  };

  // There is no surrounding transaction, so each UPDATE commits by itself: if one fails, the
  // leases renewed before it stay renewed. A token that matches no run is passed over.
  store.renewLeases = [connections](const std::vector<std::string>& tokens, int64_t untilMs) {
    std::lock_guard lock(connections->writeLock);
    for (const std::string& token : tokens) {
      Statement(connections->writer->handle,
                "UPDATE runs SET lease_until = ? WHERE lease_token = ?", {untilMs, token})
          .step();
    }
  };

  // Takes a verdict only from the holder of the current token. After another claim has replaced
  // it, nothing matches and the answer is false; a lease that has merely run out is still
  // accepted. The token is cleared, so the same verdict sent twice counts once.
  store.finish = [connections](int64_t id, const std::string& token, const RunResult& result) {
    std::lock_guard lock(connections->writeLock);
    sqlite3* db = connections->writer->handle;
    Statement(db,
              "UPDATE runs SET status = ?, reason = ?, frames = ?, days = ?, kills = ?,"
              " daily = ?, lease_token = NULL, lease_until = NULL,"
              " verifications = verifications + 1 WHERE id = ? AND lease_token = ?",
              {std::string(result.accepted ? "accepted" : "rejected"), result.reason,
               int64_t{result.frames}, int64_t{result.days}, int64_t{result.kills},
               result.daily ? Value(*result.daily) : Value(nullptr), id, token})
        .step();
    // Counts the rows of the UPDATE just run on this connection, so it must be read before another
    // write and while writeLock is still held.
    return sqlite3_changes(db) == 1;
  };

  // Puts the run back in the queue at its old place, since claims go by id. The token condition
  // keeps a former holder from releasing a run that someone else has claimed.
  store.handBack = [connections](int64_t id, const std::string& token) {
    std::lock_guard lock(connections->writeLock);
    Statement(connections->writer->handle,
              "UPDATE runs SET status = 'queued', lease_token = NULL, lease_until = NULL"
              " WHERE id = ? AND lease_token = ?",
              {id, token})
        .step();
  };

  store.hideRun = [connections](int64_t id, bool hidden) {
    std::lock_guard lock(connections->writeLock);
    sqlite3* db = connections->writer->handle;
    Statement(db, "UPDATE runs SET hidden = ? WHERE id = ?", {int64_t{hidden}, id}).step();
    // Rows count as changed even if they already had this value, so false means that no run has
    // this id.
    return sqlite3_changes(db) == 1;
  };

  store.hidePlayer = [connections](const std::string& tag, bool hidden) {
    std::lock_guard lock(connections->writeLock);
    sqlite3* db = connections->writer->handle;
    Statement(db, "UPDATE players SET hidden = ? WHERE tag = ?", {int64_t{hidden}, tag}).step();
    // Several players may have the same tag, so the number of matches is returned rather than a
    // yes or no.
    return int64_t{sqlite3_changes(db)};
  };

  // Includes hidden runs and those without a verdict; readRun carries the hidden flag and status
  // along for the caller to judge.
  store.playerRuns = [connections](const std::string& tag) {
    auto reader = connections->reader();
    Statement rows(*reader,
                   (std::string("SELECT ") + kRunColumns + " WHERE p.tag = ? ORDER BY r.id")
                       .c_str(),
                   {tag});
    std::vector<StoredRun> runs;
    while (rows.step()) runs.push_back(readRun(rows));
    return runs;
  };

  store.allRuns = [connections]() {
    auto reader = connections->reader();
    Statement rows(*reader, "SELECT id FROM runs ORDER BY id", {});
    std::vector<int64_t> ids;
    while (rows.step()) ids.push_back(rows.integer(0));
    return ids;
  };

  // Replaces a run's verdict without a token, unlike finish, so it also works on runs that nobody
  // has claimed. verifications still goes up, which is how counts finds runs verified more than
  // once.
  store.setResult = [connections](int64_t id, const RunResult& result) {
    std::lock_guard lock(connections->writeLock);
    Statement(connections->writer->handle,
              "UPDATE runs SET status = ?, reason = ?, frames = ?, days = ?, kills = ?,"
              " daily = ?, verifications = verifications + 1 WHERE id = ?",
              {std::string(result.accepted ? "accepted" : "rejected"), result.reason,
               int64_t{result.frames}, int64_t{result.days}, int64_t{result.kills},
               result.daily ? Value(*result.daily) : Value(nullptr), id})
        .step();
  };

  store.counts = [connections]() {
    auto reader = connections->reader();
    Statement row(*reader,
                  "SELECT (SELECT count(*) FROM players), (SELECT count(*) FROM replays),"
                  " (SELECT count(*) FROM runs),"
                  " (SELECT count(*) FROM runs WHERE status IN ('queued', 'verifying')),"
                  " (SELECT coalesce(sum(verifications), 0) FROM runs),"
                  " (SELECT count(*) FROM runs WHERE verifications > 1)",
                  {});
    // The SELECT has no FROM of its own, so it yields exactly one row, even on empty tables. As
    // one statement it reads one snapshot, and its column order must match the fields of
    // StoreCounts.
    row.step();
    return StoreCounts{row.integer(0), row.integer(1), row.integer(2),
                       row.integer(3), row.integer(4), row.integer(5)};
  };
  return store;
}
