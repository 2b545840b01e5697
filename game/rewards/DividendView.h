// DividendView: the dividend figures (today's pool, yesterday's, the history, the pig totals)
// and the ranking of pig owners from the stored lists. The player's own row is the first whose
// count equals the player's pigs; it shows the player's ID and head picture "0".
//
// The ranking shows as many rows as all three stored lists hold (at most kMaxRows), so a list
// cut short by a cleared save never makes a row read past its end.
#pragma once

#include <string>
#include <vector>

#include "game/ui/UiBase.h"

class DividendView : public UiBase {
 public:
  static constexpr int kMaxRows = 20;

  uikit::List* list = nullptr;
  // The player's own row is still to be drawn.
  bool haveP = false;
  std::vector<int> dividendlist;
  std::vector<int> idlist;
  std::vector<int> headlist;

  std::string WinName() const override { return "DividendView"; }
  std::string PanelName() const override { return "MainPanel"; }

  void OnBack();

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  void DrawRow(int index, uikit::Object& item);
};
