// Internal: the SQLite connection behind a SaveFile and its prepared statements. Only the
// store's own sources include this; nothing outside sees SQLite.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/store/SaveProblem.h"

struct sqlite3;
struct sqlite3_stmt;

namespace store::detail {

// Why an open did not give a usable save. Foreign: a save that reads but refuses our writes
// (another version's schema); it is kept as it is and read only.
enum class OpenResult { Ok, Broken, Unwritable, Foreign };

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Valid() const { return stmt_ != nullptr; }
  sqlite3_stmt* Get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // kind column values of the prefs table
  static constexpr const char* kInt = "int";
  static constexpr const char* kFloat = "float";
  static constexpr const char* kText = "text";

  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens read-write, sets WAL and synchronous=NORMAL, checks the file, creates the tables
  // and prepares every statement.
  OpenResult OpenReadWrite(const std::string& path);
  OpenResult OpenMemory();
  // Best effort for an unwritable folder: read what is there, write nothing.
  bool OpenReadOnly(const std::string& path);
  void Close();

  bool Writable() const { return writable_; }
  bool Durable() const { return durable_; }
  const std::string& LastError() const { return lastError_; }
  int LastCode() const { return lastCode_; }
  // The last failure was the disk being full.
  bool LastWasFull() const;

  bool UpsertPrefInt(std::string_view key, int value);
  bool UpsertPrefFloat(std::string_view key, float value);
  bool UpsertPrefText(std::string_view key, std::string_view value);
  bool DeletePref(std::string_view key);
  bool DeleteAllPrefs();
  bool UpsertObjectText(std::string_view key, std::string_view text);
  bool UpsertObjectBlob(std::string_view key, std::string_view bytes);
  bool DeleteObject(std::string_view key);

  // Row visitors for the caches; kind is a kind column value, value one of int64/double/text.
  struct PrefRow {
    std::string_view key;
    std::string_view kind;
    int type;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, ...
    long long integer;
    double real;
    std::string_view text;
  };
  void ForEachPref(const std::function<void(const PrefRow&)>& visit);
  struct ObjectRow {
    std::string_view key;
    bool blob;
    std::string_view bytes;
  };
  void ForEachObject(const std::function<void(const ObjectRow&)>& visit);

  // A transaction around several writes; nested calls join the outer one. A write that fails
  // inside marks it, and EndTransaction then rolls everything back and answers false.
  bool BeginTransaction();
  bool EndTransaction();
  bool InTransaction() const { return transactionDepth_ > 0; }
  // Commits made since open: a write outside a transaction is one, a transaction is one.
  std::uint64_t Commits() const { return commits_; }
  void MarkTransactionFailed() {
    if (transactionDepth_ > 0) transactionFailed_ = true;
  }

  bool Checkpoint();
  std::string IntegrityCheck();

  // Describes the last failure for a log line.
  std::string Describe() const;

 private:
  OpenResult Setup();
  bool Exec(std::string_view sql);
  bool ProbeWrites();
  bool Step(sqlite3_stmt* stmt);
  bool Fail(int code);
  bool PrepareAll();

  sqlite3* db_ = nullptr;
  bool writable_ = false;
  bool durable_ = false;
  int lastCode_ = 0;
  std::string lastError_;
  int transactionDepth_ = 0;
  std::uint64_t commits_ = 0;
  bool transactionFailed_ = false;

  Statement upsertPref_;
  Statement deletePref_;
  Statement deleteAllPrefs_;
  Statement upsertObject_;
  Statement deleteObject_;
  Statement selectPrefs_;
  Statement selectObjects_;
};

// What both stores do around a write. A key another version of the game wrote (`foreign`) is
// kept, never written: false, logged ("the save holds `held` of another version there") and
// reported. A write that did not land is logged with why and reported as a full disk or an
// unwritable save: "save: <subject> was not saved: ...".
bool MayWriteOver(const std::set<std::string, std::less<>>& foreign, std::string_view key,
                  std::string_view what, std::string_view held, const ReportProblem& report);
void ReportUnsaved(const Database& db, const std::string& subject, const ReportProblem& report);

}  // namespace store::detail
