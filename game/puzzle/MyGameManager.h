// MyGameManager: the level session. It knows which level is on the board and which ropes are
// still on it: it loads a normal level from its LevelsConfig row or a challenge from its
// ChallengeLevelsConfig row, runs the tangle check after every handle drop, counts the ropes
// one drop frees, declares the win, restarts or advances the level, counts a step challenge's
// moves, shows the first level's hand and dresses the board in the worn skins. It also keeps
// the host's pacing rule for win interstitials.
//
// Every load first ends a handle move in progress, stops a pending move-limit wait and the
// level timer, so nothing of the previous board can land on the new one.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/core/Event.h"
#include "game/core/Singleton.h"
#include "game/levels/LevelModel.h"
#include "game/state/ChallengeLevelsConfig.h"
#include "game/state/LevelsConfig.h"
#include "game/state/MyGameInfo.h"
#include "platform/tween/Tween.h"

namespace rope {
class Solver;
}
class Gang;
class Hint;
class RopeHandleControl;
class RuntimeRope;

class MyGameManager : public Util::Singleton<MyGameManager>, public LevelStyle {
 public:
  core::Event<int> OnRopeHint;
  core::Event<const ChallengeLevelsConfig&> OnchallengeLevel;
  core::Event<> OnWin;
  core::Event<> OnFail;
  // A step challenge's moves left changed (`steps`).
  core::Event<> OnSteps;
  std::vector<std::pair<int, int>> ropeIds;
  RopeHandleControl* handleControl = nullptr;
  std::vector<RuntimeRope*> ropes;
  Gang* gang = nullptr;
  std::vector<int> intersectionRope;
  std::vector<int> currRopes{0, 1, 2, 3};
  const ChallengeLevelsConfig* challengeLevelConfig = nullptr;
  const LevelsConfig* levelConfig = nullptr;
  int counter = 0;
  int curChallengeLevel = 0;
  bool isChallengeLevel = false;
  int steps = 0;
  tween::Tween timer;
  Hint* hint = nullptr;
  bool isResurgence = false;
  std::string winExtraParams;
  std::string failExtraParams;
  int winStart = 0;
  int failStar = 0;
  int winInterval = 0;
  int failInterval = 0;
  tween::Tween tween;
  // The board as it was loaded, on paper: each rope's hole and how the crossing pairs lie.
  levels::LevelLayout paper;

  // A level shows its ropes at rest: the load runs the ropes this long (at most) before the
  // first frame, so the first move meets the same board however soon it comes.
  static constexpr int kSettleSteps = 300;

  // The window registry, as the session reaches it; the UI layer fills these in.
  static inline std::function<bool(const std::string&)> IsOpenWindow;
  static inline std::function<void(const std::string&)> ShowWind;

  ~MyGameManager() override;

  bool IsChallengeLevel() const { return isChallengeLevel; }
  void IsChallengeLevel(bool value) { isChallengeLevel = value; }

  // Once, after the game scene has started.
  void OnInit();
  void LoadLevel(int level);
  void NextLevel();
  void ReStart();
  void RemoveRope(int id);
  bool HaveWinIntAd(int level) const;
  void SetHandle();

  void LoadChallengeLevel(int level);
  void OnResurgence();
  void CountDown(float time);

  void ShowHint();
  void HintNext();
  // Past the first level: the hand on the next move of a shortest solution from the board as
  // it stands (the handle, then its hole).
  void ShowNextMove();

  // Play controls of the in-level screen (normal levels only).
  // The level again from its start, staying on the in-level screen.
  void Replay();
  // The last moved handle can glide back: no rope has left since that move.
  bool CanUndo() const;
  // Glides it back to the hole it came from; false when there is nothing to undo now.
  bool Undo();
  // The next move of a shortest solution from the board as it stands: a rope and its hole.
  std::optional<levels::Action> NextMove() const;

  void UpdataSkin() override;
  void UpdataPin() override;
  void UpdataGang() override;
  void ChangeColor();

  // Host answers to the pacing requests.
  void OnWinPacing(const std::string& text);
  void OnFailPacing(const std::string& text);

  void HandleControl_OnDown();
  void HandleControl_OnMove();

  // The game scene is going: forget its objects.
  void ForgetScene();

  // The session found its scene and is ready.
  bool IsInitialised() const { return handleControl != nullptr; }

  // The board in play on paper: which ropes wrap which. A rope leaves only when it wraps no
  // rope still on the board, so the outcome of a move never hangs on how the ropes swing.
  const levels::BoardState& Board() const { return board_; }

 protected:
  MyGameManager() = default;
  friend class Util::Singleton<MyGameManager>;

 private:
  // What every load does before it seats the ropes: no stale move, wait or timer survives.
  void EndPlay();
  void SetUpBoard(int ropeNumber, const std::vector<int>& layouts, int type);
  void ReadPaper(int type);
  void SettleRopes();
  // The handle that just dropped, carried over the ropes between its old and new hole.
  void FollowDrop();
  // Each rope still on the board that crosses no other and wraps none listens to the next
  // contact report (and leaves unless it still lies against a rope).
  void ListenFree();
  void RebuildPairs();
  void MakeHand(std::vector<int> path);
  // The solver the ropes are stepped by, or null before the scene has one.
  rope::Solver* Ropes() const;
  // Each seated pin is a box the ropes lie around; a lifted or gone one is none.
  void SyncPins();
  void HandleControl_OnStep();
  void RopeShake();
  void ShowMainView();
  void UnsubscribeMoves();

  tween::Tween stepWait_;
  bool movesSubscribed_ = false;
  // What Undo would do: the last moved rope and the hole it came from.
  std::optional<levels::Action> undo_;
  bool undoing_ = false;
  levels::BoardState board_{levels::LevelLayout{}};
  std::array<int, 4> pinBox_{};   // solver box id per rope, 0: none
  std::array<int, 4> pinHole_{};  // the hole of that box
};
