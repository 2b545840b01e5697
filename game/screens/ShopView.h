// ShopView: the cosmetics shop with three tabs (ropes, pins, stands). Tapping an owned item
// wears it, restyling the running level at once; each tab's last item is unlocked by a video;
// the other ropes and pins are unlocked at random for 2000 of the balance, with a short
// highlight run over the candidates. The camera shows the part of the board a tab is about.
#pragma once

#include <string>
#include <vector>

#include "game/ui/UiBase.h"
#include "platform/tween/Tween.h"

class ShopView : public UiBase {
 public:
  static constexpr int kUnlockPrice = 2000;
  static constexpr int kVideoGolds = 800;
  static constexpr float kStepSeconds = 0.5f;
  static constexpr float kTipSeconds = 2.0f;
  static constexpr const char* kNothingToUnlock = "没有可随机解锁的皮肤了";

  uikit::List* list = nullptr;
  // The open tab: 0 ropes, 1 pins, 2 stands.
  int currSelectedIndex = 0;
  // Items still locked: the candidates of a random unlock, in their shuffled order.
  std::vector<int> currLockList;

  std::string WinName() const override { return "ShopView"; }
  std::string PanelName() const override { return "MainPanel"; }

  // Items of a tab, and the one a video unlocks (the last).
  static int ItemCount(int tab);
  static int VideoItem(int tab) { return ItemCount(tab) - 1; }
  static bool Owned(int tab, int index);
  static bool Worn(int tab, int index);
  // The item's picture in the package when owned: "rope_3", "pin_1", "gang_7".
  static std::string OwnedPicture(int tab, int index);

 protected:
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;

 private:
  void OnChange();
  void Refresh();
  void OnItemRender(int index, uikit::Object& item);
  void OnClickItem(int index);
  void OnVideoIcon(int index);
  void OnVideo();
  void OnUnlock();
  void OnClose();
  void RandomUnlockSkin(int tab);
  void Highlight(int tab, std::size_t step);
  // A paid unlock still running its highlight is won at once (closing the shop): the last
  // candidate is worn and nothing moves the camera afterwards.
  void FinishUnlock();
  void ShowTip(const std::string& text);

  static void UnlockAndWear(int tab, int index);

  tween::Tween tip_;
  tween::Tween highlight_;
  // The tab whose paid unlock is running, or -1.
  int unlockTab_ = -1;
};
