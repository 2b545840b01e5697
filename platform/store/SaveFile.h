// store::SaveFile: one player profile's save, `save.db` (SQLite) in the data directory, holding
// the preferences and the object store. WAL journal, synchronous=NORMAL: a value whose set
// answered true survives the process being killed at any instant.
//  - A file that cannot be opened as a save (not a database, damaged, foreign tables) is moved
//    aside as `save.db.broken-<yyyyMMdd-HHmmss>` and a fresh save begins; an error is logged.
//  - When the folder cannot be written (read-only, missing rights, full at open) the values
//    found are still loaded and the save runs unwritable: every set answers false and logs.
//  - A save of another version that refuses our writes is kept as it is and read the same
//    way; a single value this build cannot read is kept and never overwritten.
//  - Every set that did not reach the file raises WriteFailed with the reason, so the game
//    can tell the player; the journal is kept a few pages long so a full disk comes late.
// The process has one default save, which the player record uses; the app opens it from the
// data directory, tests put an in-memory or temporary one in its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Event.h"
#include "platform/store/ObjectStore.h"
#include "platform/store/Preferences.h"
#include "platform/store/SaveProblem.h"

namespace store {

class SaveFile {
 public:
  static constexpr const char* kFileName = "save.db";

  // Never fails: the worst case is an unwritable save holding defaults.
  static std::unique_ptr<SaveFile> Open(const std::filesystem::path& dataDir);
  // Lasts for the process only (tests, tools); its sets succeed.
  static std::unique_ptr<SaveFile> OpenInMemory();

  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  Preferences& Prefs() { return *prefs_; }
  ObjectStore& Objects() { return *objects_; }

  // False when sets cannot reach the file (see above).
  bool Writable() const;
  // True when the values live in a file on disk.
  bool Durable() const;
  const std::filesystem::path& Path() const { return path_; }
  // Where a broken save was moved at open, if one was.
  const std::optional<std::filesystem::path>& MovedAside() const { return movedAside_; }
  // Why a save on disk runs unwritable since it was opened, if it does.
  std::optional<SaveProblem> OpenProblem() const { return openProblem_; }

  platform::Event<SaveProblem> WriteFailed;

  // Runs `writes` (sets of the preferences and the object store) as one transaction: after a
  // kill at any instant the file holds all of them or none. Answers whether they were
  // committed; when not, an error is logged and, as for a single set, the values still hold
  // for this run. A batch inside a batch joins it. An exception from `writes` rolls back.
  bool Batch(const std::function<void()>& writes);
  // Commits made since open (a single set is one, a batch is one), for tests and dumps.
  std::uint64_t Commits() const;

  // On pause: fold the journal into the main file and sync it, so the save also survives
  // the device losing power. Answers false (and logs) when that failed.
  bool Checkpoint();
  // "ok" for an intact file, else SQLite's findings.
  std::string IntegrityCheck();

  static SaveFile& Default();
  static void SetDefault(std::unique_ptr<SaveFile> save);
  static SaveFile& OpenDefault(const std::filesystem::path& dataDir);
  static bool HasDefault();

  // The platform's per-user data folder for an app ($XDG_DATA_HOME/<app>, else
  // ~/.local/share/<app>, else ./<app>-data).
  static std::filesystem::path UserDataDirectory(std::string_view appName);

 private:
  SaveFile(std::filesystem::path path, std::unique_ptr<detail::Database> db);

  std::filesystem::path path_;
  std::optional<std::filesystem::path> movedAside_;
  std::optional<SaveProblem> openProblem_;
  std::unique_ptr<detail::Database> db_;
  detail::ReportProblem report_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<ObjectStore> objects_;
};

}  // namespace store
