// Saves under strain: a nearly full volume, and saves written by another version.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <vector>

#include "platform/base/Log.h"
#include "platform/store/SaveFile.h"
#include "tests/store/QuotaVfs.h"
#include "tests/store/RawSql.h"
#include "tests/store/TempDir.h"

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using store::SaveFile;
using store::SaveProblem;
using testing_support::QuotaVfs;
using testing_support::RawExec;
using testing_support::TempDir;

namespace {

// Used to compare a save byte by byte before and after it was opened.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a level's end writes, roughly: counters, money, flags, a list and a record.
bool PlayLevel(SaveFile& save, int level) {
  bool saved = save.Prefs().SetInt("currLevel", level);
  // Here and below the call stands left of &&, so a failed set does not skip the ones after it. A
  // level makes 25 writes: one counter, 20 flags and five others.
  for (int i = 0; i < 20; ++i)
    saved = save.Prefs().SetInt("flag" + std::to_string(i), level * 100 + i) && saved;
  saved = save.Prefs().SetFloat("golds", static_cast<float>(level) * 0.5f) && saved;
  saved = save.Prefs().SetString("lastDay", "2026-12-25 10:00:" + std::to_string(level)) && saved;
  saved = save.Objects().SetIntList("siginList", std::vector<int>(7, level)) && saved;
  // level % 5 gives just five record keys. Later levels overwrite them, so the volume fills up at
  // first and then levels off.
  saved = save.Objects().SetRecord("record" + std::to_string(level % 5), std::string(300, 'r')) &&
          saved;
  return saved;
}

}  // namespace

TEST(SaveOnASmallVolume, TheJournalStaysSmallAndAWholeRunFits) {
  TempDir dir;
  const std::string wal = (dir.Path() / "save.db-wal").string();
  {
    // Declared before the save, so it is destroyed after it and SQLite does not lose the VFS while
    // a file is open.
    QuotaVfs volume(256 * 1024);
    auto save = SaveFile::Open(dir.Path());
    ASSERT_TRUE(save->Writable());
    int failures = 0;
    save->WriteFailed.Add([&] { ++failures; });
    // 40 levels of 25 writes make 1000 sets on a volume of 262,144 bytes. A journal that was never
    // cut back would use the room up.
    for (int level = 1; level <= 40; ++level)
      EXPECT_TRUE(PlayLevel(*save, level)) << "level " << level;
    EXPECT_EQ(failures, 0);
    // The peak is checked, not the size at the end, so a journal that grew too large and was cut
    // later still fails.
    EXPECT_LE(volume.Largest("-wal"), 96 * 1024) << "the journal is checkpointed and cut back";
    std::printf("[ figures ] 40 levels: largest journal %lld bytes, volume used %lld bytes\n",
                static_cast<long long>(volume.Largest("-wal")),
                static_cast<long long>(volume.Used()));
  }
  // The small volume is gone by now; this reads the same folder through the real VFS.
  auto save = SaveFile::Open(dir.Path());
  EXPECT_EQ(save->Prefs().GetInt("currLevel"), 40) << "nothing lost on restart";
  EXPECT_EQ(save->Objects().GetIntList("siginList"), std::vector<int>(7, 40));
  EXPECT_EQ(save->IntegrityCheck(), "ok");
}

TEST(SaveOnASmallVolume, AFullVolumeFailsSetsWithTheReasonAndSavingResumesWithRoom) {
  TempDir dir;
  // 1 GiB, far more than the test writes, so that the preparation cannot fail.
  QuotaVfs volume(1 << 30);
  auto save = SaveFile::Open(dir.Path());
  ASSERT_TRUE(PlayLevel(*save, 1));
  // Folds the journal into the file before the room is measured. The sets below then have to grow
  // a file and cannot reuse bytes that are already counted.
  ASSERT_TRUE(save->Checkpoint());
  std::vector<SaveProblem> problems;
  // Added after the preparation, so it collects only the failures provoked below.
  save->WriteFailed.Add([&](SaveProblem p) { problems.push_back(p); });

  volume.SetQuota(volume.Used());  // not one more byte
  {
    LogCapture log;
    EXPECT_FALSE(save->Objects().SetRecord("big", std::string(64 * 1024, 'b')));
    EXPECT_FALSE(save->Prefs().SetString("long", std::string(64 * 1024, 'l')));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"big\" was not saved"));
  }
  // One event for each failed set, in order, with the full disk given as the reason.
  EXPECT_EQ(problems, (std::vector<SaveProblem>{SaveProblem::DiskFull, SaveProblem::DiskFull}));
  EXPECT_EQ(save->Prefs().GetString("long").size(), 64u * 1024) << "it holds for this run";

  volume.SetQuota(1 << 30);
  EXPECT_TRUE(save->Prefs().SetInt("currLevel", 2)) << "room again: saving resumes";
  // Closes the save so that the next one must read the file. The volume is still the default VFS
  // and serves that one too.
  save.reset();
  auto again = SaveFile::Open(dir.Path());
  EXPECT_EQ(again->Prefs().GetInt("currLevel"), 2);
  EXPECT_FALSE(again->Objects().Has("big"));
  EXPECT_EQ(again->IntegrityCheck(), "ok");
}

TEST(SaveOfAnotherVersion, AValueOfAnUnknownKindIsKeptNotOverwritten) {
  TempDir dir;
  const fs::path file = dir.Path() / SaveFile::kFileName;
  {
    auto save = SaveFile::Open(dir.Path());
    ASSERT_TRUE(save->Prefs().SetInt("currLevel", 7));
  }
  // Written after the save closed: a preference of a kind it does not know, and an object under a
  // list's key that is no list.
  RawExec(file,
          "INSERT INTO prefs VALUES('golds', 'decimal', '12.50');"
          "INSERT INTO objects VALUES('siginList', '{\"days\": [1, 2]}')");
  std::vector<SaveProblem> problems;
  {
    LogCapture log;
    auto save = SaveFile::Open(dir.Path());
    EXPECT_TRUE(save->Writable());
    save->WriteFailed.Add([&](SaveProblem p) { problems.push_back(p); });
    EXPECT_EQ(save->Prefs().GetFloat("golds"), 0.0f) << "unreadable: the default";
    // The value equals what GetFloat just returned, but the set must still be refused, or 0 would
    // replace the stored 12.50.
    EXPECT_FALSE(save->Prefs().SetFloat("golds", 0.0f)) << "the first start's default";
    EXPECT_EQ(save->Prefs().GetFloat("golds"), 0.0f) << "holds for this run";
    // Deleting would lose the unknown value just as overwriting would, so it is refused as well.
    EXPECT_FALSE(save->Prefs().DeleteKey("golds"));
    EXPECT_FALSE(save->Objects().SetIntList("siginList", std::vector<int>{}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"golds\" was not saved"));
    // Only the keys that cannot be read are locked; the save as a whole stays writable.
    EXPECT_TRUE(save->Prefs().SetInt("currLevel", 8)) << "values it can read save as ever";
  }
  // Three refusals: the float, the deletion and the list.
  EXPECT_EQ(problems, std::vector<SaveProblem>(3, SaveProblem::OtherVersion));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // Reads the raw rows past the store. The text must still be 12.50 with its last zero, which a
  // trip through a float would have dropped.
  ASSERT_EQ(
      sqlite3_prepare_v2(db,
                         "SELECT (SELECT kind || ':' || value FROM prefs WHERE key = 'golds'),"
                         " (SELECT value FROM objects WHERE key = 'siginList'),"
                         " (SELECT value FROM prefs WHERE key = 'currLevel')",
                         -1, &stmt, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "decimal:12.50");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "{\"days\": [1, 2]}");
  EXPECT_EQ(sqlite3_column_int(stmt, 2), 8);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST(SaveOfAnotherVersion, ASaveThatRefusesOurWritesIsReadAndKeptAsItIs) {
  struct Case {
    const char* name;
    const char* schema;
  };
  // Both saves are sound and readable but reject rows of our form. In the first, a row without the
  // changed column breaks NOT NULL. In the second, a list is a JSON array where the check demands
  // an object; prefs is ordinary there, and its sets are refused all the same.
  const Case cases[] = {
      {"a NOT NULL column more in prefs",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value,"
       " changed INTEGER NOT NULL);"
       "CREATE TABLE objects(key TEXT PRIMARY KEY NOT NULL, value);"
       "INSERT INTO prefs VALUES('currLevel', 'int', 12, 1)"},
      {"a check of its own in objects",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);"
       "CREATE TABLE objects(key TEXT PRIMARY KEY NOT NULL, value CHECK(json_valid(value)"
       " AND json_type(value) = 'object'));"
       "INSERT INTO prefs VALUES('currLevel', 'int', 12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.Path() / SaveFile::kFileName;
    RawExec(file, c.schema);
    // The content before the save is opened, for the comparison at the end.
    const std::string before = ReadFile(file);
    std::vector<SaveProblem> problems;
    {
      LogCapture log;
      auto save = SaveFile::Open(dir.Path());
      EXPECT_TRUE(log.Contains(LogLevel::Error, "another version"));
      EXPECT_FALSE(save->Writable());
      // The file is not broken, so it stays in its place; moving it would hide the progress from
      // the version that wrote it.
      EXPECT_FALSE(save->MovedAside().has_value());
      EXPECT_EQ(save->OpenProblem(), SaveProblem::OtherVersion);
      EXPECT_EQ(save->Prefs().GetInt("currLevel"), 12) << "what it holds is shown";
      save->WriteFailed.Add([&](SaveProblem p) { problems.push_back(p); });
      EXPECT_FALSE(save->Prefs().SetInt("currLevel", 13));
    }
    EXPECT_EQ(problems, std::vector<SaveProblem>{SaveProblem::OtherVersion});
    // Compared after the save has closed. The header counts too: switching the file to the
    // write-ahead journal would change bytes in it, so merely opening the save must not do that.
    EXPECT_TRUE(ReadFile(file) == before) << "the file is untouched";
  }
}
