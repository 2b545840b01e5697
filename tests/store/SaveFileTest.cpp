/*
 * Tests a save kept in SQLite mostly by writing through one SaveFile in an inner scope, letting it
 * close, and opening the same temporary folder again, so that what is compared comes from the file
 * and not from memory. Failures are checked twice, by the returned bool and by the captured log.
 * Cases that need a process to die or to give up its rights run in a forked child, which reports
 * through its exit status. Several tests change state of the whole process, such as the clock, the
 * default save, an environment variable or the file size limit, and put it back before they end.
 */
#include "platform/store/SaveFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "tests/store/RawSql.h"
#include "tests/store/TempDir.h"

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using store::SaveFile;
using testing_support::RawExec;
using testing_support::TempDir;

namespace {

// Replaces the file's content with exactly these bytes. The stream closes on return, so a save
// opened next sees them all.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Gives the whole content, zero bytes included; a file that cannot be opened reads as an empty
// string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Matches the prefix alone, so it finds moved saves whatever follows it in the name. The order is
// that of the directory and is not defined.
std::vector<fs::path> BrokenFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("save.db.broken-")) found.push_back(entry);
  }
  return found;
}

}  // namespace

TEST(Preferences, ValuesOfEachKindSurviveReopening) {
  TempDir dir;
  {
    auto save = SaveFile::Open(dir.Path());
    ASSERT_TRUE(save->Writable());
    ASSERT_TRUE(save->Durable());
    auto& prefs = save->Prefs();
    EXPECT_TRUE(prefs.SetInt("currLevel", 17));
    EXPECT_TRUE(prefs.SetInt("min", std::numeric_limits<int>::min()));
    // 66.66 has no exact binary form, so the later EXPECT_EQ holds only if the same float comes
    // back. 1e-30 would turn into 0 if it were stored with a fixed few decimals.
    EXPECT_TRUE(prefs.SetFloat("golds", 66.66f));
    EXPECT_TRUE(prefs.SetFloat("tiny", 1e-30f));
    EXPECT_TRUE(prefs.SetString("SignData", "2026-12-23 00:48:00"));
    EXPECT_TRUE(prefs.SetString("name", "微信用户"));
    // A stored empty string must stay apart from a missing key, which is why it is read back below
    // with "x" as the default.
    EXPECT_TRUE(prefs.SetString("empty", ""));
    EXPECT_TRUE(prefs.SetInt("currLevel", 18));  // overwrite
  }
  // The first save has closed by now, so these values can come only from the file.
  auto save = SaveFile::Open(dir.Path());
  const auto& prefs = save->Prefs();
  EXPECT_EQ(prefs.GetInt("currLevel"), 18);
  EXPECT_EQ(prefs.GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(prefs.GetFloat("golds"), 66.66f);  // bit-exact
  EXPECT_EQ(prefs.GetFloat("tiny"), 1e-30f);
  EXPECT_EQ(prefs.GetString("SignData"), "2026-12-23 00:48:00");
  EXPECT_EQ(prefs.GetString("name"), "微信用户");
  EXPECT_TRUE(prefs.HasKey("empty"));
  EXPECT_EQ(prefs.GetString("empty", "x"), "");
}

TEST(Preferences, DefaultsForMissingKeysAndForAnotherKind) {
  auto save = SaveFile::OpenInMemory();
  auto& prefs = save->Prefs();
  EXPECT_EQ(prefs.GetInt("PigTimes", 15), 15);
  EXPECT_EQ(prefs.GetFloat("golds", 2.5f), 2.5f);
  EXPECT_EQ(prefs.GetString("challengeScore1", "0"), "0");
  EXPECT_FALSE(prefs.HasKey("PigTimes"));

  // Reading a float as another kind is no conversion: GetInt gives the default -1, not 3.
  prefs.SetFloat("golds", 3.0f);
  EXPECT_EQ(prefs.GetInt("golds", -1), -1);
  EXPECT_EQ(prefs.GetString("golds", "d"), "d");
  prefs.SetString("golds", "7");  // a set changes the kind, as engine preferences do
  EXPECT_EQ(prefs.GetFloat("golds", -1.0f), -1.0f);
  EXPECT_EQ(prefs.GetString("golds"), "7");
}

TEST(Preferences, DeleteKeyAndDeleteAllReachTheFile) {
  TempDir dir;
  {
    auto save = SaveFile::Open(dir.Path());
    auto& prefs = save->Prefs();
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.SetInt("c", 3);
    EXPECT_TRUE(prefs.DeleteKey("a"));
    EXPECT_FALSE(prefs.HasKey("a"));
    // Deleting a key that is not there counts as success.
    EXPECT_TRUE(prefs.DeleteKey("never-set"));
  }
  {
    // The second opening checks that deleting "a" left "b" alone; the third checks that DeleteAll
    // reached the file too.
    auto save = SaveFile::Open(dir.Path());
    EXPECT_FALSE(save->Prefs().HasKey("a"));
    EXPECT_EQ(save->Prefs().GetInt("b"), 2);
    EXPECT_TRUE(save->Prefs().DeleteAll());
  }
  auto save = SaveFile::Open(dir.Path());
  EXPECT_FALSE(save->Prefs().HasKey("b"));
  EXPECT_FALSE(save->Prefs().HasKey("c"));
}

TEST(Preferences, KeysAreDataNeverSql) {
  TempDir dir;
  // Pasted into a statement, the quote and bracket would end the literal and the rest would run as
  // SQL. Bound as a value it is just an odd key.
  const std::string hostile = "x'); DROP TABLE prefs; --";
  {
    auto save = SaveFile::Open(dir.Path());
    EXPECT_TRUE(save->Prefs().SetString(hostile, "'\"; DELETE FROM objects; --"));
    EXPECT_TRUE(save->Prefs().SetInt("keep", 1));
  }
  auto save = SaveFile::Open(dir.Path());
  EXPECT_EQ(save->Prefs().GetString(hostile), "'\"; DELETE FROM objects; --");
  EXPECT_EQ(save->Prefs().GetInt("keep"), 1);
  EXPECT_EQ(save->IntegrityCheck(), "ok");
}

TEST(ObjectStore, ListsAndRecordsSurviveReopening) {
  TempDir dir;
  // The length is given because the text has a zero byte inside, where a plain C string would end.
  // A record must keep the bytes behind it.
  const std::string bytes("{\"nickname\":\"玩家\"}\0\x01\xff", 23);
  {
    auto save = SaveFile::Open(dir.Path());
    auto& objects = save->Objects();
    // An order that is not sorted, a duplicate, a negative number and the largest int: the list
    // must come back as given, not sorted or made unique.
    const std::vector<int> ranking = {9, 5, 5, -3, std::numeric_limits<int>::max()};
    EXPECT_TRUE(objects.SetIntList("fengHongNum", ranking));
    // An empty list is a value. It must read back as present and empty, unlike a key that was not
    // set.
    EXPECT_TRUE(objects.SetIntList("siginList", std::vector<int>{}));
    EXPECT_TRUE(objects.SetRecord("GAME_WEIXINDATA", bytes));
    EXPECT_TRUE(objects.SetRecord("emptyRecord", ""));
  }
  auto save = SaveFile::Open(dir.Path());
  const auto& objects = save->Objects();
  EXPECT_EQ(objects.GetIntList("fengHongNum"),
            (std::vector<int>{9, 5, 5, -3, std::numeric_limits<int>::max()}));
  // Stops the test here if there is no list, as the next line dereferences it.
  ASSERT_TRUE(objects.GetIntList("siginList").has_value());
  EXPECT_TRUE(objects.GetIntList("siginList")->empty());
  EXPECT_EQ(objects.GetRecord("GAME_WEIXINDATA"), bytes);
  EXPECT_EQ(objects.GetRecord("emptyRecord"), "");
  // Kinds do not mix, and missing keys read as none.
  EXPECT_FALSE(objects.GetRecord("fengHongNum").has_value());
  EXPECT_FALSE(objects.GetIntList("GAME_WEIXINDATA").has_value());
  EXPECT_FALSE(objects.GetIntList("fengHongId").has_value());
}

TEST(ObjectStore, DeleteAndOverwrite) {
  TempDir dir;
  {
    auto save = SaveFile::Open(dir.Path());
    save->Objects().SetIntList("a", std::vector<int>{1});
    // Lists and records share their keys, so the record takes the place of the list under "a".
    save->Objects().SetRecord("a", "now a record");
    save->Objects().SetIntList("b", std::vector<int>{2});
    EXPECT_TRUE(save->Objects().Delete("b"));
  }
  auto save = SaveFile::Open(dir.Path());
  EXPECT_EQ(save->Objects().GetRecord("a"), "now a record");
  EXPECT_FALSE(save->Objects().Has("b"));
}

TEST(SaveFile, UnreadableSavesAreMovedAsideAndAFreshOneStarts) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& file);
  };
  // Each maker leaves a file that cannot serve as a save: one is no database, two are sound
  // databases of the wrong shape, and one is a real save with damaged content. The lambdas capture
  // nothing, so they convert to plain function pointers.
  const Case cases[] = {
      {"not a database", [](const fs::path& f) { WriteFile(f, std::string(5000, 'x')); }},
      {"foreign prefs table",
       [](const fs::path& f) {
         // SQLite opens this file without complaint; only the columns of prefs are not those of a
         // save.
         RawExec(f, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1,2)");
       }},
      {"a view where a table should be",
       [](const fs::path& f) { RawExec(f, "CREATE VIEW objects AS SELECT 1 AS key, 2 AS value"); }},
      {"damaged pages",
       [](const fs::path& f) {
         {
           // 400 values of 200 bytes make about 80,000 bytes, enough to fill many pages beyond the
           // first.
           auto save = SaveFile::Open(f.parent_path());
           for (int i = 0; i < 400; ++i)
             save->Prefs().SetString("k" + std::to_string(i), std::string(200, 'v'));
           // Moves the values from the journal into the main file, which is the one damaged below.
           save->Checkpoint();
         }
         std::string bytes = ReadFile(f);
         // Starts past the first 4096 bytes, SQLite's default page size, so the header still looks
         // right and the damage sits further in. From there one byte in seven is overwritten.
         for (std::size_t i = 4096 + 100; i < bytes.size(); i += 7)
           bytes[i] = static_cast<char>(0xA5);
         WriteFile(f, bytes);
       }},
  };
  // A fixed clock makes the name of the moved file known: 01:02:03 on 23 December 2026 gives
  // 20261223-010203.
  platform::Clock::Set(platform::DateTime::FromCivil(2026, 12, 23, 1, 2, 3));
  for (const Case& k : cases) {
    TempDir dir;
    const fs::path file = dir.Path() / SaveFile::kFileName;
    k.make(file);
    // Taken before Open, which moves the file away and puts a new one in its place.
    const std::string before = ReadFile(file);
    LogCapture log;
    auto save = SaveFile::Open(dir.Path());
    EXPECT_TRUE(save->Writable()) << k.name;
    ASSERT_TRUE(save->MovedAside().has_value()) << k.name;
    EXPECT_EQ(save->MovedAside()->filename(), "save.db.broken-20261223-010203") << k.name;
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
    EXPECT_TRUE(ReadFile(*save->MovedAside()) == before) << k.name << ": the broken save is kept";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "moved aside")) << k.name;
    // "k1" is one of the keys in the damaged save; the fresh one starts empty and takes nothing
    // over.
    EXPECT_FALSE(save->Prefs().HasKey("k1")) << k.name;
    EXPECT_TRUE(save->Prefs().SetInt("fresh", 1)) << k.name;
    EXPECT_EQ(save->IntegrityCheck(), "ok") << k.name;
  }
  // The clock is shared by the whole process, so later tests need the system time back.
  platform::Clock::UseSystem();
}

TEST(SaveFile, TwoBreakagesInOneSecondKeepBothFiles) {
  TempDir dir;
  platform::Clock::Set(platform::DateTime::FromCivil(2026, 1, 2, 3, 4, 5));
  LogCapture log;
  WriteFile(dir.Path() / SaveFile::kFileName, "garbage one, long enough to be read as a header");
  // Closes the first save at once, so that the file can be overwritten with new garbage.
  SaveFile::Open(dir.Path()).reset();
  WriteFile(dir.Path() / SaveFile::kFileName, "garbage two, long enough to be read as a header");
  auto save = SaveFile::Open(dir.Path());
  platform::Clock::UseSystem();
  // Both moves carry the same time stamp. With a name made of the stamp alone the second would
  // clash with the first, and one of the broken saves would be lost.
  EXPECT_EQ(BrokenFiles(dir.Path()).size(), 2u);
  EXPECT_TRUE(save->Writable());
}

TEST(SaveFile, AnEmptyFileIsAFreshSave) {
  TempDir dir;
  // SQLite takes a file of no bytes as an empty database, so there is nothing to move aside and no
  // error to log.
  WriteFile(dir.Path() / SaveFile::kFileName, "");
  LogCapture log;
  auto save = SaveFile::Open(dir.Path());
  EXPECT_FALSE(save->MovedAside().has_value());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(save->Prefs().SetInt("a", 1));
}

TEST(SaveFile, AFolderThatCannotBeMadeRunsUnwritableAndSaysSo) {
  TempDir dir;
  // A path below a plain file cannot become a folder for root either, whom missing write
  // permission would not stop.
  WriteFile(dir.Path() / "file", "a plain file where the folder should go");
  LogCapture log;
  auto save = SaveFile::Open(dir.Path() / "file" / "profile");
  EXPECT_FALSE(save->Writable());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot create the data folder"));
  // Drops the error from opening, so that the count below covers just the two sets and the
  // checkpoint, one error each.
  log.Clear();
  EXPECT_FALSE(save->Prefs().SetInt("currLevel", 3));
  EXPECT_FALSE(save->Objects().SetIntList("siginList", std::vector<int>{1}));
  EXPECT_FALSE(save->Checkpoint());
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"currLevel\" was not saved"));
  // The run goes on with the value it was given.
  EXPECT_EQ(save->Prefs().GetInt("currLevel"), 3);
}

// Read-only folders are checked in a child that, when the suite runs as root (who may write
// anywhere), first gives up its rights.
TEST(SaveFile, AReadOnlyFolderLoadsTheSaveButReportsEverySetAsNotSaved) {
  TempDir dir;
  {
    auto save = SaveFile::Open(dir.Path());
    save->Prefs().SetInt("currLevel", 9);
    save->Objects().SetIntList("siginList", std::vector<int>{1, 2});
    // Puts the values into the main file while the folder still allows writing, so that loading
    // them does not depend on a journal.
    save->Checkpoint();
  }
  // Without write permission on the folder SQLite cannot create its journal files beside the save,
  // even if the save itself could be opened.
  fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.Path() / SaveFile::kFileName,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Rights given up cannot be taken back, so this happens in a child. A failed EXPECT there would
  // be lost to the parent, hence the checks are added up in the exit status.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because after setuid the process may no longer change it. The masks
    // add up to at most 1+2+4+8+16+32 = 63, so 90 cannot be mistaken for failed checks.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    int failures = 0;
    {
      LogCapture log;
      // The scope closes the save before _exit, which runs no destructors.
      auto save = SaveFile::Open(dir.Path());
      failures += save->Writable() ? 1 : 0;
      failures += save->Prefs().GetInt("currLevel") == 9 ? 0 : 2;
      failures += save->Objects().GetIntList("siginList") == std::vector<int>{1, 2} ? 0 : 4;
      failures += save->Prefs().SetInt("currLevel", 10) ? 8 : 0;
      failures += log.Contains(LogLevel::Error, "\"currLevel\" was not saved") ? 0 : 16;
      failures += log.Contains(LogLevel::Error, "cannot be written") ? 0 : 32;
    }
    // Leaves without the exit handlers and buffered output inherited from the parent, which would
    // otherwise run or appear twice.
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bit mask of failed checks; 90: could not drop rights";
  // Gives the owner the folder back, so that it can be used and cleared again. The value read next
  // is still 9: the child's 10 stayed in its memory.
  fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
  auto save = SaveFile::Open(dir.Path());
  EXPECT_EQ(save->Prefs().GetInt("currLevel"), 9);
}

TEST(SaveFile, AFullDiskFailsTheSetAndKeepsTheLastSavedValue) {
  TempDir dir;
  const std::string big(256 * 1024, 'r');
  {
    auto save = SaveFile::Open(dir.Path());
    ASSERT_TRUE(save->Objects().SetRecord("GAME_WEIXINDATA", "small"));
    ASSERT_TRUE(save->Prefs().SetInt("currLevel", 4));
    // Starts from a folded journal, with both values in the main file.
    ASSERT_TRUE(save->Checkpoint());

    // Any file growing past 64 KiB now fails its write, as on a full disk.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write fails
    // with an error that SQLite can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; with the hard one unchanged, it can be raised again without
    // special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = true;
    {
      LogCapture log;
      saved = save->Objects().SetRecord("GAME_WEIXINDATA", big);
      EXPECT_TRUE(log.Contains(LogLevel::Error, "\"GAME_WEIXINDATA\" was not saved"));
    }
    // Put back before the next expectations, so that the limit cannot affect their output or the
    // set that must succeed.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(save->Prefs().SetInt("currLevel", 5)) << "room again: saving resumes";
  }
  auto save = SaveFile::Open(dir.Path());
  // The 256 KiB record failed as a whole, so the file still has the value from before it, next to
  // the level saved afterwards.
  EXPECT_EQ(save->Objects().GetRecord("GAME_WEIXINDATA"), "small");
  EXPECT_EQ(save->Prefs().GetInt("currLevel"), 5);
  EXPECT_EQ(save->IntegrityCheck(), "ok");
}

TEST(SaveFile, CheckpointFoldsTheJournalIntoTheFile) {
  TempDir dir;
  auto save = SaveFile::Open(dir.Path());
  for (int i = 0; i < 50; ++i)
    save->Prefs().SetInt("n", i);
  const fs::path wal = dir.Path() / "save.db-wal";
  ASSERT_TRUE(fs::exists(wal));
  EXPECT_GT(fs::file_size(wal), 0u);
  EXPECT_TRUE(save->Checkpoint());
  // The journal is cut to nothing but not deleted; file_size would throw if it were gone.
  EXPECT_EQ(fs::file_size(wal), 0u);
  // Another reader of the main file alone sees the value.
  sqlite3* db = nullptr;
  // A second, read-only connection beside the open save, so the value cannot come from the first
  // one's memory.
  ASSERT_EQ(sqlite3_open_v2((dir.Path() / "save.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT kind, value FROM prefs WHERE key = 'n'", -1, &stmt, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "int");
  // The loop ran from 0 to 49 under one key, so the last value is left.
  EXPECT_EQ(sqlite3_column_int(stmt, 1), 49);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST(SaveFile, TheDefaultSaveIsReplaceable) {
  // Starts without a default save, whatever an earlier test left behind.
  SaveFile::SetDefault(nullptr);
  {
    LogCapture log;
    // With nothing opened, the default still takes values but only for this run, and a warning
    // says so.
    SaveFile::Default().Prefs().SetInt("x", 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no save file was opened"));
  }
  EXPECT_FALSE(SaveFile::Default().Durable());
  TempDir dir;
  SaveFile& opened = SaveFile::OpenDefault(dir.Path());
  EXPECT_EQ(&opened, &SaveFile::Default());
  EXPECT_TRUE(SaveFile::Default().Durable());
  // What was set before opening is not carried into the file.
  EXPECT_FALSE(SaveFile::Default().Prefs().HasKey("x"));
  SaveFile::SetDefault(SaveFile::OpenInMemory());
  EXPECT_TRUE(SaveFile::Default().Prefs().SetInt("y", 2));
  SaveFile::SetDefault(nullptr);
}

TEST(SaveFile, UserDataDirectoryFollowsXdg) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the text that getenv returned. From here on old only
  // tells whether the variable was set at all, so that unset and empty are restored differently.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(SaveFile::UserDataDirectory("ropegame"), fs::path("/srv/data/ropegame"));
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  // Checks only what the result must not be, since the folder used instead depends on the machine.
  EXPECT_NE(SaveFile::UserDataDirectory("ropegame"), fs::path("relative/ropegame"));
  if (old) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

TEST(SaveFile, AfterAnyMixOfWritesTheFileHoldsWhatTheRunSaw) {
  TempDir dir;
  // A fixed seed repeats the same steps in each run, so a failure can be reproduced.
  std::mt19937 rng(20261223);
  std::map<std::string, store::Preferences::Value> seen;
  std::map<std::string, std::vector<int>> lists;
  {
    auto save = SaveFile::Open(dir.Path());
    auto& prefs = save->Prefs();
    for (int step = 0; step < 600; ++step) {
      // 600 steps over 25 keys touch a key about 24 times on average, so overwrites, changes of
      // kind and deletions of present and absent keys all get their chance. Preferences and
      // objects use the same names, which must not disturb each other.
      const std::string key = "k" + std::to_string(rng() % 25);
      switch (rng() % 6) {
        case 0:
          ASSERT_TRUE(prefs.SetInt(key, static_cast<int>(rng())));
          break;
        case 1:
          // Hundredths from 0.00 to 999.99, most of them without an exact binary form.
          ASSERT_TRUE(prefs.SetFloat(key, static_cast<float>(rng() % 100000) / 100.0f));
          break;
        case 2:
          ASSERT_TRUE(
              prefs.SetString(key, std::string(rng() % 40, static_cast<char>('a' + rng() % 26))));
          break;
        case 3:
          ASSERT_TRUE(prefs.DeleteKey(key));
          break;
        case 4: {
          // Zero to seven entries, each from -500 to 499, so empty lists and negative numbers
          // occur.
          std::vector<int> list(rng() % 8);
          for (int& v : list)
            v = static_cast<int>(rng() % 1000) - 500;
          ASSERT_TRUE(save->Objects().SetIntList(key, list));
          break;
        }
        default:
          ASSERT_TRUE(save->Objects().Delete(key));
          break;
      }
    }
    // Records what this run sees before the save closes; the file is then held against it.
    prefs.ForEach([&](const std::string& key, const store::Preferences::Value& value) {
      seen.emplace(key, value);
    });
    for (int k = 0; k < 25; ++k) {
      const std::string key = "k" + std::to_string(k);
      // A key without a list is left out, and the comparison below expects nullopt for it. A
      // stored empty list is entered and must not read back as missing.
      if (auto list = save->Objects().GetIntList(key)) lists.emplace(key, *list);
    }
  }
  auto save = SaveFile::Open(dir.Path());
  std::map<std::string, store::Preferences::Value> reread;
  save->Prefs().ForEach([&](const std::string& key, const store::Preferences::Value& value) {
    reread.emplace(key, value);
  });
  EXPECT_TRUE(reread == seen);
  // Two empty maps would be equal as well, so this makes sure that something was compared.
  EXPECT_FALSE(seen.empty());
  for (int k = 0; k < 25; ++k) {
    const std::string key = "k" + std::to_string(k);
    const auto it = lists.find(key);
    EXPECT_EQ(save->Objects().GetIntList(key),
              it == lists.end() ? std::nullopt : std::optional(it->second))
        << key;
  }
}

// A child process writes a batch and is killed (_exit, no clean-up) either half-way through
// it or right after it: the file then holds none of the batch or all of it.
TEST(SaveFile, ABatchLandsWholeOrNotAtAllWhenTheProcessDies) {
  for (const bool dieInside : {true, false}) {
    TempDir dir;
    {
      // This save closes before the fork, because a SQLite connection must not be carried into a
      // child process.
      auto save = SaveFile::Open(dir.Path());
      ASSERT_TRUE(save->Prefs().SetInt("currLevel", 1));
      ASSERT_TRUE(save->Prefs().SetFloat("golds", 10.0f));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto save = SaveFile::Open(dir.Path());
      // The child dies after all three writes but before Batch can return. Both ways out give 0,
      // so a status of 1 means that the batch itself reported failure.
      const bool saved = save->Batch([&] {
        save->Prefs().SetFloat("golds", 76.66f);
        save->Prefs().SetInt("currLevel", 2);
        save->Objects().SetIntList("paid", std::vector<int>{1});
        if (dieInside) _exit(0);
      });
      _exit(saved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto save = SaveFile::Open(dir.Path());
    SCOPED_TRACE(dieInside ? "killed inside the batch" : "killed after it");
    // Killed inside, the file keeps 1, 10.0 and no "paid"; killed after it, 2, 76.66 and "paid". A
    // mixture would mean that the batch was split.
    EXPECT_EQ(save->Prefs().GetInt("currLevel"), dieInside ? 1 : 2);
    EXPECT_FLOAT_EQ(save->Prefs().GetFloat("golds"), dieInside ? 10.0f : 76.66f);
    EXPECT_EQ(save->Objects().Has("paid"), !dieInside);
    EXPECT_EQ(save->IntegrityCheck(), "ok");
  }
}

TEST(SaveFile, ABatchLeftByAnExceptionOrNestedInAnotherCommitsOnlyWhole) {
  TempDir dir;
  {
    auto save = SaveFile::Open(dir.Path());
    // The exception must pass through Batch to the caller, and the set made before it must not
    // reach the file.
    EXPECT_THROW(save->Batch([&] {
      save->Prefs().SetInt("a", 1);
      throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    // Counted after the failed batch, so only the commits that follow matter.
    const std::uint64_t before = save->Commits();
    EXPECT_TRUE(save->Batch([&] {
      save->Prefs().SetInt("b", 2);
      // The inner batch joins the outer one: two sets and two batches make a single commit.
      EXPECT_TRUE(save->Batch([&] { save->Prefs().SetInt("c", 3); }));
    }));
    EXPECT_EQ(save->Commits(), before + 1);
    // Single sets after a batch are committed one by one again.
    EXPECT_TRUE(save->Prefs().SetInt("d", 4));
    EXPECT_EQ(save->Commits(), before + 2);
  }
  auto save = SaveFile::Open(dir.Path());
  EXPECT_FALSE(save->Prefs().HasKey("a"));
  EXPECT_EQ(save->Prefs().GetInt("b"), 2);
  EXPECT_EQ(save->Prefs().GetInt("c"), 3);
  EXPECT_EQ(save->Prefs().GetInt("d"), 4);
}
