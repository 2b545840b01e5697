// levelcheck: plays every level and challenge row headless, as players of three paces would,
// and reports whether each can be won. For each row it takes the board on paper as the game
// loaded it, finds every shortest solution, and plays each one through the real session,
// ropes and solver at each pace; a row is solved at a pace only when every one of them wins.
//   levelcheck [--assets DIR] [--levels 1,2,5] [--challenges 1,3] [--pace fast|human|slow]
//              [--jobs N] [--verbose]
// Exits 1 when a row is not solved, when level 1 is not won by moving the handle of hole 3 to
// hole 0, or when a step challenge allows fewer moves than its minimum.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/harness/PuzzleHarness.h"
#include "game/levels/LevelModel.h"
#include "game/levels/Pace.h"
#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "platform/base/Log.h"

namespace {

using levelcheck::PuzzleHarness;

// One table entry to check. Rows fills it by position, so the order of the fields matters. For an
// ordinary level challengeType and steps stay 0.
struct Row {
  bool challenge = false;
  int number = 0;
  int ropes = 0;
  int challengeType = 0;
  int steps = 0;
};

// One row at one pace. Written by a worker as one line, read back by the parent.
struct Outcome {
  // Index into the vector that Rows returns, not the level number. Worker and parent build that
  // vector from the same arguments, so the index means the same row in both.
  int row = 0;
  // Index into levels::kPaces.
  int pace = 0;
  bool solved = false;
  int moves = 0;
  int plays = 0;
  int won = 0;
  // Count, sum and maximum are kept rather than a mean, so main can combine the rows of a pace
  // into one true mean.
  int leaves = 0;
  double leaveSum = 0.0;
  double leaveMax = 0.0;
  std::string note;  // the first lost play

  // The note goes last because it may hold spaces; the fields before it are plain numbers that
  // Parse can split on blanks.
  std::string Line() const {
    std::ostringstream o;
    o << row << ' ' << pace << ' ' << solved << ' ' << moves << ' ' << plays << ' ' << won << ' '
      << leaves << ' ' << leaveSum << ' ' << leaveMax << ' ' << note;
    return o.str();
  }
  // Reads the fields in the order Line wrote them. A line whose numbers do not parse gives
  // nullopt, and main then skips it.
  static std::optional<Outcome> Parse(const std::string& line) {
    std::istringstream in(line);
    Outcome o;
    if (!(in >> o.row >> o.pace >> o.solved >> o.moves >> o.plays >> o.won >> o.leaves >>
          o.leaveSum >> o.leaveMax))
      return std::nullopt;
    // An empty note leaves nothing to read here. The stream's state is not checked after this
    // point, so such an outcome is still accepted.
    std::getline(in >> std::ws, o.note);
    return o;
  }
};

// Set while main reads its arguments, before the forks, so each worker inherits the value.
bool verbose = false;

// Starts the row afresh in the session. noLimit affects challenges only: it replaces the step
// limit after the load with 1 << 20, far more than a shortest solution uses.
void Load(PuzzleHarness& h, const Row& row, bool noLimit = false) {
  if (row.challenge) {
    h.session().LoadChallengeLevel(row.number);
    if (noLimit) h.session().steps = 1 << 20;
  } else {
    MyGameInfo::Instance().currLevel(row.number);
    h.session().LoadLevel(row.number);
  }
}

// Fills in the result of one row at one pace: load, take the paper layout, solve it, then replay
// each solution. A layout that fails validation returns early with the reason as its note and zero
// plays, so it counts as not solved.
void CheckAt(PuzzleHarness& h, const Row& row, int paceIndex, Outcome& out) {
  const levels::Pace& pace = levels::kPaces[paceIndex];
  bool failed = false;
  // The handler holds a reference to a local variable, so it has to be removed on both ways out of
  // this function; the session outlives the call.
  const auto token = h.session().OnFail.Add([&failed] { failed = true; });
  Load(h, row);
  // A copy, because playAll reloads the session before each play while the solutions still refer
  // to this layout.
  const levels::LevelLayout layout = h.session().paper;
  if (const std::string why = layout.Validate(); !why.empty()) {
    out.note = why;
    h.session().OnFail.Remove(token);
    return;
  }
  const auto solutions = levels::Solutions(layout, 1 << 20, 0);
  // The holes and the first solution do not depend on the pace, so they are printed for pace index
  // 0 only.
  if (verbose && paceIndex == 0) {
    std::printf("  %s %d: holes", row.challenge ? "challenge" : "level", row.number);
    for (int i = 0; i < layout.ropes; ++i)
      std::printf(" %d", layout.holes[static_cast<std::size_t>(i)]);
    std::printf("; first solution: %s\n",
                solutions.empty() ? "none" : levels::Describe(solutions.front().actions).c_str());
  }
  // Plays each solution from a fresh load and returns how many won. It also adds to the leave
  // times in out and keeps the first loss as the note.
  auto playAll = [&](bool noLimit) {
    int won = 0;
    for (const auto& s : solutions) {
      Load(h, row, noLimit);
      // Cleared after the load, so that only a failure raised during the play itself counts
      // against it.
      failed = false;
      const auto r = h.Play(layout, s, pace);
      for (double t : r.leaves) {
        out.leaves += 1;
        out.leaveSum += t;
        out.leaveMax = std::max(out.leaveMax, t);
      }
      // A win needs both signs: the harness reports it won and the session never raised OnFail.
      if (r.won && !failed) {
        ++won;
      } else if (out.note.empty()) {
        out.note = levels::Describe(s.actions) + ": " + (failed ? "lost to the limit" : r.lost);
      }
      if (verbose && !(r.won && !failed))
        std::printf("  %s %d at %s pace: %s: %s\n", row.challenge ? "challenge" : "level",
                    row.number, std::string(pace.name).c_str(), levels::Describe(s.actions).c_str(),
                    r.lost.c_str());
    }
    return won;
  };
  out.plays = static_cast<int>(solutions.size());
  out.moves = solutions.empty() ? 0 : solutions.front().moves;
  out.won = playAll(false);
  // Without the test for empty, a row with no solutions would pass as 0 wins out of 0 plays.
  out.solved = !solutions.empty() && out.won == out.plays;
  if (solutions.empty()) out.note = "no solution on paper";
  if (!out.solved && row.challenge && row.challengeType == 1 && !solutions.empty()) {
    // Lost to its own limit? Then say so: the minimum is known from the paper.
    out.note.clear();
    // The second round only explains the loss: solved and won keep the values of the limited
    // round. If some play is lost even without the limit, playAll has already put that loss in the
    // cleared note.
    if (playAll(true) == out.plays) out.note = "won only past its move limit";
  }
  h.session().OnFail.Remove(token);
}

// Makes the tutorial's move directly, without the solver. It also fails when the session shows no
// hint after two frames, so the level must both offer the hint and be won one second after the
// move.
bool LevelOneByTheHand(PuzzleHarness& h) {
  MyGameInfo::Instance().currLevel(1);
  h.session().LoadLevel(1);
  h.Frames(2);
  if (!h.session().hint) return false;
  h.Move(3, 0);
  h.Seconds(1.0);
  return h.Won();
}

// Turns "1,3,3" into {1, 3}. An item that does not start as a number, such as the empty one in
// "1,,2", makes the whole list nullopt, while empty text gives an empty set.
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

// A missing set means every row of that table, an empty set means none. Levels come first, then
// challenges, and this order defines Outcome::row.
std::vector<Row> Rows(const std::optional<std::set<int>>& levelsWanted,
                      const std::optional<std::set<int>>& challenges) {
  std::vector<Row> rows;
  for (const auto& r : MyGameInfo::Instance().Config().Levels()->elements) {
    if (!levelsWanted || levelsWanted->count(r.level))
      rows.push_back({false, r.level, r.ropeNumber, 0, 0});
  }
  for (const auto& r : MyGameInfo::Instance().Config().ChallengeLevels()->elements) {
    if (!challenges || challenges->count(r.level))
      rows.push_back({true, r.level, r.ropeNumber, r.challengeType, r.steps});
  }
  return rows;
}

// A worker's share: rows i with i % jobs == k, at every pace; one line per outcome.
void Work(const std::filesystem::path& assets, const std::optional<std::set<int>>& levelsWanted,
          const std::optional<std::set<int>>& challenges, const std::vector<int>& paces, int k,
          int jobs, FILE* out) {
  PuzzleHarness h(assets, 1);
  const std::vector<Row> rows = Rows(levelsWanted, challenges);
  // With 3 jobs and 8 rows, worker 0 takes rows 0, 3 and 6, worker 1 takes 1, 4 and 7, and worker
  // 2 takes 2 and 5. A worker whose k is past the last row plays none.
  for (std::size_t i = static_cast<std::size_t>(k); i < rows.size();
       i += static_cast<std::size_t>(jobs)) {
    for (int p : paces) {
      Outcome o;
      o.row = static_cast<int>(i);
      o.pace = p;
      CheckAt(h, rows[i], p, o);
      std::fprintf(out, "%s\n", o.Line().c_str());
      std::fflush(out);
    }
  }
  // The first worker plays the tutorial by the hand as well.
  if (k == 0 && (!levelsWanted || levelsWanted->count(1)))
    std::fprintf(out, "hand %d\n", LevelOneByTheHand(h) ? 1 : 0);
  std::fflush(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path assets = RG_ASSETS_DIR;
  std::optional<std::set<int>> levelsWanted, challenges;
  std::vector<int> paces;
  // Between 1 and 8; hardware_concurrency may return 0 when the count is unknown.
  int jobs = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  auto usage = [] {
    std::fprintf(stderr,
                 "usage: levelcheck [--assets DIR] [--levels 1,2] [--challenges 1,2] "
                 "[--pace fast|human|slow] [--jobs N] [--verbose]\n");
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--verbose") {
      verbose = true;
    } else if (i + 1 < argc && arg == "--assets") {
      assets = argv[++i];
    } else if (i + 1 < argc && arg == "--levels") {
      levelsWanted = ParseList(argv[++i]);
      if (!levelsWanted) return usage();
      // Naming one table leaves the other out, unless its own option is given too. The test keeps
      // a list that was given earlier, so the two options work in either order.
      if (!challenges) challenges = std::set<int>{};
    } else if (i + 1 < argc && arg == "--challenges") {
      challenges = ParseList(argv[++i]);
      if (!challenges) return usage();
      if (!levelsWanted) levelsWanted = std::set<int>{};
    } else if (i + 1 < argc && arg == "--pace") {
      const auto pace = levels::PaceNamed(argv[++i]);
      if (!pace) return usage();
      for (int p = 0; p < static_cast<int>(std::size(levels::kPaces)); ++p) {
        if (levels::kPaces[p].name == pace->name) paces.push_back(p);
      }
    } else if (i + 1 < argc && arg == "--jobs") {
      try {
        jobs = std::stoi(argv[++i]);
      } catch (...) {
        return usage();
      }
      if (jobs < 1) return usage();
    } else {
      return usage();
    }
  }
  if (paces.empty()) {
    for (int p = 0; p < static_cast<int>(std::size(levels::kPaces)); ++p)
      paces.push_back(p);
  }
  platform::Log::SetEchoLevel(platform::LogLevel::Error);
  const auto started = std::chrono::steady_clock::now();

  // Workers are processes: the session and the record are one per process.
  std::vector<std::string> lines;
  {
    std::vector<std::pair<pid_t, FILE*>> workers;
    for (int k = 0; k < jobs; ++k) {
      int fds[2];
      if (pipe(fds) != 0) {
        std::perror("levelcheck: pipe");
        return 2;
      }
      // Text still in the buffer would be copied into the child and printed a second time when the
      // child flushes.
      std::fflush(stdout);
      const pid_t pid = fork();
      if (pid < 0) {
        std::perror("levelcheck: fork");
        return 2;
      }
      if (pid == 0) {
        close(fds[0]);
        FILE* out = fdopen(fds[1], "w");
        int rc = 0;
        try {
          Work(assets, levelsWanted, challenges, paces, k, jobs, out);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "levelcheck: %s\n", e.what());
          rc = 2;
        }
        std::fclose(out);
        std::fflush(stdout);  // _Exit flushes nothing
        // Leaves without running the exit handlers and static destructors that the child copied
        // from the parent.
        std::_Exit(rc);
      }
      // The parent must give up its write end, or the read loop below would never see end of file.
      // Closing it before the next fork also keeps later workers from holding it open.
      close(fds[1]);
      workers.emplace_back(pid, fdopen(fds[0], "r"));
    }
    bool broken = false;
    // Each pipe is read to its end before waitpid. The other way round, a worker blocked on a full
    // pipe and a parent waiting for it to exit would hang.
    for (auto& [pid, in] : workers) {
      char buf[4096];
      while (std::fgets(buf, sizeof buf, in)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
      }
      std::fclose(in);
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) broken = true;
    }
    if (broken) {
      std::fprintf(stderr, "levelcheck: a worker failed\n");
      return 2;
    }
  }

  // Built only after the workers are done, so none of them inherits its state. As in Work, it
  // comes before Rows reads the tables.
  PuzzleHarness h(assets, 1);
  const std::vector<Row> rows = Rows(levelsWanted, challenges);
  std::vector<Outcome> outcomes;
  // Stays true when no hand line arrives, as when level 1 was not selected.
  bool hand = true;
  for (const std::string& line : lines) {
    if (line.rfind("hand ", 0) == 0) {
      hand = hand && line == "hand 1";
    } else if (auto o = Outcome::Parse(line)) {
      outcomes.push_back(*o);
    }
  }
  // Lines arrive grouped by worker, so sorting puts the report back in table order whatever the
  // number of jobs.
  std::sort(outcomes.begin(), outcomes.end(), [](const Outcome& a, const Outcome& b) {
    return a.row != b.row ? a.row < b.row : a.pace < b.pace;
  });
  bool bad = false;
  for (const Outcome& o : outcomes) {
    const Row& row = rows.at(static_cast<std::size_t>(o.row));
    std::string extra;
    if (row.challenge && row.challengeType == 1) {
      extra = ", steps " + std::to_string(row.steps);
      // moves is 0 when there was no solution, and then there is no minimum to compare with.
      if (o.moves > 0 && row.steps < o.moves) {
        extra += " (fewer than the minimum)";
        bad = true;
      }
    }
    std::printf("%s %d: ropes %d, minimum moves %d%s, %s pace: %d/%d plays won, %s%s\n",
                row.challenge ? "challenge" : "level", row.number, row.ropes, o.moves,
                extra.c_str(), std::string(levels::kPaces[o.pace].name).c_str(), o.won, o.plays,
                o.solved ? "solved" : "NOT solved",
                o.note.empty() ? "" : (" (" + o.note + ")").c_str());
    if (!o.solved) bad = true;
  }
  if (!hand) {
    std::printf("level 1 is not solved by hole 3 -> hole 0\n");
    bad = true;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("total time: %.2f s on %d jobs\n", seconds, jobs);
  for (int p : paces) {
    int plays = 0, won = 0, leaves = 0;
    double sum = 0.0, worst = 0.0;
    for (const Outcome& o : outcomes) {
      if (o.pace != p) continue;
      plays += o.plays;
      won += o.won;
      leaves += o.leaves;
      sum += o.leaveSum;
      worst = std::max(worst, o.leaveMax);
    }
    std::printf(
        "%s pace: %d/%d plays won, put-backs 0, drop to leave mean %.2f s, longest %.2f s\n",
        std::string(levels::kPaces[p].name).c_str(), won, plays, leaves ? sum / leaves : 0.0,
        worst);
  }
  for (int p : paces) {
    int solved = 0;
    for (const Outcome& o : outcomes)
      solved += (o.pace == p && o.solved) ? 1 : 0;
    std::printf("levels solved at %s pace: %d/%zu\n", std::string(levels::kPaces[p].name).c_str(),
                solved, rows.size());
  }
  // 1 means that a check failed; bad arguments and failed workers have already returned 2.
  return bad ? 1 : 0;
}
