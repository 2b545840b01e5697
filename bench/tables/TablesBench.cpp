// Loading the three config sheets at start (54 levels, 14 challenges, 8 grades).
#include <benchmark/benchmark.h>

#include "game/state/ConfigTables.h"

namespace {

const std::filesystem::path kTables =
    std::filesystem::path(RG_SOURCE_DIR) / "tests" / "fixtures" / "tables" / "full";

void BM_LoadThreeTables(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh object each pass keeps tables loaded earlier from shortening the work; its
    // construction and destruction are timed too.
    ConfigTables config(kTables);
    config.LoadAll(54);
    benchmark::DoNotOptimize(config.GetLevelConfig(54));
  }
}
BENCHMARK(BM_LoadThreeTables)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_LevelLookup(benchmark::State& state) {
  ConfigTables config(kTables);
  // Loaded before the loop, so that only lookups are timed.
  config.LoadAll(54);
  int level = 0;
  for (auto _ : state) {
    // Cycles through 1 to 54: 0 becomes 1, 53 becomes 54, and 54 wraps to 1.
    level = level % 54 + 1;
    benchmark::DoNotOptimize(config.GetLevelConfig(level));
  }
}
BENCHMARK(BM_LevelLookup)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
