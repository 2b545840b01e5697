// BoxView: three closed treasure boxes, one of them (drawn at each showing) holding a stand
// skin the player lacks and the others a cash amount. Opening a box uses the player's one key,
// earned by a video; a box pressed without a key opens as soon as that video completes. At
// most three boxes open per showing; leaving hands over to the win screen, and a video can pay
// the showing's cash once more first.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

namespace pool {
class SpawnPool;
}

class BoxView : public UiBase {
 public:
  static constexpr int kBoxes = 3;
  static constexpr int kStands = 7;
  static constexpr float kLeaveDelay = 3.0f;
  static constexpr float kSmokeSeconds = 2.0f;
  static constexpr const char* kIdleEffect = "effect_baoxiangxx";
  static constexpr const char* kOpenEffect = "effect_yan";

  // Index 0..2 of the skin box.
  int curBoxId = 0;
  int openNum = 0;
  pool::SpawnPool* pool = nullptr;
  int allGolds = 0;
  // The box to open once a key video completes; -1 none.
  int videoId = -1;
  // Opened from the main screen's menu, not after a level: leaving goes home, since the win
  // screen would pay the level's reward again with no level won.
  static inline bool openedFromHome = false;

  std::string WinName() const override { return "BoxView"; }
  std::string PanelName() const override { return "MainPanel"; }

  // A stand the player does not own, drawn uniformly; 0 when every one is owned.
  static int DrawMissingStand();

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  void OnGet();
  void OnClick(int id);
  void OnDouble();
  void OnNo();
  void ShowEffect(int box, const char* effect, float despawnAfter);

  bool warnedNoEffect_ = false;
};
