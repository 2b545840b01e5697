/*
 * Runs the red-envelope rain from intro to award. OnShown clears the counters and plays the intro,
 * whose end starts one tween that drives the whole round: its updates call Tick, which spawns
 * envelopes and refreshes the count-down, and its completion calls Settle. Touches come in through
 * Catch, which updates the count and, on the first catch, fixes the amount. Settle leaves that
 * amount in MyGameInfo, where ObtainView picks it up.
 */
#include "game/rewards/HongBaoRainView.h"

#include <cmath>

#include "game/puzzle/Effects.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiEffects.h"
#include "game/ui/UiManager.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Time.h"
#include "platform/pool/PoolManager.h"
#include "platform/pool/SpawnPool.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/UiTween.h"

RG_UI_CLASS(HongBaoRainView);

namespace {

// Marks an envelope in its free slot; caught ones carry true.
bool IsCaught(const uikit::Object& envelope) {
  // The pointer form of any_cast gives null for an empty or non-bool slot, so such an envelope
  // counts as not caught instead of throwing.
  const bool* caught = std::any_cast<bool>(&envelope.data);
  return caught != nullptr && *caught;
}

}  // namespace

void HongBaoRainView::OnInit() {
  UiBase::OnInit();
  random = platform::Random::Fresh();
}

void HongBaoRainView::OnShown() {
  UiBase::OnShown();
  Get("groupHint").SetVisible(true);
  Get("group2").SetVisible(false);
  // The intro can outlast the view, so the callback checks the life token before it touches any
  // member. The counters below are reset while the intro plays, before StartRain needs them.
  Tion("t0").Play(1, 0.0f, [this, life = Life()] {
    if (life.expired()) return;
    Get("groupHint").SetVisible(false);
    StartRain();
  });
  haveClick = false;
  hbn = 0;
  num = 0;
  amount_ = 0.0f;
  Txt("txtTime").SetText("倒计时8秒");
  ShowCount();
}

void HongBaoRainView::ShowCount() {
  Txt("txtNum").SetText("已接到红包" + std::to_string(num) + "个");
}

void HongBaoRainView::StartRain() {
  Get("group2").SetVisible(true);
  i_ = 0.0f;
  t_ = 0.0f;
  // The tween takes i_ from 0 to 8 in 8 seconds. The linear ease makes i_ equal the elapsed
  // seconds, which the count-down in Tick relies on; another ease would distort the clock.
  tween::Default()
      .To<float>([this] { return i_; }, [this](float v) { i_ = v; }, kRainSeconds, kRainSeconds)
      .SetEase(tween::Ease::Linear)
      .SetLink(Life())
      .OnUpdate([this] { Tick(); })
      .OnComplete([this] { Settle(); });
}

void HongBaoRainView::Tick() {
  t_ += engine::Time::deltaTime();
  if (t_ < kSpawnEvery) return;
  t_ = 0.0f;
  // Counts beats, not envelopes: it keeps rising past kMaxEnvelopes, and the count-down text goes
  // on being refreshed on those beats.
  ++hbn;
  if (hbn <= kMaxEnvelopes) SpawnOne();
  // Rounded down, so the first beat at about 0.18 s leaves 7.82 and already shows 7.
  Txt("txtTime").SetText("倒计时" +
                         std::to_string(static_cast<int>(std::floor(kRainSeconds - i_))) + "秒");
}

void HongBaoRainView::SpawnOne() {
  std::unique_ptr<uikit::Object> made = uikit::Packages::CreateObject("MainPanel", kEnvelope);
  auto* envelope = dynamic_cast<uikit::Component*>(made.get());
  if (envelope == nullptr) {
    platform::Log::Error("没有红包组件：" + std::string(kEnvelope));
    return;
  }
  // Under the rain display, so the count-down stays readable over the falling envelopes.
  uikit::Component& pane = *ContentPane();
  // The pane takes ownership here; the raw envelope pointer taken before the move stays usable
  // while the pane holds the object.
  pane.AddChildAt(std::move(made), pane.GetChildIndex(Get("group2")));
  const uikit::Root& root = uikit::Root::Main();
  // Leaves room for the envelope's own width. On a root 720 wide the columns run from 0 to 599, so
  // the right edge stays on screen.
  const int columns = static_cast<int>(root.Width()) - kEnvelopeWidth;
  envelope->SetXY(static_cast<float>(random.Range(0, columns)), kStartY);
  envelope->data = false;
  envelope->onTouchBegin.Add([this, envelope] { Catch(*envelope); });
  // Late envelopes are still falling when the rain ends, since a fall takes 3 s. One that reaches
  // the bottom is hidden and taken off the pane, so Envelopes no longer lists it.
  uikit::TweenMoveY(*envelope, root.Height(), kFallSeconds)
      .SetEase(tween::Ease::Linear)
      .OnComplete([envelope] {
        envelope->SetVisible(false);
        (void)envelope->RemoveFromParent();
      });
}

std::vector<uikit::Component*> HongBaoRainView::Envelopes() const {
  std::vector<uikit::Component*> out;
  uikit::Component* pane = ContentPane();
  if (pane == nullptr) return out;
  for (int k = 0; k < pane->NumChildren(); ++k) {
    auto* child = dynamic_cast<uikit::Component*>(pane->GetChildAt(k));
    if (child != nullptr && child->Name() == kEnvelope) out.push_back(child);
  }
  return out;
}

void HongBaoRainView::Catch(uikit::Component& envelope) {
  // The envelope's own rectangle still takes touches once its picture is gone.
  if (IsCaught(envelope)) return;
  // Set before anything else, so a repeated touch is turned away by the check above.
  envelope.data = true;
  ++num;
  if (uikit::Object* picture = envelope.GetChild("n0")) picture->SetVisible(false);
  // Must run before haveClick is set and before ShowCatchFloat, which prints amount_ when num is
  // 1. Settle pays this same value, so the floating text and the award agree.
  if (!haveClick) amount_ = MyGameInfo::Instance().GetHongbaoHalf();
  haveClick = true;
  ShowCount();
  ShowCatchEffect(envelope);
  ShowCatchFloat(envelope);
}

// Puts the label on the pane rather than on the envelope, so it rises while the envelope goes on
// falling.
void HongBaoRainView::ShowCatchFloat(const uikit::Component& envelope) {
  uikit::Component* pane = ContentPane();
  if (pane == nullptr) return;
  auto made = std::make_unique<uikit::TextField>();
  uikit::TextField& text = *made;
  text.SetText(num == 1 ? "+" + platform::FormatTwoDecimals(amount_) + "元" : "+1");
  uikit::TextStyle& style = text.MutableStyle();
  style.fontSize = 44;
  style.bold = true;
  style.color = {255, 230, 107, 255};
  style.strokeWidth = 3;
  style.strokeColor = {179, 18, 27, 255};
  style.align = uikit::Align::Center;
  style.valign = uikit::VertAlign::Middle;
  style.singleLine = true;
  constexpr float kW = 240.0f, kH = 60.0f;
  text.SetSize(kW, kH);
  // The label lies above the envelopes and would otherwise take touches meant for them.
  text.SetTouchable(false);
  // Centres the label on the envelope: at x 100 and width 120 the label starts at 40 and spans to
  // 280, with its middle at 160 like the envelope's.
  text.SetXY(envelope.X() + envelope.Width() * 0.5f - kW * 0.5f, envelope.Y() + 10.0f);
  pane->AddChild(std::move(made));
  uikit::TweenMoveY(text, text.Y() - 140.0f, kFloatSeconds).SetEase(tween::Ease::OutQuad);
  // The quadratic ease-in keeps the label readable early on: halfway through, it is still 75%
  // opaque. The end of the fade removes the label.
  uikit::TweenFade(text, 0.0f, kFloatSeconds).SetEase(tween::Ease::InQuad).OnComplete([&text] {
    text.SetVisible(false);
    (void)text.RemoveFromParent();
  });
}

// Purely decorative: the catch is already counted, so a missing holder, pool or prefab costs the
// picture and nothing else.
void HongBaoRainView::ShowCatchEffect(uikit::Component& envelope) {
  auto* holder = envelope.GetChildAs<uikit::Graph>("n1");
  pool::SpawnPool* effects = pool::PoolManager::Find(puzzle::kEffectPool);
  if (holder == nullptr || effects == nullptr || !effects->HasPrefab(kCatchEffect)) {
    if (!warnedNoEffect_) platform::Log::Warning("没有特效：" + std::string(kCatchEffect));
    warnedNoEffect_ = true;
    return;
  }
  engine::Transform& effect =
      effects->Spawn(kCatchEffect, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  ShowInHolder(*holder, effects->Handle(effect));
  effect.localScale(glm::vec3(1.0f));
}

void HongBaoRainView::Settle() {
  MyGameInfo& info = MyGameInfo::Instance();
  // Written before ShowWind because ObtainView copies it when shown. Without a catch the award
  // screen still opens, with 0.
  info.currHongbao = haveClick ? amount_ : 0.0f;
  info.currHongbaoType = 2;
  UiManager::Instance().ShowWind("ObtainView");
  DoHideAnimation();
}
