// WithdrawView: the cash-out screen. It shows the player's ID and balance, five amounts
// (0.3, 20, 100, 150 and 200 yuan) with the conditions of the two small ones, and either the
// WeChat login button or the withdraw button. Only the 0.3-yuan option pays out: once per
// account, 3000 coins through WeChatContral, and only after the level it names is passed.
//
// Leaving it goes on with the game: the next level when a won or skipped level is waiting to
// be advanced, else the main screen when neither the main nor the in-level screen is open.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/ui/UiBase.h"

class WithdrawView : public UiBase {
 public:
  static constexpr int kSmallWithdrawCoins = 3000;
  // Pieces of a history answer stored at most; the rest is dropped with a warning.
  static constexpr std::size_t kMaxHistoryPieces = 1000;
  // Pages of "c1": the 0.3-yuan and the 20-yuan option.
  static constexpr int kPageSmall = 3;
  static constexpr int kPage20 = 4;

  // The coins of the chosen option: 3000 for the 0.3-yuan one, else 0.
  int icon = 0;

  WithdrawView() = default;
  ~WithdrawView() override;

  std::string WinName() const override { return "WithdrawView"; }
  std::string PanelName() const override { return "MainPanel"; }
  std::vector<std::string> TionNameArray() const override { return {"t0"}; }

  void OnBack();
  void OnClick();
  void OnLogin();
  void OnButton3();
  void OnButton2();
  void OnButton1();
  void ShowCondition(float num);
  void ShowHint(const std::string& msg);
  void GetHistory();
  void UpdateList();

  // Stores the counts of a withdraw history text ({"0.3":1,"0.5":2,...}) by position from 1.
  // A piece without ":" and an integer after it is skipped; the others keep their position.
  static void StoreHistory(std::string_view history);

 protected:
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;

 private:
  void ShowGold();
  void SetLoginOpen(bool open);

  bool goldsSubscribed_ = false;
};
