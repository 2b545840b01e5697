// levelcheck: plays every level and challenge row headless and reports whether it can be won.
// For each row it reads the board back from what the game loads (the seated handles and the
// rope layouts), searches the moves on paper breadth first, and plays the candidate solutions,
// shortest first, through the real session, ropes and solver until one wins the board.
//   levelcheck [--assets DIR] [--levels 1,2,5] [--challenges 1,3]
// Exits 1 when a row cannot be won, when level 1 is not won by moving the handle of hole 3 to
// hole 0, or when a step challenge allows fewer moves than its minimum.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Resources.h"
#include "platform/rope/Blueprint.h"
#include "game/levels/LayoutReader.h"
#include "tools/levelcheck/PuzzleHarness.h"

namespace {

using levelcheck::PuzzleHarness;

struct Row {
  bool challenge;
  int number;
  int ropes;
  int type;
  std::vector<int> layouts;
  int challengeType = 0;
  int steps = 0;
};

bool verbose = false;

struct Outcome {
  bool solved = false;
  int moves = 0;
  int candidates = 0;
  std::string note;
};

// `noLimit`: a step challenge without its move limit, to find its minimum when the limit is
// too tight to win it.
void Load(PuzzleHarness& h, const Row& row, bool noLimit = false) {
  if (row.challenge) {
    h.session().LoadChallengeLevel(row.number);
    if (noLimit) h.session().steps = 1 << 20;
  } else {
    MyGameInfo::Instance().currLevel(row.number);
    h.session().LoadLevel(row.number);
  }
  h.Frames(2);
}

levels::LevelLayout Paper(PuzzleHarness& h, const Row& row) {
  std::vector<levels::RopeShape> shapes;
  for (int i = 0; i < row.ropes; ++i) {
    const std::string path = "Blueprints/Hongb/Rope" + std::to_string(i + 1) + "/" +
                             std::to_string(row.layouts.at(static_cast<std::size_t>(i)));
    const auto blueprint = rope::Blueprint::Parse(*engine::Resources::LoadText(path), path);
    levels::RopeShape s;
    s.hole = h.HoleOf(i);
    for (const auto& p : blueprint.Positions())
      s.points.push_back({p.x, p.y, p.z});
    shapes.push_back(std::move(s));
  }
  return levels::ReadLayout(shapes, row.type);
}

int AnyPresentHole(PuzzleHarness& h) {
  for (int r : h.session().currRopes) {
    if (int hole = h.HoleOf(r); hole >= 0) return hole;
  }
  return -1;
}

// Plays one solution; false as soon as the board stops following it.
bool Play(PuzzleHarness& h, const Row& row, const levels::LevelLayout& layout,
          const levels::Solution& solution, bool& failed, bool noLimit) {
  Load(h, row, noLimit);
  failed = false;
  levels::BoardState model(layout);
  for (const auto& a : solution.actions) {
    const int from = h.HoleOf(a.rope);
    if (from < 0) return false;
    if (a.kind == levels::Action::Kind::Move) {
      if (!h.Move(from, a.hole)) return false;
      model.Move(a.rope, a.hole);
    } else {
      if (!h.Recheck(from)) return false;
    }
    model.Drop();
    // A rope still swinging against another after its drop gets one more look.
    if (h.RopesLeft() > model.RemainingCount() && !h.Won()) {
      const int hole = AnyPresentHole(h);
      if (hole >= 0) h.Recheck(hole);
    }
    if (h.RopesLeft() != model.RemainingCount() || failed) {
      if (verbose)
        std::printf(
            "  %s: after %s the board has %d ropes, the paper %d%s\n",
            levels::Describe(solution.actions).c_str(),
            a.kind == levels::Action::Kind::Move
                ? ("rope " + std::to_string(a.rope) + " -> " + std::to_string(a.hole)).c_str()
                : "a recheck",
            h.RopesLeft(), model.RemainingCount(), failed ? " (lost)" : "");
      return false;
    }
  }
  h.Frames(40);
  return h.Won() && !failed;
}

Outcome Check(PuzzleHarness& h, const Row& row) {
  Outcome out;
  Load(h, row);
  const levels::LevelLayout layout = Paper(h, row);
  if (verbose) {
    std::printf("  holes:");
    for (int i = 0; i < layout.ropes; ++i)
      std::printf(" %d", layout.holes[i]);
    std::printf("  twists:");
    for (int i = 0; i < layout.ropes; ++i)
      for (int k = i + 1; k < layout.ropes; ++k)
        std::printf(" %d%d:%+d", i, k, layout.twist[i][k]);
    std::printf("\n");
  }
  if (const std::string why = layout.Validate(); !why.empty()) {
    out.note = why;
    return out;
  }
  bool failed = false;
  const auto token = h.session().OnFail.Add([&failed] { failed = true; });
  const auto candidates = levels::Solutions(layout, 24, 2);
  auto search = [&](bool noLimit) {
    for (const auto& c : candidates) {
      ++out.candidates;
      if (Play(h, row, layout, c, failed, noLimit)) return c.moves;
    }
    return -1;
  };
  if (const int moves = search(false); moves >= 0) {
    out.solved = true;
    out.moves = moves;
  } else if (row.challenge && row.challengeType == 1) {
    // Lost to its own limit? Then say how many moves it takes.
    out.moves = std::max(search(true), 0);
    if (out.moves > 0) out.note = "won only past its move limit";
  }
  h.session().OnFail.Remove(token);
  if (!out.solved && out.note.empty())
    out.note = candidates.empty() ? "no solution on paper" : "no solution held up";
  return out;
}

bool LevelOneByTheHand(PuzzleHarness& h) {
  MyGameInfo::Instance().currLevel(1);
  h.session().LoadLevel(1);
  h.Frames(2);
  if (!h.session().hint) return false;
  h.Move(3, 0);
  h.Frames(40);
  return h.Won();
}

std::optional<std::set<int>> ParseList(const std::string& text) {
  std::set<int> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    try {
      out.insert(std::stoi(item));
    } catch (...) {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path assets = RG_ASSETS_DIR;
  std::optional<std::set<int>> levels, challenges;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--verbose") {
      verbose = true;
    } else if (i + 1 < argc && arg == "--assets") {
      assets = argv[++i];
    } else if (i + 1 < argc && arg == "--levels") {
      levels = ParseList(argv[++i]);
      if (!levels) return 2;
      if (!challenges) challenges = std::set<int>{};
    } else if (i + 1 < argc && arg == "--challenges") {
      challenges = ParseList(argv[++i]);
      if (!challenges) return 2;
      if (!levels) levels = std::set<int>{};
    } else {
      std::fprintf(stderr, "usage: levelcheck [--assets DIR] [--levels 1,2] [--challenges 1,2]\n");
      return 2;
    }
  }
  platform::Log::SetEchoLevel(platform::LogLevel::Error);
  const auto started = std::chrono::steady_clock::now();
  PuzzleHarness h(assets, 1);
  std::vector<Row> rows;
  for (const auto& r : MyGameInfo::Instance().Config().Levels()->elements) {
    if (!levels || levels->count(r.level))
      rows.push_back({false, r.level, r.ropeNumber, r.type, r.levelConfig});
  }
  for (const auto& r : MyGameInfo::Instance().Config().ChallengeLevels()->elements) {
    if (!challenges || challenges->count(r.level))
      rows.push_back(
          {true, r.level, r.ropeNumber, r.type, r.levelConfig, r.challengeType, r.steps});
  }
  int solved = 0;
  bool bad = false;
  for (const Row& row : rows) {
    const Outcome o = Check(h, row);
    solved += o.solved ? 1 : 0;
    std::string extra;
    if (row.challenge && row.challengeType == 1) {
      extra = ", steps " + std::to_string(row.steps);
      if (o.moves > 0 && row.steps < o.moves) {
        extra += " (fewer than the minimum)";
        bad = true;
      }
    }
    std::printf("%s %d: ropes %d, minimum moves %d%s, %s%s\n",
                row.challenge ? "challenge" : "level", row.number, row.ropes, o.moves,
                extra.c_str(), o.solved ? "solved" : "NOT solved",
                o.note.empty() ? "" : (" (" + o.note + ")").c_str());
    std::fflush(stdout);
    if (!o.solved) bad = true;
  }
  if (!levels || levels->count(1)) {
    if (!LevelOneByTheHand(h)) {
      std::printf("level 1 is not solved by hole 3 -> hole 0\n");
      bad = true;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("total time: %.2f s\n", seconds);
  std::printf("levels solved: %d/%zu\n", solved, rows.size());
  return bad ? 1 : 0;
}
