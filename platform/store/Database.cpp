/*
 * Keeps preferences and objects in two SQLite tables, through statements prepared at open and
 * reused. A read-write open runs Setup, which inspects the file before changing it and sets
 * writable_ at the very end; the writers test that flag first, then bind and hand over to Step.
 * Failures recorded through Fail give Describe its code and message and spoil an open transaction.
 * Nothing here locks, so a connection belongs to one thread at a time.
 */
#include "platform/store/Database.h"

#include <sqlite3.h>

#include <cstdio>
#include <utility>

#include "platform/base/Log.h"

namespace store::detail {
namespace {

constexpr int kWalCheckpointPages = 8;
constexpr int kWalSizeLimit = 64 * 1024;

// Setup turns on extended codes, which keep the primary code in the low byte, so the mask catches
// the variants too: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, SQLITE_CORRUPT.
bool IsBrokenCode(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

// These three characters have a meaning in a URI, so a path such as a?b is written a%3Fb. The
// query is added after the loop, or its own ? would be escaped.
std::string UriFor(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '?' || c == '#' || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      uri += buf;
    } else {
      uri += c;
    }
  }
  uri += query;
  return uri;
}

// SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's view need not outlive the
// call.
int Bind(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT);
}

// The view points into SQLite's memory and dies with the statement's next step, reset or finalize.
// The text is fetched before its length, because fetching may convert the value. NULL gives an
// empty view.
std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (data == nullptr) return {};
  return {data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

}  // namespace

// A failed prepare leaves stmt_ null, which Valid reports; the reason stays with the connection,
// so read it before using the connection again.
Statement::Statement(sqlite3* db, std::string_view sql) {
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &stmt_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}
Statement::~Statement() {
  sqlite3_finalize(stmt_);
}
Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Database::~Database() {
  Close();
}

// Statements go first, since sqlite3_close_v2 keeps a connection alive until its last statement is
// finalized. lastCode_ and lastError_ stay, so a failed open can still be described.
void Database::Close() {
  upsertPref_ = {};
  deletePref_ = {};
  deleteAllPrefs_ = {};
  upsertObject_ = {};
  deleteObject_ = {};
  selectPrefs_ = {};
  selectObjects_ = {};
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  writable_ = false;
  durable_ = false;
  transactionDepth_ = 0;
  transactionFailed_ = false;
}

// Call it right after the failure, as sqlite3_errmsg tells of the connection's latest call. The
// false lets callers return it directly.
bool Database::Fail(int code) {
  if (transactionDepth_ > 0) transactionFailed_ = true;
  lastCode_ = code;
  lastError_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  return false;
}

std::string Database::Describe() const {
  return lastError_ + " (SQLite code " + std::to_string(lastCode_) + ")";
}

bool Database::LastWasFull() const {
  return (lastCode_ & 0xff) == SQLITE_FULL;
}

// Leaves the statement reset and unbound for the next caller, whether the write worked or not.
// Outside a transaction SQLite commits each write by itself, so success counts as a commit here;
// otherwise EndTransaction counts.
bool Database::Step(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  if ((rc & 0xff) == SQLITE_FULL && durable_) {
    // Folding the journal into the file may give back the room the write needs: try once more.
    sqlite3_reset(stmt);
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    rc = sqlite3_step(stmt);
  }
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) Fail(rc);
  if (ok && transactionDepth_ == 0) ++commits_;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return ok;
}

bool Database::Exec(std::string_view sql) {
  Statement stmt(db_, sql);
  if (!stmt.Valid()) return Fail(sqlite3_extended_errcode(db_));
  int rc;
  while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE || Fail(rc);
}

// A save written by another version may read well and still refuse our rows (a column we do
// not fill, a check of its own). Try one write of each kind and take it back.
bool Database::ProbeWrites() {
  if (!Exec("BEGIN")) return false;
  // Steps by hand instead of through Step: transactionDepth_ is still 0 during Setup, so Step
  // would count these trial rows as commits.
  const auto probe = [this](sqlite3_stmt* s, bool pref) {
    Bind(s, 1, "\x01probe");
    if (pref) {
      Bind(s, 2, kInt);
      sqlite3_bind_int(s, 3, 0);
    } else {
      Bind(s, 2, "[]");
    }
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE || Fail(rc);
  };
  const bool ok = probe(upsertPref_.Get(), true) && probe(upsertObject_.Get(), false);
  const int code = lastCode_;
  const std::string message = lastError_;
  Exec("ROLLBACK");
  lastCode_ = code;
  lastError_ = message;
  return ok;
}

bool Database::PrepareAll() {
  const auto prepare = [this](Statement& slot, std::string_view sql) {
    slot = Statement(db_, sql);
    return slot.Valid() || Fail(sqlite3_extended_errcode(db_));
  };
  return prepare(upsertPref_,
                 "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value") &&
         prepare(deletePref_, "DELETE FROM prefs WHERE key = ?1") &&
         prepare(deleteAllPrefs_, "DELETE FROM prefs") &&
         prepare(upsertObject_,
                 "INSERT INTO objects(key, value) VALUES(?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value") &&
         prepare(deleteObject_, "DELETE FROM objects WHERE key = ?1") &&
         prepare(selectPrefs_, "SELECT key, kind, value FROM prefs") &&
         prepare(selectObjects_, "SELECT key, value FROM objects");
}

// Goes from checks to tables, statements, trial writes and journal. Broken means the file is
// damaged or not ours, Foreign that it refuses our rows, Unwritable the remaining failures, such
// as a lock. durable_ must be set beforehand, as it decides on the journal.
OpenResult Database::Setup() {
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 1000);
  // Reads lastCode_, so Fail has to run first; the comma in the returns below sees to that.
  const auto classify = [this]() {
    return IsBrokenCode(lastCode_) ? OpenResult::Broken : OpenResult::Unwritable;
  };
  // Reads first, so a file we refuse is moved aside exactly as it was found.
  {
    // The first statement reads the header: a file that is no database fails here.
    Statement check(db_, "PRAGMA quick_check");
    if (!check.Valid()) return Fail(sqlite3_extended_errcode(db_)), classify();
    const int rc = sqlite3_step(check.Get());
    if (rc != SQLITE_ROW) return Fail(rc), classify();
    if (ColumnText(check.Get(), 0) != "ok") {
      lastCode_ = SQLITE_CORRUPT;
      lastError_ = "integrity check failed: " + std::string(ColumnText(check.Get(), 0));
      return OpenResult::Broken;
    }
  }
  for (const char* table : {"prefs", "objects"}) {
    Statement exists(db_, "SELECT type FROM sqlite_schema WHERE name = ?1");
    if (!exists.Valid()) return Fail(sqlite3_extended_errcode(db_)), classify();
    Bind(exists.Get(), 1, table);
    const int rc = sqlite3_step(exists.Get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail(rc), classify();
    if (rc == SQLITE_DONE) continue;
    if (ColumnText(exists.Get(), 0) != "table") {
      lastCode_ = SQLITE_ERROR;
      lastError_ = std::string("the name ") + table + " is taken by a " +
                   std::string(ColumnText(exists.Get(), 0));
      return OpenResult::Broken;
    }
    // A table of that name from elsewhere must take our statements, else the file is not ours.
    const bool prefs = std::string_view(table) == "prefs";
    Statement read(db_,
                   prefs ? "SELECT key, kind, value FROM prefs" : "SELECT key, value FROM objects");
    // Preparing is enough here and writes nothing: it fails on a missing column, and ON
    // CONFLICT(key) also on a key that is neither primary nor unique.
    Statement write(db_, prefs ? "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"
                               : "INSERT INTO objects(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!read.Valid() || !write.Valid()) {
      lastCode_ = SQLITE_ERROR;
      lastError_ =
          std::string("the table ") + table + " is not a save table: " + sqlite3_errmsg(db_);
      return OpenResult::Broken;
    }
  }
  if (!Exec("PRAGMA synchronous=NORMAL")) return classify();
  if (!Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT "
            "NULL, value)") ||
      !Exec("CREATE TABLE IF NOT EXISTS objects(key TEXT PRIMARY KEY NOT NULL, value)")) {
    // A view or index of the same name: the file belongs to something else.
    return (lastCode_ & 0xff) == SQLITE_ERROR ? OpenResult::Broken : classify();
  }
  if (!PrepareAll()) return (lastCode_ & 0xff) == SQLITE_ERROR ? OpenResult::Broken : classify();
  // A NOT NULL column we do not fill gives SQLITE_CONSTRAINT only when a row is tried, though the
  // statements prepared well.
  if (!ProbeWrites()) {
    const int code = lastCode_ & 0xff;
    return code == SQLITE_CONSTRAINT || code == SQLITE_ERROR || code == SQLITE_MISMATCH
               ? OpenResult::Foreign
               : classify();
  }
  // The journal mode is switched last: a save we end up refusing is left as it was found.
  if (durable_) {
    Statement mode(db_, "PRAGMA journal_mode=WAL");
    if (!mode.Valid()) return Fail(sqlite3_extended_errcode(db_)), classify();
    const int rc = sqlite3_step(mode.Get());
    if (rc != SQLITE_ROW) return Fail(rc), classify();
    if (ColumnText(mode.Get(), 0) != "wal") {
      lastCode_ = SQLITE_CANTOPEN;
      lastError_ = "the save could not switch to its write-ahead journal";
      return OpenResult::Unwritable;
    }
    // Fold the journal in every few writes and cut it back afterwards, so it stays a few
    // pages long: on a nearly full phone a long journal is what runs out of room first.
    if (!Exec("PRAGMA wal_autocheckpoint=" + std::to_string(kWalCheckpointPages)) ||
        !Exec("PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimit)))
      return classify();
  }
  writable_ = true;
  return OpenResult::Ok;
}

// A result other than Ok leaves the connection closed, Foreign included, so reading such a save
// takes a separate OpenReadOnly.
OpenResult Database::OpenReadWrite(const std::string& path) {
  Close();
  const int rc =
      sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // After Close, which clears it, and before Setup, which reads it to choose the journal.
  durable_ = true;
  if (rc != SQLITE_OK) {
    Fail(rc);
    Close();
    return IsBrokenCode(lastCode_) ? OpenResult::Broken : OpenResult::Unwritable;
  }
  const OpenResult result = Setup();
  if (result != OpenResult::Ok) {
    const int code = lastCode_;
    const std::string message = lastError_;
    Close();
    lastCode_ = code;
    lastError_ = message;
  }
  return result;
}

OpenResult Database::OpenMemory() {
  Close();
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    Fail(SQLITE_NOMEM);
    Close();
    return OpenResult::Unwritable;
  }
  durable_ = false;
  return Setup();
}

// Tries an ordinary read-only open, then immutable, with which SQLite takes no locks and needs no
// shared-memory file beside the save. Fail is not called, so an earlier failure stays the one
// Describe tells.
bool Database::OpenReadOnly(const std::string& path) {
  for (const char* query : {"?mode=ro", "?immutable=1"}) {
    Close();
    const std::string uri = UriFor(path, query);
    if (sqlite3_open_v2(uri.c_str(), &db_,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      continue;
    }
    selectPrefs_ = Statement(db_, "SELECT key, kind, value FROM prefs");
    selectObjects_ = Statement(db_, "SELECT key, value FROM objects");
    if (selectPrefs_.Valid() && selectObjects_.Valid()) {
      durable_ = true;
      writable_ = false;
      return true;
    }
  }
  Close();
  return false;
}

// Each call that answers true needs its own EndTransaction; a failed outermost one puts the depth
// back to 0, leaving nothing to end.
bool Database::BeginTransaction() {
  if (!writable_) return false;
  if (transactionDepth_++ > 0) return true;
  transactionFailed_ = false;
  // IMMEDIATE takes the write lock now, so a busy save fails here and not halfway through the
  // writes.
  if (Exec("BEGIN IMMEDIATE")) return true;
  transactionDepth_ = 0;
  return false;
}

// With two levels open and a failed write, the inner call takes the depth from 2 to 1 and answers
// false without touching the database; the outer one reaches 0, rolls back and answers false too.
bool Database::EndTransaction() {
  if (transactionDepth_ == 0) return false;
  if (--transactionDepth_ > 0) return !transactionFailed_;
  if (!transactionFailed_ && Exec("COMMIT")) {
    ++commits_;
    return true;
  }
  // Keep the failure that spoiled the transaction for the log, not the rollback's answer.
  const int code = lastCode_;
  const std::string message = lastError_;
  // SQLite may have ended the transaction itself, after a full disk for instance, so the result is
  // ignored.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  lastCode_ = code;
  lastError_ = message;
  transactionFailed_ = false;
  return false;
}

// The value column is created without a type, so SQLite keeps integer, real and text as bound. The
// three pref writers share this statement.
bool Database::UpsertPrefInt(std::string_view key, int value) {
  if (!writable_) return false;
  sqlite3_stmt* s = upsertPref_.Get();
  Bind(s, 1, key);
  Bind(s, 2, kInt);
  sqlite3_bind_int(s, 3, value);
  return Step(s);
}

bool Database::UpsertPrefFloat(std::string_view key, float value) {
  if (!writable_) return false;
  sqlite3_stmt* s = upsertPref_.Get();
  Bind(s, 1, key);
  Bind(s, 2, kFloat);
  sqlite3_bind_double(s, 3, static_cast<double>(value));
  return Step(s);
}

bool Database::UpsertPrefText(std::string_view key, std::string_view value) {
  if (!writable_) return false;
  sqlite3_stmt* s = upsertPref_.Get();
  Bind(s, 1, key);
  Bind(s, 2, kText);
  Bind(s, 3, value);
  return Step(s);
}

bool Database::DeletePref(std::string_view key) {
  if (!writable_) return false;
  Bind(deletePref_.Get(), 1, key);
  return Step(deletePref_.Get());
}

bool Database::DeleteAllPrefs() {
  if (!writable_) return false;
  return Step(deleteAllPrefs_.Get());
}

// Binding text here and a blob in UpsertObjectBlob is what later tells the two apart:
// ForEachObject sets blob from the stored type.
bool Database::UpsertObjectText(std::string_view key, std::string_view text) {
  if (!writable_) return false;
  sqlite3_stmt* s = upsertObject_.Get();
  Bind(s, 1, key);
  Bind(s, 2, text);
  return Step(s);
}

bool Database::UpsertObjectBlob(std::string_view key, std::string_view bytes) {
  if (!writable_) return false;
  sqlite3_stmt* s = upsertObject_.Get();
  Bind(s, 1, key);
  // A zero-length blob needs a non-null pointer or SQLite stores NULL.
  static const char empty = 0;
  sqlite3_bind_blob(s, 2, bytes.empty() ? &empty : bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
  return Step(s);
}

bool Database::DeleteObject(std::string_view key) {
  if (!writable_) return false;
  Bind(deleteObject_.Get(), 1, key);
  return Step(deleteObject_.Get());
}

// The row's views last only for the visit, which must copy what it keeps and must not start this
// loop again, as both would step the same statement. A read error ends the loop early and shows
// only in the last failure.
void Database::ForEachPref(const std::function<void(const PrefRow&)>& visit) {
  sqlite3_stmt* s = selectPrefs_.Get();
  if (s == nullptr) return;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    PrefRow row{ColumnText(s, 0),
                ColumnText(s, 1),
                sqlite3_column_type(s, 2),
                sqlite3_column_int64(s, 2),
                sqlite3_column_double(s, 2),
                {}};
    // Fetched as text only if it is text, and after type was read: SQLite leaves the type
    // undefined once a value has been converted.
    if (row.type == SQLITE_TEXT) row.text = ColumnText(s, 2);
    visit(row);
  }
  if (rc != SQLITE_DONE) Fail(rc);
  sqlite3_reset(s);
}

void Database::ForEachObject(const std::function<void(const ObjectRow&)>& visit) {
  sqlite3_stmt* s = selectObjects_.Get();
  if (s == nullptr) return;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const int type = sqlite3_column_type(s, 1);
    ObjectRow row{ColumnText(s, 0), type == SQLITE_BLOB, {}};
    if (type == SQLITE_BLOB) {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(s, 1));
      row.bytes = {data == nullptr ? "" : data,
                   static_cast<std::size_t>(sqlite3_column_bytes(s, 1))};
    } else {
      row.bytes = ColumnText(s, 1);
    }
    visit(row);
  }
  if (rc != SQLITE_DONE) Fail(rc);
  sqlite3_reset(s);
}

// TRUNCATE copies the journal into the file and cuts it to zero bytes; a save in memory has none.
bool Database::Checkpoint() {
  if (!writable_) return false;
  if (!durable_) return true;
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  return rc == SQLITE_OK || Fail(rc);
}

// A sound database gives ok, not an empty string. Errors are returned as text and leave the last
// failure as it was.
std::string Database::IntegrityCheck() {
  if (db_ == nullptr) return "no database open";
  Statement check(db_, "PRAGMA integrity_check");
  if (!check.Valid()) return sqlite3_errmsg(db_);
  std::string result;
  int rc;
  while ((rc = sqlite3_step(check.Get())) == SQLITE_ROW) {
    if (!result.empty()) result += "; ";
    result += ColumnText(check.Get(), 0);
  }
  if (rc != SQLITE_DONE) return sqlite3_errmsg(db_);
  return result;
}

bool MayWriteOver(const std::set<std::string, std::less<>>& foreign, std::string_view key,
                  std::string_view what, std::string_view held, const ReportProblem& report) {
  if (foreign.find(key) == foreign.end()) return true;
  platform::Log::Error("save: " + std::string(what) + " \"" + std::string(key) +
                       "\" was not saved: the save holds " + std::string(held) +
                       " of another version there, which is kept");
  report(SaveProblem::OtherVersion);
  return false;
}

// Reads the database's last failure, so it must run before another call can replace it.
void ReportUnsaved(const Database& db, const std::string& subject, const ReportProblem& report) {
  platform::Log::Error("save: " + subject + " was not saved: " + db.Describe());
  report(db.LastWasFull() ? SaveProblem::DiskFull : SaveProblem::Unwritable);
}

}  // namespace store::detail
