/*
 * Plays levels by tapping what a player would tap. AutoPlay calls Player::Step until the stored
 * player level changes, the game stops or the level's frame budget runs out. Step deals with
 * dialogs first, then plays the planned moves in GameView, and otherwise starts a level from
 * MainView. PlanLevel fills the candidate solutions and PlayMove turns one move into two taps with
 * pauses around them. The plan outlives a trip to the main view, so a second candidate can be
 * tried on a fresh board.
 */
#include "app/AutoPlay.h"

#include <optional>
#include <string>
#include <vector>

#include "app/GameProcess.h"
#include "app/automation/Driver.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/state/MyGameInfo.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/Window.h"

#include "game/levels/LevelModel.h"

namespace app {

namespace {

constexpr int kSettleFrames = 5 * 60;      // a drop settles well within this
// 10800 frames are three minutes at 60 a second, counted over all tries of one level.
constexpr int kLevelFrames = 3 * 60 * 60;  // a level that takes longer is stuck

struct Move {
  int rope = 0;
  int hole = 0;
};

// Rounds to the nearest frame: 0.33 s is 19.8 frames, plus 0.5 is 20.3, cut to 20.
int FramesOf(double seconds) {
  return static_cast<int>(seconds * 60.0 + 0.5);
}

class Player {
 public:
  Player(GameProcess& game, const levels::Pace& pace) : d_(game), pace_(pace) {}

  // One step of the level flow: taps whatever the top screen asks for, or plays a move.
  void Step();
  std::string OpenWindows() const;
  // How the level now ending was played: moves made, or skipped by the video.
  std::string HowPlayed() const {
    if (skipped_) return "skipped by the video";
    return "won in " + std::to_string(moves_) + (moves_ == 1 ? " move" : " moves");
  }
  void NewLevel() {
    moves_ = 0;
    skipped_ = false;
  }
  bool Skipped() const { return skipped_; }

 private:
  // False when no tap was made. The reason is dropped because Step just goes on to its next
  // choice.
  bool TapIfShown(const std::string& path) {
    std::string why;
    return d_.TapPath(path, why);
  }
  bool Settle();
  void PlayMove(const Move& m);
  void PlanLevel();

  automation::Driver d_;
  levels::Pace pace_;
  int plannedFor_ = -1;  // the level (and try) the moves were planned for
  std::vector<std::vector<Move>> candidates_;
  // candidate_ picks the solution and next_ the move within it; a new plan sets both back to 0.
  std::size_t candidate_ = 0;
  std::size_t next_ = 0;
  int moves_ = 0;
  bool skipped_ = false;
};

// Runs frames until no handle is held or moving. False means the frame limit passed or the game
// stopped; PlayMove carries on either way.
bool Player::Settle() {
  for (int i = 0; i < kSettleFrames && d_.Game().Running(); ++i) {
    const RopeHandleControl* h = MyGameManager::Instance().handleControl;
    if (h == nullptr || (!h->currHandle && !h->isMoving)) return true;
    if (MyGameManager::Instance().currRopes.empty()) return true;  // won: the board locks
    d_.Frames(1);
  }
  return false;
}

void Player::PlayMove(const Move& m) {
  // A rope with no hole, or a point that cannot be found, drops the move: nothing is tapped or
  // counted, and Step takes the following move next time.
  const int from = d_.HoleOf(m.rope);
  if (from < 0) return;
  std::string why;
  const auto a = d_.HolePoint(from, why);
  // A negative hole taps the rope's own hole a second time: a rope in hole 4 with target -1 gets
  // two taps on 4.
  const auto b = d_.HolePoint(m.hole < 0 ? from : m.hole, why);
  if (!a || !b) return;
  // Step has already advanced next_, so 1 here means the first move of a candidate.
  if (next_ == 1) d_.Frames(std::max(0, FramesOf(pace_.look)));  // a look at the new board
  ++moves_;
  d_.Tap(*a);
  d_.Frames(std::max(1, FramesOf(pace_.hold) - 2));
  d_.Tap(*b);
  Settle();
  d_.Frames(std::max(2, FramesOf(pace_.between) - 2));  // watching the ropes after the drop
}

// Leaves no candidates when there is no level row or the layout is invalid; Step then goes
// straight to the skip button.
void Player::PlanLevel() {
  candidates_.clear();
  candidate_ = 0;
  next_ = 0;
  const MyGameManager& session = MyGameManager::Instance();
  const LevelsConfig* row = session.levelConfig;
  if (row == nullptr) return;
  const levels::LevelLayout& layout = session.paper;
  if (!layout.Validate().empty()) return;
  for (const levels::Solution& s : levels::Solutions(layout, 8, 2)) {
    std::vector<Move> moves;
    for (const levels::Action& a : s.actions)
      moves.push_back({a.rope, a.hole});
    candidates_.push_back(std::move(moves));
  }
}

// Makes at most one tap outside PlayMove, or waits a frame when the open window offers nothing to
// tap. The order matters: dialogs are answered before GameView, which may still be open beneath
// them.
void Player::Step() {
  if (TapIfShown("ExitView/btnNo") || TapIfShown("NoADView/btnSure")) return;
  if (d_.IsOpen("ObtainView")) {
    if (!TapIfShown("ObtainView/btnClose") && !TapIfShown("ObtainView/btnGet")) d_.Frames(1);
    return;
  }
  if (d_.IsOpen("HongBaoNewView")) {
    if (!TapIfShown("HongBaoNewView/btnOpen")) d_.Frames(1);
    return;
  }
  if (TapIfShown("AcquireAnimView/btnGet") || TapIfShown("WithdrawView/btnBack")) return;
  if (d_.IsOpen("GameView") && MyGameManager::HasInstance()) {
    MyGameManager& session = MyGameManager::Instance();
    if (session.currRopes.empty() || session.handleControl == nullptr) {
      d_.Frames(1);  // won: the hand-over follows
      return;
    }
    const int key = MyGameInfo::Instance().playerLevel();
    // The plan is tied to the player level, so coming back to the same level after btnHome keeps
    // the candidates and the position among them.
    if (plannedFor_ != key) {
      plannedFor_ = key;
      PlanLevel();
    }
    if (candidate_ < candidates_.size() && next_ < candidates_[candidate_].size()) {
      PlayMove(candidates_[candidate_][next_++]);
      return;
    }
    // The moves ran out on a board that is not clear: the next candidate from a fresh board,
    // or the video that skips the level.
    if (candidate_ + 1 < candidates_.size() && TapIfShown("GameView/btnHome")) {
      // Advances only once the home button was tapped. With two candidates, index 0 leads here (1
      // < 2) and index 1 falls through to the skip button (2 < 2 fails). Moves restart at 0 so
      // that HowPlayed counts the last try alone.
      ++candidate_;
      next_ = 0;
      moves_ = 0;
      return;
    }
    if (TapIfShown("GameView/btnSkip")) {
      skipped_ = true;
    } else {
      d_.Frames(1);
    }
    return;
  }
  if (TapIfShown("MainView/btnStart")) return;
  d_.Frames(1);
}

std::string Player::OpenWindows() const {
  std::string names;
  // Checked first, so the UI root is not touched once the game has stopped.
  if (!d_.Game().Running()) return "none";
  for (const uikit::Window* w : uikit::Root::Main().Windows())
    names += (names.empty() ? "" : ", ") + w->Name();
  return names.empty() ? "none" : names;
}

}  // namespace

int AutoPlay(GameProcess& game, int count, const levels::Pace& pace, std::ostream& out) {
  platform::LogCapture log;  // a stuck level names the last error the game logged
  log.SetEcho(true);
  Player player(game, pace);
  game.Frames(2);
  int won = 0, skipped = 0;
  auto summary = [&] {
    out << "autoplay: won " << won << " of " << count << ", skipped " << skipped << std::endl;
  };
  for (int played = 0; played < count; ++played) {
    if (!game.Running() || engine::Application::isQuitRequested()) {
      out << "autoplay: the game quit" << std::endl;
      summary();
      return 1;
    }
    MyGameInfo& info = MyGameInfo::Instance();
    const int level = info.currLevel();
    // The level number is for the printed line; a change of playerLevel is what ends the level.
    const int before = info.playerLevel();
    int frames = 0;
    player.NewLevel();
    while (game.Running() && MyGameInfo::Instance().playerLevel() == before) {
      const int startFrame = engine::Time::frameCount();
      player.Step();
      // One step can run many frames, so the engine's counter is compared before and after it. The
      // limit can therefore be passed by up to one step.
      frames += engine::Time::frameCount() - startFrame;
      if (frames > kLevelFrames) {
        std::string lastError = "none";
        // Covers the whole run, not just this level; the last error found wins.
        for (const platform::LogEntry& e : log.Entries()) {
          if (e.level == platform::LogLevel::Error) lastError = e.text;
        }
        out << "level " << level << ": stuck after " << frames
            << " frames (open: " << player.OpenWindows() << "; last error: " << lastError << ")"
            << std::endl;
        summary();
        return 1;
      }
    }
    (player.Skipped() ? skipped : won) += 1;
    out << "level " << level << ": " << player.HowPlayed() << ", " << frames << " frames ("
        << platform::FormatTwoDecimals(static_cast<float>(frames) / 60.0f) << " s), balance "
        << platform::FormatTwoDecimals(MyGameInfo::Instance().Golds()) << " yuan" << std::endl;
  }
  summary();
  // A skipped level also makes the result 1, even though the run reached its end.
  return skipped == 0 ? 0 : 1;
}

}  // namespace app
