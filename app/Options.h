// The game's command line. Parsing never exits: it answers the options or an error text, so
// main decides what to print and tests can check every case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool realtime = false;
  bool probeWindow = false;
  bool help = false;
  std::optional<std::filesystem::path> dataDir;  // default: the per-user data folder
  std::optional<std::filesystem::path> assets;   // default: the assets baked in at build time
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> screenshot;  // the last of --frames N, as a PNG
  int frames = -1;                                  // -1: until the game quits (or the script ends)
  int autoplay = -1;                                // levels to play by themselves; -1: none
  std::string pace = "fast";                        // how fast self-play taps: fast, human, slow
  int monkey = -1;                                  // the monkey's seed; -1: no monkey
  int actions = 2000;                               // the monkey's steps
  int width = 0;                                    // --size WxH; 0 x 0: the backend's default
  int height = 0;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace app
