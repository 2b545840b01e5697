/*
 * Runs a three-tab shop whose lookups and changes go by the pair of tab and item index. OnChange
 * takes over the open tab, resizes the list and turns the camera; OnItemRender draws a row from
 * the MyGameInfo record. A tap wears an owned item or starts a video, while a paid unlock goes
 * from OnUnlock through RandomUnlockSkin to Highlight, which steps along currLockList and awards
 * its last entry. While unlockTab_ is not -1 that award is still owed, and OnHide and OnClose
 * settle it through FinishUnlock.
 */
#include "game/screens/ShopView.h"

#include <memory>

#include "game/host/AdControl.h"
#include "game/host/AdIds.h"
#include "game/puzzle/CameraManager.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/UiTween.h"

RG_UI_CLASS(ShopView);

namespace {

// Tab numbers are the page indices of the "type" controller. The switches below treat any value
// other than ropes and pins as stands.
constexpr int kRopes = 0;
constexpr int kPins = 1;
constexpr int kStands = 2;

// Both casts yield null on a mismatch, so a wrong row type, an absent child and a child of another
// class all end in the same UiError, and callers get a usable reference.
template <typename T = uikit::Object>
T& ItemChild(uikit::Object& item, std::string_view name) {
  auto* row = dynamic_cast<uikit::Component*>(&item);
  T* child = row == nullptr ? nullptr : dynamic_cast<T*>(row->GetChildByPath(name));
  if (child == nullptr)
    throw UiError("窗口[ShopView]的列表项没有名为[" + std::string(name) + "]的子对象");
  return *child;
}

}  // namespace

int ShopView::ItemCount(int tab) {
  switch (tab) {
    case kRopes:
      return 5;
    case kPins:
      return 6;
    default:
      return 7;
  }
}

bool ShopView::Owned(int tab, int index) {
  const MyGameInfo& info = MyGameInfo::Instance();
  switch (tab) {
    case kRopes:
      return info.HaveSkin(index);
    case kPins:
      return info.HavePin(index);
    default:
      return info.HaveGang(index);
  }
}

bool ShopView::Worn(int tab, int index) {
  const MyGameInfo& info = MyGameInfo::Instance();
  switch (tab) {
    case kRopes:
      return info.currSkin() == index;
    case kPins:
      return info.currPin() == index;
    default:
      return info.currGang() == index;
  }
}

std::string ShopView::OwnedPicture(int tab, int index) {
  // Indices count from 0 and pictures from 1: pin index 0 gives "pin_1".
  const char* stem = tab == kRopes ? "rope_" : tab == kPins ? "pin_" : "gang_";
  return stem + std::to_string(index + 1);
}

void ShopView::UnlockAndWear(int tab, int index) {
  MyGameInfo& info = MyGameInfo::Instance();
  switch (tab) {
    case kRopes:
      info.UnlockSkin(index);
      info.currSkin(index);
      break;
    case kPins:
      info.UnlockPin(index);
      info.currPin(index);
      break;
    default:
      info.UnlockGang(index);
      info.currGang(index);
      break;
  }
}

void ShopView::OnInit() {
  UiBase::OnInit();
  Btn("btnClose").onClick.Add([this] { OnClose(); });
  Btn("btnUnlock").onClick.Add([this] { OnUnlock(); });
  Btn("btnVideo").onClick.Add([this] { OnVideo(); });
  Ctrl("type").onChanged.Add([this](uikit::Controller&) { OnChange(); });
  // OnChange and the item handlers dereference list, so it has to be set before the tab is
  // selected below.
  list = &Lst("list");
  list->itemRenderer = [this](int index, uikit::Object& item) { OnItemRender(index, item); };
  list->onClickItem.Add([this](uikit::EventContext& ctx) {
    if (ctx.item != nullptr) OnClickItem(list->GetChildIndex(*ctx.item));
  });
  Ctrl("type").SetSelectedIndex(0);
  Txt("txtUnlock").SetText(std::to_string(kUnlockPrice));
  Txt("txtVideo").SetText(std::to_string(kVideoGolds));
  currLockList.clear();
  Get("imgTip").SetVisible(false);
  Txt("txtTip").SetVisible(false);
}

void ShopView::OnShown() {
  UiBase::OnShown();
  OnChange();
  Refresh();
}

void ShopView::OnHide() {
  // Hiding by a way other than the close button must not lose an unlock already paid for. After
  // OnClose this call finds nothing to do.
  FinishUnlock();
  UiBase::OnHide();
}

void ShopView::OnChange() {
  // Set before the list is resized, since OnItemRender reads it to know which tab's items to draw.
  currSelectedIndex = Ctrl("type").SelectedIndex();
  const int count = ItemCount(currSelectedIndex);
  list->SetNumItems(count);
  CameraManager* camera = CameraManager::Instance();
  if (currSelectedIndex == kStands) {
    if (camera != nullptr) camera->SetSkinView();
    return;  // the unlock offer keeps the look of the tab before
  }
  if (camera != nullptr) {
    if (currSelectedIndex == kPins)
      camera->SetPinView();
    else
      camera->SetSkinView();
  }
  // The count includes the video item. With only that one locked the offer stays up, and pressing
  // unlock brings the tip instead of a charge.
  int owned = 0;
  for (int i = 0; i < count; ++i)
    owned += Owned(currSelectedIndex, i) ? 1 : 0;
  const bool offer = owned < count;
  Get("n4").SetVisible(offer);
  Get("n7").SetVisible(offer);
}

void ShopView::Refresh() {
  for (int i = 0; i < list->NumItems(); ++i)
    if (uikit::Object* item = list->GetChildAt(i)) OnItemRender(i, *item);
}

void ShopView::OnItemRender(int index, uikit::Object& item) {
  auto& pitch = ItemChild(item, "imgPitch");
  auto& picture = ItemChild<uikit::Loader>(item, "n2");
  item.SetPivot(0.5f, 0.5f);  // the unlock run pulses items about their centres
  // Both branches set the picture and the mark, because Refresh draws again over rows that may
  // show an earlier state. The mark is visible on the worn item only.
  if (Owned(currSelectedIndex, index)) {
    pitch.SetVisible(false);
    picture.SetUrl("ui://MainPanel/" + OwnedPicture(currSelectedIndex, index));
    if (Worn(currSelectedIndex, index)) pitch.SetVisible(true);
  } else {
    picture.SetUrl(index == VideoItem(currSelectedIndex) ? "ui://MainPanel/videoIcon"
                                                         : "ui://MainPanel/iconDefult");
    pitch.SetVisible(false);
  }
}

void ShopView::OnClickItem(int index) {
  // Guards against an index outside the tab, such as a negative one. A locked item other than the
  // video item passes this test but matches no branch below, so tapping it does nothing.
  if (index < 0 || index >= ItemCount(currSelectedIndex)) return;
  if (Owned(currSelectedIndex, index)) {
    MyGameInfo& info = MyGameInfo::Instance();
    if (currSelectedIndex == kRopes)
      info.currSkin(index);
    else if (currSelectedIndex == kPins)
      info.currPin(index);
    else
      info.currGang(index);
    Refresh();
  } else if (index == VideoItem(currSelectedIndex)) {
    OnVideoIcon(index);
  }
}

void ShopView::OnVideoIcon(int index) {
  // The reward callback may run after the view is gone, so it carries the view's life token and
  // checks it before touching any member.
  AdControl::Instance().ShowRwAd(AdIds::kShopSkinVideo, [this, index, life = Life()] {
    if (life.expired()) return;
    UnlockAndWear(currSelectedIndex, index);
    Refresh();
    AdControl::Instance().SendClickEvent(AdIds::kShopVideoUnlock);
  });
}

void ShopView::OnVideo() {
  AdControl::Instance().ShowRwAd(AdIds::kShopGoldVideo, [this, life = Life()] {
    if (life.expired()) return;
    MyGameInfo& info = MyGameInfo::Instance();
    // From an empty balance three videos give 2400, enough for one unlock at 2000.
    info.Golds(info.Golds() + static_cast<float>(kVideoGolds));
    OnChange();
  });
}

void ShopView::OnUnlock() {
  MyGameInfo& info = MyGameInfo::Instance();
  // A balance of exactly 2000 is enough. Below that nothing is charged, and the video button
  // pulses to point at the way to earn more.
  if (info.Golds() < static_cast<float>(kUnlockPrice)) {
    uikit::Button& video = Btn("btnVideo");
    // Repeated taps restart the pulse instead of stacking several on one button.
    tween::KillByTarget(&video);
    uikit::TweenScale(video, {1.2f, 1.2f}, kStepSeconds).OnComplete([this] {
      Btn("btnVideo").SetScale(1.0f, 1.0f);
    });
    return;
  }
  const int tab = currSelectedIndex;
  if (tab == kRopes || tab == kPins) {
    // Rebuilt at each purchase, so items won or bought by video since the last run drop out. On
    // the ropes tab VideoItem is 4, which leaves indices 0 to 3 as candidates.
    currLockList.clear();
    // The video item is not for sale: the candidates stop one short of it.
    for (int i = 0; i < VideoItem(tab); ++i)
      if (!Owned(tab, i)) currLockList.push_back(i);
    if (currLockList.empty()) {
      // Nothing left to win: the price would buy nothing, so none is taken.
      ShowTip(kNothingToUnlock);
    } else {
      // The price is taken before the highlight run starts, which is why an interrupted run must
      // still award its item.
      info.Golds(info.Golds() - static_cast<float>(kUnlockPrice));
      if (tab == kRopes) info.HintGolds(info.HintGolds() - kUnlockPrice);
      RandomUnlockSkin(tab);
    }
  }
  AdControl::Instance().SendClickEvent(AdIds::kShopRandomUnlock);
}

void ShopView::RandomUnlockSkin(int tab) {
  // A second press during the run would rebuild currLockList while Highlight is still indexing it.
  // Highlight or FinishUnlock enables the button again.
  Btn("btnUnlock").SetTouchable(false);
  platform::Random draw = platform::Random::Fresh();
  const int n = static_cast<int>(currLockList.size());
  for (int k = 0; k < n; ++k) {
    // The draw stops one short of the end, as the game always shuffled.
    const int j = n > 1 ? draw.Range(0, n - 1) : 0;
    if (j != k)
      std::swap(currLockList[static_cast<std::size_t>(k)],
                currLockList[static_cast<std::size_t>(j)]);
  }
  // Marks the award as owed before the first step. With a single candidate Highlight settles it
  // within this very call.
  unlockTab_ = tab;
  Highlight(tab, 0);
}

// Pulses one candidate per call and calls itself for the next; the last candidate is awarded
// without a pulse. With the order 3, 0, 2 it pulses 3 and 0 for half a second each, then unlocks
// and wears 2. The list must not be empty, which OnUnlock ensures.
void ShopView::Highlight(int tab, std::size_t step) {
  if (step + 1 < currLockList.size()) {
    uikit::Object* item = list->GetChildAt(currLockList[step]);
    // The open tab may have fewer rows than the candidate's index needs; the step is then skipped,
    // and the run still reaches its award.
    if (item == nullptr) {
      Highlight(tab, step + 1);
      return;
    }
    highlight_ = uikit::TweenScale(*item, {1.1f, 1.1f}, kStepSeconds)
                     .OnComplete([this, tab, step, target = item, life = item->Life()] {
                       // The row may be gone by the time its pulse ends, so its own life token is
                       // checked. The run goes on either way.
                       if (!life.expired()) target->SetScale(1.0f, 1.0f);
                       Highlight(tab, step + 1);
                     });
    return;
  }
  // The run belongs to the tab that paid for it, even if another is open by now.
  unlockTab_ = -1;
  UnlockAndWear(tab, currLockList[step]);
  Btn("btnUnlock").SetTouchable(true);
  // Counts the owned items again, which can take the offer away after this unlock.
  OnChange();
  Refresh();
}

void ShopView::FinishUnlock() {
  if (unlockTab_ < 0) return;
  const int tab = unlockTab_;
  // Cleared first, so a second call, as when OnHide follows OnClose, cannot award twice.
  unlockTab_ = -1;
  highlight_.Kill();
  // A pulse cut short can leave its row enlarged, so the scales are put back by hand.
  for (int i = 0; i < list->NumItems(); ++i)
    if (uikit::Object* item = list->GetChildAt(i)) item->SetScale(1.0f, 1.0f);
  // The price is paid: the run's last candidate is the one it would have won.
  if (!currLockList.empty()) UnlockAndWear(tab, currLockList.back());
  Btn("btnUnlock").SetTouchable(true);
  // Refresh is used rather than OnChange, which would also turn the camera to a tab's view.
  Refresh();
}

void ShopView::ShowTip(const std::string& text) {
  uikit::TextField& tip = Txt("txtTip");
  tip.SetText(text);
  tip.SetVisible(true);
  Get("imgTip").SetVisible(true);
  // Stops the timer of an earlier tip, which would otherwise hide this one before its two seconds
  // are up.
  tip_.Kill();
  tip_ = tween::DelayedCall(kTipSeconds, [this] {
           Txt("txtTip").SetVisible(false);
           Get("imgTip").SetVisible(false);
         }).SetLink(Life());
  platform::Log::Info("随机解锁：" + text);
}

void ShopView::OnClose() {
  FinishUnlock();
  DoHideAnimation();
  // Comes last, so the board's normal view is what remains after closing.
  if (CameraManager* camera = CameraManager::Instance()) camera->SetGameView();
}
