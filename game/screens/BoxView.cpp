/*
 * Runs a round of prize boxes in which opening one costs a key, and a new key costs a video.
 * OnShown closes the boxes and picks the one that holds a stand; the others pay coins. A press
 * without a key is remembered in videoId, sent through OnGet and repeated once the key arrives.
 * Coins are credited as boxes open, and their sum in allGolds is what OnDouble pays a second time.
 * Leaving goes through OnNo, which returns to the home or the win screen.
 */
#include "game/screens/BoxView.h"

#include <vector>

#include "game/host/AdControl.h"
#include "game/host/AdIds.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiEffects.h"
#include "game/ui/UiManager.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessStatics.h"
#include "platform/base/Random.h"
#include "platform/pool/PoolManager.h"
#include "platform/pool/SpawnPool.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/UiTween.h"

RG_UI_CLASS(BoxView);

namespace {

// The flag is static and outlives a single view, so it needs a reset of its own.
const platform::ResetOnStop resetOpenedFromHome([] { BoxView::openedFromHome = false; });

std::string Numbered(const char* name, int i) {
  return name + std::to_string(i);
}

}  // namespace

// A result of 0 doubles as "nothing to give": OnClick unlocks a stand only for a pick above 0. The
// draw is among the missing stands alone, so no try is lost on an owned one.
int BoxView::DrawMissingStand() {
  const MyGameInfo& info = MyGameInfo::Instance();
  std::vector<int> missing;
  for (int i = 0; i < kStands; ++i)
    if (!info.HaveGang(i)) missing.push_back(i);
  if (missing.empty()) return 0;
  platform::Random draw = platform::Random::Fresh();
  return missing[static_cast<std::size_t>(draw.Range(0, static_cast<int>(missing.size())))];
}

void BoxView::OnInit() {
  UiBase::OnInit();
  Btn("btnGet").onClick.Add([this] { OnGet(); });
  Btn("btnNo").onClick.Add([this] { OnNo(); });
  Btn("btnClose").onClick.Add([this] { OnNo(); });
  Btn("btnDouble").onClick.Add([this] { OnDouble(); });
  for (int i = 1; i <= kBoxes; ++i)
    Btn(Numbered("btn", i)).onClick.Add([this, i] { OnClick(i); });
  // Looked up before the loop below, because ShowEffect gives up when pool is null.
  pool = pool::PoolManager::Find("Effects");
  for (int i = 1; i <= kBoxes; ++i)
    ShowEffect(i, kIdleEffect, 0.0f);
}

void BoxView::OnShown() {
  UiBase::OnShown();
  Get("addKeyGroup").SetVisible(false);
  for (int i = 1; i <= kBoxes; ++i) {
    for (const char* piece : {"imgOpen", "imgGlow", "loder", "txt", "imgVideo"})
      Get(Numbered(piece, i)).SetVisible(false);
    uikit::Button& box = Btn(Numbered("btn", i));
    box.SetVisible(true);
    box.SetTouchable(true);
  }
  Get("allGroup").SetVisible(false);
  platform::Random draw = platform::Random::Fresh();
  // Counted from 0, while the box buttons are numbered from 1; OnClick adds 1 when comparing.
  curBoxId = draw.Range(0, kBoxes);
  openNum = 0;
  allGolds = 0;
}

void BoxView::OnGet() {
  MyGameInfo& info = MyGameInfo::Instance();
  AdControl::Instance().ShowRwAd(AdIds::kKeyVideo, [this, life = Life()] {
    if (life.expired()) return;
    MyGameInfo::Instance().keys(1);
    Get("addKeyGroup").SetVisible(false);
    Get("haveKey").SetVisible(true);
    if (videoId != -1) {
      const int pressed = videoId;
      // Cleared before the box opens, so a later key bought with the get button does not press the
      // same box again.
      videoId = -1;
      OnClick(pressed);
    }
  });
  AdControl::Instance().SendEvent(AdIds::kKey, std::to_string(info.playerLevel()));
}

void BoxView::OnClick(int id) {
  MyGameInfo& info = MyGameInfo::Instance();
  if (info.keys() <= 0) {
    videoId = id;
    OnGet();
    return;
  }
  // Set to 0 rather than lowered by one: an opening uses up whatever the key count held.
  info.keys(0);
  ++openNum;

  Btn(Numbered("btn", id)).SetVisible(false);
  Get(Numbered("imgOpen", id)).SetVisible(true);
  Get(Numbered("imgGlow", id)).SetVisible(true);
  uikit::Loader& prize = Ldr(Numbered("loder", id));
  prize.SetVisible(true);
  if (id == curBoxId + 1) {
    const int pick = DrawMissingStand();
    if (pick > 0) {
      // The pictures are numbered from 1, so stand 3 shows gang_4.
      prize.SetUrl("ui://MainPanel/gang_" + std::to_string(pick + 1));
      info.UnlockGang(pick);
    } else {
      prize.SetUrl({});
    }
  } else {
    platform::Random draw = platform::Random::Fresh();
    const int amount = draw.Range(50, 150);
    allGolds += amount;
    prize.SetUrl("ui://MainPanel/coins03");
    uikit::TextField& text = Txt(Numbered("txt", id));
    text.SetText(std::to_string(amount));
    text.SetVisible(true);
    // Paid straight away, so leaving early keeps the coins.
    info.Golds(info.Golds() + static_cast<float>(amount));
  }

  if (openNum < kBoxes) {
    Get("addKeyGroup").SetVisible(true);
    Get("haveKey").SetVisible(false);
    uikit::Button& leave = Btn("btnNo");
    leave.SetVisible(false);
    // The fade on the hidden button serves as a timer that reveals it after kLeaveDelay. Opening
    // another box must cancel the running timer, or the old one would show the button too soon.
    tween::KillByTarget(&leave);
    uikit::TweenFade(leave, 1.0f, kLeaveDelay).OnComplete([this] {
      Btn("btnNo").SetVisible(true);
    });
  } else {
    Get("allGroup").SetVisible(true);
  }

  ShowEffect(id, kOpenEffect, kSmokeSeconds);
  // A button still visible means a closed box, so this has to follow the hiding of the pressed
  // one. The key is spent by now, hence the video mark on the boxes that remain.
  for (int i = 1; i <= kBoxes; ++i)
    Get(Numbered("imgVideo", i)).SetVisible(Btn(Numbered("btn", i)).Visible());
}

void BoxView::OnDouble() {
  AdControl::Instance().ShowRwAd(AdIds::kBoxFbVideo, [this, life = Life()] {
    if (life.expired()) return;
    MyGameInfo& info = MyGameInfo::Instance();
    // Boxes of 60 and 90 have already paid 150; this adds another 150.
    info.Golds(info.Golds() + static_cast<float>(allGolds));
    OnNo();
  });
}

void BoxView::OnNo() {
  HideImmediately();
  // Copied and cleared before the next screen opens, so a later round leads to WinView unless the
  // flag is set again.
  const bool home = openedFromHome;
  openedFromHome = false;
  UiManager::Instance().ShowWind(home ? "MainView" : "WinView");
}

void BoxView::ShowEffect(int box, const char* effect, float despawnAfter) {
  if (pool == nullptr || !pool->HasPrefab(effect)) {
    // The boxes work without their effects; say so once rather than every opening.
    if (!warnedNoEffect_) platform::Log::Warning(std::string("没有特效：") + effect);
    warnedNoEffect_ = true;
    return;
  }
  engine::Transform& spawned =
      pool->Spawn(effect, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  ShowInHolder(Get<uikit::Graph>(Numbered("holder", box)), pool->Handle(spawned));
  // With 0, as for the idle effects, nothing is scheduled and the effect stays; a positive time
  // returns it to the pool after that many seconds.
  if (despawnAfter > 0.0f) pool->Despawn(spawned, despawnAfter);
}
