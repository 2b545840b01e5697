/*
 * Runs the withdrawal screen. Tapping the 0.3 or 20 amount checks its conditions and either opens
 * the login button or shows what is still to be done, while the withdraw button sends a single
 * amount, kSmallWithdrawCoins. The listener on controller c1 keeps icon in step with the selected
 * page, and OnClick decides by it. The history answer is stored in MyGameInfo by StoreHistory and
 * read back by UpdateList, which locks the 0.3 button once it is used. Callbacks that may outlive
 * the screen hold a Life() token and test it before touching any member.
 */
#include "game/account/WithdrawView.h"

#include <algorithm>
#include <optional>

#include "game/account/WeChatContral.h"
#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"

RG_UI_CLASS(WithdrawView);

namespace {

constexpr const char* kConditionsFirst = "完成提现条件后可提现!";
constexpr const char* kBalanceTooLow = "余额不足，继续游戏，赚取红包！";

}  // namespace

WithdrawView::~WithdrawView() {
  // Dropped while showing (a restart): the record must not call into a gone screen.
  if (goldsSubscribed_ && MyGameInfo::HasInstance())
    MyGameInfo::Instance().UpdataGolds.RemoveOwner(this);
}

void WithdrawView::OnInit() {
  UiBase::OnInit();
  Btn("btnBack").onClick.Add([this] { OnBack(); });
  Btn("btnWithdraw").onClick.Add([this] { OnClick(); });
  Btn("btnLogin").onClick.Add([this] { OnLogin(); });
  Btn("btn0.3").onClick.Add([this] { OnButton3(); });
  Btn("btn20").onClick.Add([this] { OnButton2(); });
  for (const char* name : {"btn100", "btn150", "btn200"})
    Btn(name).onClick.Add([this] { OnButton1(); });
  // OnClick reads icon to decide whether a request may be sent; 0 marks a page whose tap ends in a
  // hint.
  Ctrl("c1").onChanged.Add([this](uikit::Controller& c) {
    icon = c.SelectedIndex() == kPageSmall ? kSmallWithdrawCoins : 0;
  });
  // OnButton2 gives proNow1 and proNow2 new maxima before it fills them, as they serve two pairs
  // of conditions. proLevel keeps the maximum set here.
  const MyGameInfo& info = MyGameInfo::Instance();
  Bar("proLevel").SetMax(static_cast<float>(info.taskLevel));
  Bar("proNow1").SetMax(static_cast<float>(info.dayLevel));
  Bar("proNow2").SetMax(static_cast<float>(info.dayLevel));
}

void WithdrawView::OnShown() {
  UiBase::OnShown();
  MyGameInfo& info = MyGameInfo::Instance();
  Txt("txtID").SetText(std::to_string(info.PlayerID()));
  ShowGold();
  Get("group1").SetVisible(false);
  Get("groupHint0.3").SetVisible(false);
  Get("groupHint20").SetVisible(false);
  // A withdrawal still waiting for its answer keeps the button locked across visits, and keeps
  // the bridge's callbacks: the history is not asked for meanwhile.
  const WeChatContral& account = WeChatContral::Instance();
  Btn("btnWithdraw").SetTouchable(!account.withdrawPending);
  if (account.mWexinIsLogin.Value()) {
    Btn("btnWithdraw").SetVisible(true);
    Btn("btnLogin").SetVisible(false);
    if (account.withdrawPending)
      UpdateList();
    else
      GetHistory();
  } else {
    // Logged out, the login button takes the place of the withdraw button and starts greyed on
    // each visit; OnButton3 or OnButton2 opens it when the conditions are met. The list is drawn
    // from the stored history without asking the account.
    Btn("btnWithdraw").SetVisible(false);
    Btn("btnLogin").SetVisible(true);
    SetLoginOpen(false);
    UpdateList();
  }
  Ctrl("c1").SetSelectedIndex(0);
  // The flag keeps a second OnShown without an OnHide in between from adding ShowGold twice, and
  // tells OnHide and the destructor whether there is anything to remove.
  if (!goldsSubscribed_) {
    info.UpdataGolds.Add(this, &WithdrawView::ShowGold);
    goldsSubscribed_ = true;
  }
}

void WithdrawView::OnHide() {
  UiBase::OnHide();
  if (goldsSubscribed_) {
    MyGameInfo::Instance().UpdataGolds.Remove(this, &WithdrawView::ShowGold);
    goldsSubscribed_ = false;
  }
}

void WithdrawView::ShowGold() {
  Txt("txtGold").SetText(platform::FormatTwoDecimals(MyGameInfo::Instance().Golds()) + "元");
}

void WithdrawView::SetLoginOpen(bool open) {
  // A greyed button still takes the tap, to say why it is locked.
  uikit::Button& login = Btn("btnLogin");
  login.SetTouchable(true);
  login.SetGrayed(!open);
}

// The exact comparison with 0.3f works because the caller passes the same float literal. A number
// that matches neither, such as the 0.0f from OnButton1, hides both groups.
void WithdrawView::ShowCondition(float num) {
  const bool small = num == 0.3f;
  Get("groupHint0.3").SetVisible(small);
  Get("groupHint20").SetVisible(!small && num == 20.0f);
}

// The test is strict because the text counts playerLevel - 1 levels as passed. With taskLevel 5, a
// playerLevel of 6 opens the login, while 5 shows 4/5.
void WithdrawView::OnButton3() {
  const MyGameInfo& info = MyGameInfo::Instance();
  if (info.taskLevel < info.playerLevel()) {
    SetLoginOpen(true);
    return;
  }
  ShowCondition(0.3f);
  Txt("txtTongguo").SetText("通过" + std::to_string(info.taskLevel) + "关！");
  Txt("txtJindu")
      .SetText("当前关卡" + std::to_string(info.playerLevel() - 1) + "/" +
               std::to_string(info.taskLevel));
  Bar("proLevel").SetValue(static_cast<float>(info.playerLevel()));
}

// The daily pair comes first: the totals are shown only once it is met, and the login opens when
// both pairs are. With dayLevel 3 and dayLogin 2, 3 levels today and 1 login leave daily false, so
// the screen shows 3/3 and 1/2 even if the totals are already reached.
void WithdrawView::OnButton2() {
  const MyGameInfo& info = MyGameInfo::Instance();
  const bool daily = info.TodayLevels() >= info.dayLevel && info.LoginNum() >= info.dayLogin;
  const bool totals = info.playerLevel() >= info.allLevel && info.SignNum() >= info.allSigin;
  uikit::ProgressBar& now1 = Bar("proNow1");
  uikit::ProgressBar& now2 = Bar("proNow2");
  if (daily && totals) {
    SetLoginOpen(true);
    return;
  }
  if (daily) {
    // Both pairs share the same texts and bars, so each branch sets its own maxima. Without that,
    // sign-ins could be measured against the login target left by an earlier tap.
    now1.SetMax(static_cast<float>(info.allLevel));
    now2.SetMax(static_cast<float>(info.allSigin));
    ShowCondition(20.0f);
    Txt("txtCondition1").SetText("1.累计通关" + std::to_string(info.allLevel) + "关！");
    Txt("txtConditionNow1")
        .SetText("当前通关" + std::to_string(info.playerLevel()) + "/" +
                 std::to_string(info.allLevel));
    Txt("txtCondition2").SetText("2.累计签到" + std::to_string(info.allSigin) + "天！");
    Txt("txtConditionNow2")
        .SetText("当前签到" + std::to_string(info.SignNum()) + "/" + std::to_string(info.allSigin));
    now1.SetValue(static_cast<float>(info.playerLevel()));
    now2.SetValue(static_cast<float>(info.SignNum()));
    return;
  }
  now1.SetMax(static_cast<float>(info.dayLevel));
  now2.SetMax(static_cast<float>(info.dayLogin));
  ShowCondition(20.0f);
  Txt("txtCondition1").SetText("1.每天通关" + std::to_string(info.dayLevel) + "关！");
  Txt("txtConditionNow1")
      .SetText("当前通关" + std::to_string(info.TodayLevels()) + "/" +
               std::to_string(info.dayLevel));
  Txt("txtCondition2").SetText("2.连续闯关" + std::to_string(info.dayLogin) + "天！");
  Txt("txtConditionNow2")
      .SetText("已登录" + std::to_string(info.LoginNum()) + "/" + std::to_string(info.dayLogin));
  now1.SetValue(static_cast<float>(info.TodayLevels()));
  now2.SetValue(static_cast<float>(info.LoginNum()));
}

// These amounts have no hint group, so both are hidden, and the login is greyed again even if an
// earlier choice had opened it.
void WithdrawView::OnButton1() {
  ShowCondition(0.0f);
  SetLoginOpen(false);
}

void WithdrawView::OnLogin() {
  if (Btn("btnLogin").Grayed()) {
    ShowHint(kConditionsFirst);
    return;
  }
  WeChatContral::Instance().Login([this, life = Life()](bool) {
    if (life.expired()) return;
    Btn("btnWithdraw").SetVisible(true);
    Btn("btnLogin").SetVisible(false);
    UpdateList();
  });
}

// The button locks on the tap, and each way out leads to ShowHint, whose pop-up unlocks it at its
// end. A new branch that returns without a hint would leave it locked until the next OnShown.
void WithdrawView::OnClick() {
  Btn("btnWithdraw").SetTouchable(false);
  if (icon != kSmallWithdrawCoins) {
    ShowHint(Ctrl("c1").SelectedIndex() == kPage20 ? kConditionsFirst : kBalanceTooLow);
    return;
  }
  // The screen names a condition for this option: it is checked, not only shown.
  const MyGameInfo& info = MyGameInfo::Instance();
  if (!(info.taskLevel < info.playerLevel())) {
    ShowHint(kConditionsFirst);
    return;
  }
  WeChatContral::Instance().Withdraw(kSmallWithdrawCoins, [this, life = Life()](bool ok) {
    if (life.expired()) return;
    platform::Log::Info(std::string("提现结果：") + (ok ? "True" : "False"));
    if (ok) {
      // Asked for again so that the new payment can reach the stored record and UpdateList can
      // lock the 0.3 button.
      GetHistory();
      ShowHint("提现成功！");
    } else {
      ShowHint("提现失败！");
    }
  });
}

void WithdrawView::ShowHint(const std::string& msg) {
  Txt("n29").SetText(msg);
  uikit::Transition& popup = Tion("t0");
  // A running pop-up only takes the new text.
  if (popup.IsPlaying()) return;
  Get("group1").SetVisible(true);
  // The end of the pop-up, not the answer, unlocks the withdraw button, so the next tap waits
  // until the message has been shown.
  popup.Play([this, life = Life()] {
    if (life.expired()) return;
    Get("group1").SetVisible(false);
    Btn("btnWithdraw").SetTouchable(true);
  });
}

// Keeps the counts by position and ignores the names before the colons. The editor's text {
// "0.3":1,"0.5":2,"1.0":2} loses its braces, splits at the commas into three pieces and is stored
// as 1 under "1", 2 under "2" and 2 under "3".
void WithdrawView::StoreHistory(std::string_view history) {
  std::string plain;
  plain.reserve(history.size());
  for (char ch : history) {
    if (ch != '{' && ch != '}') plain.push_back(ch);
  }
  const std::vector<std::string> pieces = platform::Split(plain, ',');
  // The screen reads only the first piece; an answer of any length stores a bounded record,
  // in one save transaction.
  const std::size_t kept = std::min(pieces.size(), kMaxHistoryPieces);
  if (kept < pieces.size()) {
    platform::Log::Warning("提现记录过长，只保存前" + std::to_string(kept) + "条，共" +
                           std::to_string(pieces.size()) + "条");
  }
  // The lambda holds pieces by reference, so it must run before this method returns.
  MyGameInfo::Batch([&pieces, kept] {
    MyGameInfo& info = MyGameInfo::Instance();
    for (std::size_t i = 0; i < kept; ++i) {
      const std::string& piece = pieces[i];
      const std::size_t colon = piece.find(':');
      const std::optional<int> times =
          colon == std::string::npos
              ? std::nullopt
              : platform::ParseInt(std::string_view(piece).substr(colon + 1));
      // A piece without a colon or a readable count is skipped but keeps its number: if the second
      // of three is bad, the third still goes under "3" and the value already stored under "2"
      // stays.
      if (!times) {
        platform::Log::Warning("提现记录无法解析：" + piece);
        continue;
      }
      info.SetWithdrawHistory(std::to_string(i + 1), *times);
    }
  });
}

// When the request fails nothing is redrawn, so the list keeps the state it had.
void WithdrawView::GetHistory() {
  WeChatContral::Instance().WithdrawHistory(
      [this, life = Life()](const std::string& history) {
        if (life.expired()) return;
        StoreHistory(history);
        UpdateList();
      },
      [](const std::string&) {});
}

// Reads the stored record rather than the account, so it also works logged out, but after a new
// answer it must run after StoreHistory.
void WithdrawView::UpdateList() {
  const bool used = MyGameInfo::Instance().GetWithdrawHistory("1") == 1;
  uikit::Button& small = Btn("btn0.3");
  small.SetTouchable(!used);
  small.SetGrayed(used);
  Get("n37").SetGrayed(used);
  Get("n39").SetGrayed(used);
  if (used) Ctrl("c1").SetSelectedIndex(0);
  Get("n62").SetVisible(used);
}

void WithdrawView::OnBack() {
  UiManager& ui = UiManager::Instance();
  MyGameInfo& info = MyGameInfo::Instance();
  // With MainView or GameView still open, hiding this screen is enough. Otherwise it has to bring
  // up what comes next before it hides, and levelAdvanced chooses ReStart so that NextLevel is not
  // called for a level already marked as advanced.
  if (!ui.IsOpenWindow("MainView") && !ui.IsOpenWindow("GameView")) {
    // Only a won or skipped level moves on; any other way in goes back to the main screen.
    if (info.levelAwaitsNext && info.levelAdvanced)
      MyGameManager::Instance().ReStart();
    else if (info.levelAwaitsNext)
      MyGameManager::Instance().NextLevel();
    else
      ui.ShowWind("MainView");
  }
  DoHideAnimation();
}
