// Preference reads and durable writes on a real save file in a temporary folder, and the
// writes a level end makes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "game/state/MyGameInfo.h"
#include "platform/base/Log.h"
#include "platform/store/SaveFile.h"

namespace fs = std::filesystem;

namespace {

// Owns a save in a folder named after the process id. Every instance in one process uses the same
// path, and the constructor wipes it, so two must not be alive at once; the benchmarks keep to
// this by holding one local each.
class TempSave {
 public:
  TempSave() {
    dir_ = fs::temp_directory_path() / ("ropegame-bench-" + std::to_string(::getpid()));
    // Leftovers from an earlier process with the same id would otherwise be opened as part of the
    // new save.
    fs::remove_all(dir_);
    save_ = store::SaveFile::Open(dir_);
    // A realistic record: a few hundred keys.
    for (int i = 0; i < 300; ++i)
      save_->Prefs().SetInt("challengeLevelState" + std::to_string(i), i);
  }
  ~TempSave() {
    // Let go of the save before its folder is deleted beneath it.
    save_.reset();
    fs::remove_all(dir_);
  }
  store::SaveFile& Save() { return *save_; }
  // Hands ownership to the caller. Save() must not be called afterwards, because it would
  // dereference a null pointer; the destructor still removes the folder.
  std::unique_ptr<store::SaveFile> Release() { return std::move(save_); }
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
  std::unique_ptr<store::SaveFile> save_;
};

void BM_PrefsGetInt(benchmark::State& state) {
  TempSave save;
  auto& prefs = save.Save().Prefs();
  // Stored up front so that the timed read finds a value instead of falling back to the default of
  // 1.
  prefs.SetInt("currLevel", 17);
  for (auto _ : state)
    benchmark::DoNotOptimize(prefs.GetInt("currLevel", 1));
}
BENCHMARK(BM_PrefsGetInt)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PrefsGetString(benchmark::State& state) {
  TempSave save;
  auto& prefs = save.Save().Prefs();
  prefs.SetString("DividendData", "2026-12-23 10:00:00");
  for (auto _ : state)
    benchmark::DoNotOptimize(prefs.GetString("DividendData", "0001-01-01 00:00:00"));
}
BENCHMARK(BM_PrefsGetString)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PrefsDurableSetInt(benchmark::State& state) {
  TempSave save;
  auto& prefs = save.Save().Prefs();
  // The counter gives each pass a new value, so no write repeats the one before it.
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(prefs.SetInt("golds", ++i));
}
BENCHMARK(BM_PrefsDurableSetInt)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PrefsDurableSetFloat(benchmark::State& state) {
  TempSave save;
  auto& prefs = save.Save().Prefs();
  float g = 0.0f;
  for (auto _ : state)
    benchmark::DoNotOptimize(prefs.SetFloat("golds", g += 0.01f));
}
BENCHMARK(BM_PrefsDurableSetFloat)->Repetitions(9)->ReportAggregatesOnly(true);

// NextLevel: currLevel, playerLevel and TodayLevels, each its own committed statement.
void BM_NextLevelBurstOfThreeWrites(benchmark::State& state) {
  TempSave save;
  auto& prefs = save.Save().Prefs();
  int level = 1;
  for (auto _ : state) {
    ++level;
    prefs.SetInt("currLevel", level);
    prefs.SetInt("playerLevel", level);
    // Stays within 0 to 9: level 9 writes 9, level 10 writes 0.
    prefs.SetInt("TodayLevels", level % 10);
  }
}
BENCHMARK(BM_NextLevelBurstOfThreeWrites)->Repetitions(9)->ReportAggregatesOnly(true);

// The same burst through the player record (keys, defaults, the TodayLevels rule).
void BM_NextLevelBurstThroughTheRecord(benchmark::State& state) {
  TempSave save;
  // The save becomes the process default before the record is first asked for, and the record is
  // deposed before that default is cleared. Keep this order, so that the record never outlives the
  // save it was used with.
  store::SaveFile::SetDefault(save.Release());
  MyGameInfo& info = MyGameInfo::Instance();
  for (auto _ : state) {
    // Each line reads the current value and writes it back plus one, so a pass costs three reads
    // as well as three writes.
    info.currLevel(info.currLevel() + 1);
    info.playerLevel(info.playerLevel() + 1);
    info.TodayLevels(info.TodayLevels() + 1);
  }
  MyGameInfo::Depose();
  store::SaveFile::SetDefault(nullptr);
}
BENCHMARK(BM_NextLevelBurstThroughTheRecord)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RankingListSet(benchmark::State& state) {
  TempSave save;
  std::vector<int> counts(21, 3);
  for (auto _ : state)
    save.Save().Objects().SetIntList("fengHongNum", counts);
}
BENCHMARK(BM_RankingListSet)->Repetitions(9)->ReportAggregatesOnly(true);

// Start-up: open an existing save of a few hundred keys and fill the caches.
void BM_OpenSave(benchmark::State& state) {
  TempSave save;
  const fs::path dir = save.Dir();
  // Closes the filled save but leaves its files, because the TempSave itself lives until the
  // function ends. Each pass then opens existing data, and the temporary result is destroyed
  // within the timed loop.
  save.Release().reset();
  for (auto _ : state)
    benchmark::DoNotOptimize(store::SaveFile::Open(dir));
}
BENCHMARK(BM_OpenSave)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
