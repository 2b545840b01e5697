// ropegen: writes the game's rope layouts and level tables from the level design.
//   ropegen <assets dir>          write Blueprints/Hongb/Rope<N>/<n>.json and the two sheets
//   ropegen --check <assets dir>  exit 1 when the files there differ from what it would write
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "game/levels/LevelDesign.h"

namespace {

using ropegen::DesignedLevel;

// Rounds to four decimals and drops needless zeros: 0.25 becomes "0.2500" and then "0.25", while
// 100 becomes "100.0000", "100." and then "100". The zeros of 100 itself survive because stripping
// stops at the point. A tiny negative such as -0.00001 rounds to minus zero, which is written as
// "0".
std::string Number(float v) {
  const float r = std::round(v * 10000.0f) / 10000.0f;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(r == 0.0f ? 0.0f : r));
  std::string s = buf;
  while (!s.empty() && s.back() == '0')
    s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Writes one rope's points in path order. The first particle forms the group "end" and the last
// one "head", so the path must not be empty: size() - 1 would wrap around.
std::string BlueprintJson(const std::vector<levels::Vec3>& path) {
  std::ostringstream out;
  out << "{\n  \"radius\": " << Number(ropegen::kParticleRadius)
      << ",\n  \"activeCount\": " << path.size() << ",\n  \"positions\": [\n";
  for (std::size_t i = 0; i < path.size(); ++i) {
    out << "    [" << Number(path[i].x) << ", " << Number(path[i].y) << ", " << Number(path[i].z)
        << "]" << (i + 1 < path.size() ? "," : "") << "\n";
  }
  out << "  ],\n  \"groups\": [\n    {\"name\": \"end\", \"particles\": [0]},\n"
      << "    {\"name\": \"head\", \"particles\": [" << path.size() - 1 << "]}\n  ]\n}\n";
  return out.str();
}

// Repeats the layout number once for each rope, because Files stores every rope of a level under
// that same number in its own Rope folder. Three ropes with layout 12 give "[12, 12, 12]".
std::string Layouts(const DesignedLevel& d) {
  std::string s = "[";
  for (int i = 0; i < d.layout.ropes; ++i)
    s += (i ? ", " : "") + std::to_string(d.layoutNumber);
  return s + "]";
}

std::string LevelsSheet(const std::vector<DesignedLevel>& all) {
  std::ostringstream out;
  out << "[\n";
  // A flag rather than the index decides on the comma, since skipped challenges may come before
  // the first row written.
  bool first = true;
  for (const auto& d : all) {
    if (d.challenge) continue;
    out << (first ? "" : ",\n") << "  {\"level\": " << d.number
        << ", \"ropeNumber\": " << d.layout.ropes << ", \"levelConfig\": " << Layouts(d)
        << ", \"boxProgress\": " << d.boxProgress << ", \"giftProgress\": " << d.giftProgress
        << ", \"newresult\": " << d.newresult << ", \"type\": " << d.layout.type
        << ", \"winVideo\": " << d.winVideo << ", \"havePig\": " << d.havePig << "}";
    first = false;
  }
  out << "\n]\n";
  return out.str();
}

std::string ChallengeSheet(const std::vector<DesignedLevel>& all) {
  std::ostringstream out;
  out << "[\n";
  bool first = true;
  for (const auto& d : all) {
    if (!d.challenge) continue;
    out << (first ? "" : ",\n") << "  {\"level\": " << d.number
        << ", \"ropeNumber\": " << d.layout.ropes << ", \"levelConfig\": " << Layouts(d)
        << ", \"newresult\": " << d.newresult << ", \"challengeType\": " << d.challengeType
        << ", \"time\": " << Number(d.time) << ", \"steps\": " << d.steps
        << ", \"type\": " << d.layout.type << ", \"cost\": " << d.cost << "}";
    first = false;
  }
  out << "\n]\n";
  return out.str();
}

// Builds all the output in memory, keyed by path relative to the assets directory, so that
// checking and writing use the same text. Levels and challenges share the Rope folders: if two
// designs had the same layoutNumber, the later would replace the earlier one's blueprints.
std::map<std::filesystem::path, std::string> Files() {
  std::map<std::filesystem::path, std::string> files;
  const auto all = ropegen::DesignAll();
  for (const auto& d : all) {
    const auto paths = ropegen::RopePaths(d.layout);
    for (int i = 0; i < d.layout.ropes; ++i) {
      // Folders count from 1, so rope 0 of layout 12 goes to Rope1/12.json.
      files[std::filesystem::path("Blueprints/Hongb/Rope" + std::to_string(i + 1)) /
            (std::to_string(d.layoutNumber) + ".json")] = BlueprintJson(paths[i]);
    }
  }
  files["Tables/CorvaneConfig_LevelsConfig_Sheet.json"] = LevelsSheet(all);
  files["Tables/CorvaneConfig_ChallengeLevelsConfig_Sheet.json"] = ChallengeSheet(all);
  return files;
}

// A file that cannot be opened reads as empty. Generated text is never empty, so the check reports
// a missing file as stale.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: ropegen [--check] <assets dir>\n");
    return 2;
  }
  // The directory is the last argument in both forms of the command.
  const std::filesystem::path root = argv[argc - 1];
  int stale = 0;
  for (const auto& [rel, text] : Files()) {
    const auto file = root / rel;
    if (check) {
      // The comparison is byte for byte, so even a change of spacing counts. The loop goes on
      // after a mismatch, to list every stale file in one run.
      if (ReadFile(file) != text) {
        std::fprintf(stderr, "stale: %s\n", file.string().c_str());
        ++stale;
      }
      continue;
    }
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line ends as they are, matching the binary read in ReadFile.
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  if (check && stale > 0) {
    std::fprintf(stderr, "%d generated files are out of date; run ropegen %s\n", stale,
                 root.string().c_str());
    return 1;
  }
  return 0;
}
