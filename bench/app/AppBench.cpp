// bench_app: the game executable as a player starts it. Each iteration runs a whole process:
//   StartupToMainScreen  a returning player's launch until the first frame with the main
//                        screen open (an automation script that stops there)
//   FiveLevels           headless self-play through five levels on a fresh save; the counter
//                        peak_rss_kb is the process's peak resident memory
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  int status = -1;
  long peakKb = 0;
};

// Runs the game with `args`, its output thrown away; waits for it.
Run RunGame(const std::vector<std::string>& args) {
  std::vector<std::string> all{RG_GAME};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Run run;
  if (posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ) == 0) {
    rusage usage{};
    wait4(pid, &run.status, 0, &usage);
    run.peakKb = usage.ru_maxrss;
  }
  posix_spawn_file_actions_destroy(&io);
  return run;
}

fs::path Scratch(const char* name) {
  const fs::path dir = fs::temp_directory_path() / (std::string("bench-app-") + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void StartupToMainScreen(benchmark::State& state) {
  const fs::path dir = Scratch("startup");
  const fs::path script = dir / "startup.script";
  std::ofstream(script) << "set-int fristLogin 1\nset-int currLevel 2\nset-int playerLevel 2\n"
                           "start\nexpect-open MainView\n";
  for (auto _ : state) {
    const Run run =
        RunGame({"--headless", "--data-dir", (dir / "save").string(), "--script", script.string()});
    if (run.status != 0) {
      state.SkipWithError("the game did not reach the main screen");
      break;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(StartupToMainScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void FiveLevels(benchmark::State& state) {
  const fs::path dir = Scratch("levels");
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir / "save");
    state.ResumeTiming();
    const Run run =
        RunGame({"--headless", "--autoplay", "5", "--data-dir", (dir / "save").string()});
    if (run.status != 0) {
      state.SkipWithError("self-play did not get through five levels");
      break;
    }
    peak = std::max(peak, run.peakKb);
  }
  state.counters["peak_rss_kb"] = static_cast<double>(peak);
  fs::remove_all(dir);
}
BENCHMARK(FiveLevels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
