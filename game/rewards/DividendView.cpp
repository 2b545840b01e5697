/*
 * Fills the dividend figures and the ranking from the player state each time the window is shown.
 * OnShown stores the three ranking lists and sets the row count, and the list widget calls DrawRow
 * for the rows. haveP carries state from row to row, so the player's row comes out right only when
 * rows are drawn from the top.
 */
#include "game/rewards/DividendView.h"

#include <algorithm>

#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/base/Format.h"

RG_UI_CLASS(DividendView);

namespace {

// Finds a row's child by path and type. A row that is no component, a missing child and a child of
// another type all end in the same UiError, so callers get a valid reference.
template <typename T>
T& ItemChild(uikit::Object& item, std::string_view path) {
  auto* row = dynamic_cast<uikit::Component*>(&item);
  T* child = row == nullptr ? nullptr : dynamic_cast<T*>(row->GetChildByPath(path));
  if (child == nullptr)
    throw UiError("窗口[DividendView]的列表项没有名为[" + std::string(path) + "]的子对象");
  return *child;
}

}  // namespace

void DividendView::OnInit() {
  UiBase::OnInit();
  Btn("btnBack").onClick.Add([this] { OnBack(); });
  Btn("btnHint").onClick.Add([] { UiManager::Instance().ShowWind("StrategyView"); });
  Btn("btnHint2").onClick.Add([] { UiManager::Instance().ShowWind("StrategyView"); });
  list = &Lst("list");
  list->itemRenderer = [this](int index, uikit::Object& item) { DrawRow(index, item); };
}

void DividendView::OnShown() {
  UiBase::OnShown();
  const MyGameInfo& info = MyGameInfo::Instance();
  // Cleared first, since the previous showing may have left it set when no row matched; a player
  // without pigs never claims a row.
  haveP = false;
  Txt("txtYesterday").SetText(platform::FormatGeneral(info.lastEarnings()));
  Txt("txtHistory").SetText(platform::FormatGeneral(info.HistoryEarnings()));
  Txt("txtDividend").SetText(platform::FormatGeneral(info.dayEarnings()));
  Txt("txtAllPig").SetText(std::to_string(info.AllPigs()));
  Txt("txtTodayPig").SetText(std::to_string(info.DayPigs()));
  Txt("txtMyPig").SetText(std::to_string(info.MyPigs()));
  if (info.MyPigs() > 0) haveP = true;
  dividendlist = info.RankingList(MyGameInfo::kFengHongNum);
  idlist = info.RankingList(MyGameInfo::kFengHongId);
  headlist = info.RankingList(MyGameInfo::kFengHongHead);
  // Lists of 20, 18 and 20 entries give 18 rows, so DrawRow finds an entry in each list.
  const std::size_t rows = std::min(
      {dividendlist.size(), idlist.size(), headlist.size(), static_cast<std::size_t>(kMaxRows)});
  // Comes after the lists and haveP are set, because DrawRow reads them.
  list->SetNumItems(static_cast<int>(rows));
}

void DividendView::DrawRow(int index, uikit::Object& item) {
  const MyGameInfo& info = MyGameInfo::Instance();
  const auto at = static_cast<std::size_t>(index);
  const int count = dividendlist.at(at);
  ItemChild<uikit::TextField>(item, "txtPigNum").SetText(std::to_string(count));
  uikit::TextField& id = ItemChild<uikit::TextField>(item, "txtID");
  uikit::Loader& head = ItemChild<uikit::Loader>(item, "mask.loder");
  // With 7 pigs and counts 9, 7, 7 the second row becomes the player's and the third keeps its
  // stored ID and picture.
  if (haveP && count == info.MyPigs()) {
    id.SetText(std::to_string(info.PlayerID()));
    head.SetUrl("ui://MainPanel/0");
    haveP = false;  // only the first matching row is the player's
  } else {
    id.SetText(std::to_string(idlist.at(at)));
    head.SetUrl("ui://MainPanel/" + std::to_string(headlist.at(at)));
  }
}

void DividendView::OnBack() {
  // Hiding comes before the check for open windows; the main view is shown only when none is left.
  DoHideAnimation();
  if (UiManager::Instance().GetAllOpenWindows().empty()) UiManager::Instance().ShowWind("MainView");
}
