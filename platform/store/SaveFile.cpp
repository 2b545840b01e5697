/*
 * Opens the save database, decides how to carry on when that fails, and ties the database, the two
 * stores and the failure event together. Open tries read-write, retries once after moving a broken
 * file aside, and otherwise loads what it can read-only and closes the database. The constructor
 * fills both stores from the database it is given, so opening has to be finished before it runs.
 * Batch brackets the stores' writes in one transaction, and one process-wide slot holds the
 * default save.
 */
#include "platform/store/SaveFile.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/store/Database.h"

namespace store {
namespace fs = std::filesystem;
namespace {

// A function-local static is built on first use, so the slot is ready whenever it is first asked
// for. It starts out null.
std::unique_ptr<SaveFile>& DefaultSlot() {
  static std::unique_ptr<SaveFile> slot;
  return slot;
}

// Appends to the full name instead of replacing the extension: save.db with "-wal" gives
// save.db-wal, the name SQLite itself uses for the journal.
fs::path Sibling(const fs::path& file, const char* suffix) {
  return fs::path(file.string() + suffix);
}

// Renames the save and its journal out of the way; the broken data is kept for a look.
std::optional<fs::path> MoveAside(const fs::path& file) {
  const platform::DateTime now = platform::Clock::Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, ".broken-%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(),
                now.Day(), now.Hour(), now.Minute(), now.Second());
  fs::path aside = Sibling(file, stamp);
  std::error_code ec;
  // Saves moved aside within the same second would share a name, so a counter from -1 to -99 is
  // put after the bare stamp.
  for (int n = 1; fs::exists(aside, ec) && n < 100; ++n)
    aside = Sibling(file, (std::string(stamp) + "-" + std::to_string(n)).c_str());
  // The main file goes first: if it cannot be renamed, the journal has not been touched and
  // nullopt tells the caller that nothing moved.
  fs::rename(file, aside, ec);
  if (ec) return std::nullopt;
  std::error_code ignored;
  // SQLite pairs a journal with its database by name, so it has to follow under the new name; left
  // behind, it would lie beside the fresh save.
  if (fs::exists(Sibling(file, "-wal"), ignored))
    fs::rename(Sibling(file, "-wal"), Sibling(aside, "-wal"), ignored);
  // This is only SQLite's shared index over the journal, which it can rebuild, so it is dropped.
  fs::remove(Sibling(file, "-shm"), ignored);
  return aside;
}

}  // namespace

// Both stores keep references to *db_ and report_, so those members must stay declared before
// them: they are then built earlier and destroyed later. The lambda holds this, so the object must
// stay at its address.
SaveFile::SaveFile(fs::path path, std::unique_ptr<detail::Database> db)
    : path_(std::move(path)),
      db_(std::move(db)),
      report_([this](SaveProblem problem) {
        // A plain Unwritable gives way to the reason recorded at open: if that was DiskFull,
        // DiskFull is raised. Other problems pass unchanged.
        WriteFailed.Raise(problem == SaveProblem::Unwritable && openProblem_ ? *openProblem_
                                                                             : problem);
      }),
      prefs_(new Preferences(*db_, report_)),
      objects_(new ObjectStore(*db_, report_)) {
  prefs_->Load();
  objects_->Load();
}

// Defined here because destroying the unique_ptr to Database needs the complete type, which the
// header only forward-declares.
SaveFile::~SaveFile() = default;

std::unique_ptr<SaveFile> SaveFile::Open(const fs::path& dataDir) {
  const fs::path file = dataDir / kFileName;
  auto db = std::make_unique<detail::Database>();
  std::optional<fs::path> aside;

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  // Starts as a failure, so a data folder that cannot be created skips the open and still reaches
  // the unwritable path below.
  detail::OpenResult result = detail::OpenResult::Unwritable;
  if (ec) {
    platform::Log::Error("save: cannot create the data folder " + dataDir.string() + ": " +
                         ec.message() + "; progress will not be saved");
  } else {
    result = db->OpenReadWrite(file.string());
    if (result == detail::OpenResult::Broken) {
      // Taken before db is opened again, while it still describes the broken file.
      const std::string why = db->Describe();
      aside = MoveAside(file);
      if (aside) {
        platform::Log::Error("save: " + file.string() + " is not a readable save (" + why +
                             "); moved aside as " + aside->filename().string() +
                             " and a fresh save started");
        // There is no second move: whatever this retry answers is handled by the checks that
        // follow.
        result = db->OpenReadWrite(file.string());
      } else {
        platform::Log::Error("save: " + file.string() + " is not a readable save (" + why +
                             ") and cannot be moved aside; progress will not be saved");
        result = detail::OpenResult::Unwritable;
      }
    }
    if (result == detail::OpenResult::Foreign) {
      platform::Log::Error("save: " + file.string() +
                           " is a save of another version that this one cannot write (" +
                           db->Describe() +
                           "); it is read and kept as it is, progress will "
                           "not be saved");
    } else if (result != detail::OpenResult::Ok) {
      platform::Log::Error("save: " + file.string() + " cannot be written (" + db->Describe() +
                           "); progress will not be saved");
    }
  }

  if (result != detail::OpenResult::Ok) {
    // Asked before the read-only open, which may change the last result.
    const bool full = db->LastWasFull();
    // Once the old file was moved aside, the path holds no earlier values worth reading.
    if (!aside && fs::exists(file, ec)) db->OpenReadOnly(file.string());
    auto save = std::unique_ptr<SaveFile>(new SaveFile(file, std::move(db)));
    // The constructor has filled both caches by now, so gets go on working from memory. Closing
    // any earlier would leave the caches empty.
    save->db_->Close();
    save->movedAside_ = aside;
    save->openProblem_ = result == detail::OpenResult::Foreign ? SaveProblem::OtherVersion
                         : full                                ? SaveProblem::DiskFull
                                                               : SaveProblem::Unwritable;
    return save;
  }
  auto save = std::unique_ptr<SaveFile>(new SaveFile(file, std::move(db)));
  save->movedAside_ = aside;
  return save;
}

std::unique_ptr<SaveFile> SaveFile::OpenInMemory() {
  auto db = std::make_unique<detail::Database>();
  if (db->OpenMemory() != detail::OpenResult::Ok)
    platform::Log::Error("save: the in-memory save could not be created: " + db->Describe());
  return std::unique_ptr<SaveFile>(new SaveFile(":memory:", std::move(db)));
}

bool SaveFile::Writable() const {
  return db_->Writable();
}

bool SaveFile::Durable() const {
  return db_->Durable();
}

std::uint64_t SaveFile::Commits() const {
  return db_->Commits();
}

bool SaveFile::Batch(const std::function<void()>& writes) {
  if (!db_->BeginTransaction()) {
    // Nothing can be committed; the sets still run so the values hold for this run.
    writes();
    return false;
  }
  // Only the file is rolled back after an exception: preferences already set inside the batch keep
  // their new values in the cache for this run.
  struct Guard {
    detail::Database& db;
    bool ended = false;
    ~Guard() {
      if (ended) return;
      // An exception left the batch: its writes must not reach the file half done.
      db.MarkTransactionFailed();
      (void)db.EndTransaction();
    }
  } guard{*db_};
  writes();
  // Set before the normal end, so the destructor does not end the transaction a second time.
  guard.ended = true;
  if (db_->EndTransaction()) return true;
  platform::Log::Error("save: a batch of values was not saved: " + db_->Describe());
  return false;
}

bool SaveFile::Checkpoint() {
  if (db_->Checkpoint()) return true;
  platform::Log::Error("save: checkpoint of " + path_.string() + " failed: " + db_->Describe());
  return false;
}

std::string SaveFile::IntegrityCheck() {
  return db_->IntegrityCheck();
}

SaveFile& SaveFile::Default() {
  auto& slot = DefaultSlot();
  if (!slot) {
    platform::Log::Warning("save: no save file was opened; values last for this run only");
    slot = OpenInMemory();
  }
  return *slot;
}

// The previous save is destroyed here, so references obtained from it must not be used afterwards.
// Passing null empties the slot, and the next Default call then creates an in-memory save.
void SaveFile::SetDefault(std::unique_ptr<SaveFile> save) {
  DefaultSlot() = std::move(save);
}

SaveFile& SaveFile::OpenDefault(const fs::path& dataDir) {
  // The new save is opened before the assignment destroys the old one, so for a moment both exist,
  // even on the same folder.
  DefaultSlot() = Open(dataDir);
  return *DefaultSlot();
}

bool SaveFile::HasDefault() {
  return DefaultSlot() != nullptr;
}

fs::path SaveFile::UserDataDirectory(std::string_view appName) {
  // Only absolute paths count: an empty or relative XDG_DATA_HOME such as "data" is passed over in
  // favour of HOME. The last fallback is relative to the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
    return fs::path(xdg) / appName;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return fs::path(home) / ".local" / "share" / appName;
  return fs::path(std::string(appName) + "-data");
}

}  // namespace store
