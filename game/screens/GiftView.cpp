/*
 * Picks a missing skin, shows its picture and grants it after a video. OnShown splits the code
 * from DrawGift into isSkin and id, which OnGet reads when the video completes. Every button path
 * ends in CloseWithMessageAd.
 */
#include "game/screens/GiftView.h"

#include <vector>

#include "game/host/AdControl.h"
#include "game/host/AdIds.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "platform/base/Random.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/UiTween.h"

RG_UI_CLASS(GiftView);

int GiftView::DrawGift() {
  const MyGameInfo& info = MyGameInfo::Instance();
  std::vector<int> codes;
  for (int i = 0; i < kRopes; ++i)
    if (!info.HaveSkin(i)) codes.push_back(10 * i);
  for (int i = 0; i < kPins; ++i)
    if (!info.HavePin(i)) codes.push_back(100 * i);
  if (codes.empty()) return 0;
  platform::Random draw = platform::Random::Fresh();
  // The upper bound has to be exclusive, as codes.size() is one past the last index.
  return codes[static_cast<std::size_t>(draw.Range(0, static_cast<int>(codes.size())))];
}

void GiftView::OnInit() {
  UiBase::OnInit();
  Btn("btnGet").onClick.Add([this] { OnGet(); });
  Btn("btnGoOn").onClick.Add([this] { OnGoOn(); });
  Btn("btnNo").onClick.Add([this] { OnGoOn(); });
}

void GiftView::OnShown() {
  UiBase::OnShown();
  SetVisible(true);
  uikit::Button& decline = Btn("btnNo");
  // A fade left from an earlier showing would otherwise end during this one and reveal the decline
  // button too early.
  tween::KillByTarget(&decline);
  decline.SetVisible(false);
  Get("groupGoOn").SetVisible(false);
  Get("groupGet").SetVisible(true);

  const int code = DrawGift();
  if (code == 0) {
    HideImmediately();
    return;
  }
  // Rope codes end at 40, so 30 means rope index 3 and 300 means pin index 3. More than 10 ropes
  // would run into the pin codes.
  isSkin = code < 100;
  id = isSkin ? code / 10 : code / 100;
  // Pictures are numbered from 1: rope index 0 loads rope_1.
  Ldr("loderGift")
      .SetUrl(std::string("ui://MainPanel/") + (isSkin ? "rope_" : "pin_") +
              std::to_string(id + 1));
  // The button is hidden while it fades, so the tween serves as the delay before it appears.
  uikit::TweenFade(decline, 1.0f, kDeclineDelay).OnComplete([this] {
    Btn("btnNo").SetVisible(true);
  });
}

void GiftView::OnGet() {
  AdControl::Instance().ShowRwAd(AdIds::kSkinVideo, [this, life = Life()] {
    if (life.expired()) return;
    MyGameInfo& info = MyGameInfo::Instance();
    if (isSkin) {
      info.UnlockSkin(id);
      info.currSkin(id);
    } else {
      info.UnlockPin(id);
      info.currPin(id);
    }
    CloseWithMessageAd();
  });
}

void GiftView::OnGoOn() {
  CloseWithMessageAd();
}

void GiftView::CloseWithMessageAd() {
  HideImmediately();
  AdControl::Instance().ShowMessageAd(AdIds::kMessageAd, 0, 0);
  AdControl::Instance().HideBanner();
}
