// ChallengeView: the list of the challenges with their states: a locked one tells the level
// that opens it, an open one is bought for its price in Golds, a failed one is retried after
// a rewarded video, a won one is replayed for free. Short of Golds, a hint shows for two
// seconds and nothing is charged.
//
// Each item's buttons carry only the action of the item's latest render, so opening the list
// again never makes one press run twice.
#pragma once

#include <string>

#include "game/ui/UiBase.h"
#include "platform/tween/Tween.h"

class ChallengeView : public UiBase {
 public:
  static constexpr int kChallenges = 14;
  static constexpr float kHintSeconds = 2.0f;

  uikit::List* list = nullptr;
  // The running price hint, if any.
  tween::Tween tween;

  std::string WinName() const override { return "ChallengeView"; }
  std::string PanelName() const override { return "MainPanel"; }

  void OnItemRender(int index, uikit::Object& item);
  void OnChallenge(int n);
  void OnRetry(int n);
  void OnAgain(int n);
  void OnClose();

 protected:
  void OnInit() override;
  void OnShown() override;
};
