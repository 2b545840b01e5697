/*
 * Exercises the generic table loader with a small row type of its own, apart from the game's
 * tables. Load reads a JSON file named after the sheet, builds each row through Fruit::Read, runs
 * the row's hook and indexes the row by Key. The tests then look at both ways in, by position and
 * by key, and at what the loader reports and keeps when a file is bad.
 */
#include "platform/tables/DataTableLoader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/Log.h"
#include "tests/store/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Fruit {
  static constexpr const char* kKeyColumn = "id";
  // Shared by all Fruit objects in the process, so a test that counts hook calls has to reset it
  // before loading.
  static inline int hooks = 0;

  int id = 0;
  std::string name;
  float weight = 0.0f;
  std::vector<int> tags;
  bool serialized = false;

  int Key() const { return id; }
  void OnAfterSerialized() {
    serialized = true;
    ++hooks;
  }
  static Fruit Read(tables::RowReader& r) {
    Fruit f;
    f.id = r.Int("id");
    f.name = r.Text("name");
    f.weight = r.Float("weight");
    f.tags = r.IntArray("tags");
    // A rule of the row type itself is reported through the reader, which knows the file and row;
    // the error test expects it as a TableError on the weight column.
    if (f.weight < 0.0f) r.Fail("weight", "cannot be negative");
    return f;
  }
};

// Has nothing in common with Fruit; it serves to hand a sheet a row of the wrong type.
struct Stone {
  int id = 0;
};

class TestFruit_Sheet : public tables::Sheet<Fruit> {
 public:
  static constexpr const char* kName = "TestFruit_Sheet";
};

const fs::path kSmall = fs::path(RG_FIXTURES_DIR) / "tables" / "small";

}  // namespace

TEST(DataTableLoader, LoadsRowsInSheetOrderAndIndexesThemByKey) {
  tables::DataTableLoader loader(kSmall);
  Fruit::hooks = 0;
  // The capture has to exist before Load, because the warning about the unknown column is logged
  // while the rows are read.
  platform::LogCapture log;
  const TestFruit_Sheet& sheet = loader.Load<TestFruit_Sheet>();
  EXPECT_EQ(sheet.GetDataCount(), 3);
  EXPECT_EQ(sheet.GetData(0).id, 3);  // the first authored row, not the smallest key
  EXPECT_EQ(sheet.GetData(0).name, "桃子");
  EXPECT_EQ(sheet.GetData(1).weight, 2.0f);  // an int where a number is wanted is fine
  EXPECT_EQ(sheet.GetData(2).tags, std::vector<int>{9});
  // A bad position throws, while an unknown key, as with 2 below, answers with a null pointer.
  // Callers have to handle the two differently.
  EXPECT_THROW(sheet.GetData(3), std::out_of_range);
  EXPECT_THROW(sheet.GetData(-1), std::out_of_range);
  EXPECT_EQ(Fruit::hooks, 3);
  EXPECT_TRUE(sheet.GetData(2).serialized);

  ASSERT_NE(loader.GetData<Fruit>(7), nullptr);
  EXPECT_EQ(loader.GetData<Fruit>(7)->name, "plum");
  EXPECT_EQ(loader.GetData<Fruit>(2), nullptr);
  // The loader hands out the sheet it holds, not a copy, so the reference from Load and this
  // pointer are the same object.
  EXPECT_EQ(loader.GetSheet<TestFruit_Sheet>(), &sheet);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "row 3, column \"note\": unknown column"));
}

TEST(DataTableLoader, LookupsBeforeLoadingAnswerNone) {
  tables::DataTableLoader loader(kSmall);
  EXPECT_EQ(loader.GetData<Fruit>(3), nullptr);
  EXPECT_EQ(loader.GetSheet<TestFruit_Sheet>(), nullptr);
}

TEST(DataTableLoader, AddDataOfAnotherTypeAppendsAnEmptyRow) {
  TestFruit_Sheet sheet;
  sheet.AddData(Fruit{4, "fig", 1.0f, {}, false});
  // The id 9 is not carried over: the sheet gains a default Fruit with id 0 and no name, and the
  // count still goes up.
  sheet.AddData(Stone{9});
  ASSERT_EQ(sheet.GetDataCount(), 2);
  EXPECT_EQ(sheet.GetData(1).id, 0);
  EXPECT_TRUE(sheet.GetData(1).name.empty());
}

TEST(DataTableLoader, ErrorsNameFileRowAndColumn) {
  // A mistyped column nested 50,000 deep: it must be refused, not dumped into the message.
  const std::string deep =
      "[{\"id\": 1, \"name\": \"a\", \"weight\": 1, \"tags\": " + std::string(50'000, '[') +
      std::string(50'000, ']') + "}]";
  // Row counts from 1, and 0 means the error is not tied to a row. Column is empty when the fault
  // lies in the file or in the row as a whole.
  struct Case {
    const char* name;
    const char* json;  // nullptr: no file at all
    int row;
    const char* column;
    const char* problem;
  };
  // Text that cannot be parsed fails before any row exists, so 1e400 is reported at row 0 and its
  // place appears only in the message, as '[0].weight' counted from 0. List entries in a readable
  // row count from 1: in [1, "x"] the bad one is entry 2.
  const Case cases[] = {
      {"missing file", nullptr, 0, "", "cannot open"},
      {"not json", "[{\"id\": 1,", 0, "", "not valid JSON"},
      {"not a list", "{\"id\": 1}", 0, "", "expected a list of rows"},
      {"row not an object", "[{\"id\":1,\"name\":\"a\",\"weight\":1,\"tags\":[]}, 5]", 2, "",
       "expected an object"},
      {"missing column", "[{\"id\": 1, \"name\": \"a\", \"tags\": []}]", 1, "weight", "missing"},
      {"text for an int", "[{\"id\": \"1\", \"name\": \"a\", \"weight\": 1, \"tags\": []}]", 1,
       "id", "expected an int, found string"},
      {"fraction for an int", "[{\"id\": 1.5, \"name\": \"a\", \"weight\": 1, \"tags\": []}]", 1,
       "id", "expected an int"},
      {"int out of range", "[{\"id\": 3000000000, \"name\": \"a\", \"weight\": 1, \"tags\": []}]",
       1, "id", "expected an int"},
      {"number for a text", "[{\"id\": 1, \"name\": 2, \"weight\": 1, \"tags\": []}]", 1, "name",
       "expected a text"},
      {"bad list entry", "[{\"id\": 1, \"name\": \"a\", \"weight\": 1, \"tags\": [1, \"x\"]}]", 1,
       "tags", "entry 2"},
      {"null weight", "[{\"id\": 1, \"name\": \"a\", \"weight\": null, \"tags\": []}]", 1, "weight",
       "expected a number"},
      {"rejected by the row type", "[{\"id\": 1, \"name\": \"a\", \"weight\": -1, \"tags\": []}]",
       1, "weight", "cannot be negative"},
      {"number beyond double", "[{\"id\": 1, \"name\": \"a\", \"weight\": 1e400}]", 0, "",
       "field '[0].weight': [json.exception.out_of_range.406] number overflow"},
      {"nesting too deep", deep.c_str(), 0, "", "field '[0].tags[0][0]"},
      {"duplicate key",
       "[{\"id\": 1, \"name\": \"a\", \"weight\": 1, \"tags\": []},"
       " {\"id\": 2, \"name\": \"b\", \"weight\": 1, \"tags\": []},"
       " {\"id\": 1, \"name\": \"c\", \"weight\": 1, \"tags\": []}]",
       3, "id", "key 1 repeats row 1"},
  };
  for (const Case& k : cases) {
    // A new directory per case keeps the file of one case from being found by the next, which the
    // missing-file case depends on.
    testing_support::TempDir dir;
    const fs::path file = dir.Path() / "TestFruit_Sheet.json";
    // The stream is a temporary that closes with this statement, so the loader below sees the
    // whole text.
    if (k.json != nullptr) std::ofstream(file) << k.json;
    tables::DataTableLoader loader(dir.Path());
    try {
      loader.Load<TestFruit_Sheet>();
      ADD_FAILURE() << k.name << ": loaded";
    } catch (const tables::TableError& e) {
      EXPECT_EQ(e.File(), file.string()) << k.name;
      EXPECT_EQ(e.Row(), k.row) << k.name;
      EXPECT_EQ(e.Column(), k.column) << k.name;
      const std::string what = e.what();
      EXPECT_NE(what.find(k.problem), std::string::npos) << k.name << ": " << what;
      EXPECT_NE(what.find(file.string()), std::string::npos) << k.name << ": " << what;
    }
    // A sheet that failed halfway must not stay reachable, even if its first rows were good, as in
    // the duplicate-key case.
    EXPECT_EQ(loader.GetSheet<TestFruit_Sheet>(), nullptr) << k.name << ": nothing kept";
  }
}
