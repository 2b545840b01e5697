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

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/core/Event.h"
#include "game/core/Singleton.h"
#include "game/state/ChallengeLevelsConfig.h"
#include "game/state/LevelsConfig.h"
#include "game/state/MyGameInfo.h"
#include "platform/tween/Tween.h"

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

 protected:
  MyGameManager() = default;
  friend class Util::Singleton<MyGameManager>;

 private:
  // What every load does before it seats the ropes: no stale move, wait or timer survives.
  void EndPlay();
  void SetUpBoard(int ropeNumber, const std::vector<int>& layouts, int type);
  void RebuildPairs();
  void RopeShake();
  void ShowMainView();
  void UnsubscribeMoves();

  tween::Tween stepWait_;
  bool movesSubscribed_ = false;
};
