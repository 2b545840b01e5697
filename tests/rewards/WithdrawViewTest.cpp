/*
 * Drives the withdraw screen with taps and scripted host answers, and checks its texts and locks,
 * its requests to the host and the balance left in the account. Level, login and counters are set
 * first, then the screen is shown, an option is picked (which sets the page and the `icon`
 * amount), and the login or withdraw button acts on that choice. A show while logged in asks the
 * host for the history, and that request has to be answered before an answer can reach a later
 * withdrawal. The last tests cover leaving the screen and dropping it while it is open.
 */
#include "game/account/WithdrawView.h"

#include <cstdint>
#include <string>

#include "platform/base/Log.h"
#include "platform/store/SaveFile.h"
#include "tests/rewards/RewardsFixture.h"

namespace {

class Withdraw : public RewardsTest {
 protected:
  // A second call gives back the same object after a hide, so tests go on using the reference from
  // their first call.
  WithdrawView& Show() {
    ui().ShowWind("WithdrawView");
    return Window<WithdrawView>("WithdrawView");
  }
  // Sets the flag directly, without a host request. Call it before Show(), which then offers
  // btnWithdraw instead of btnLogin and asks for the history.
  static void LogIn() { WeChatContral::Instance().mWexinIsLogin.Value(true); }
  // Both properties count, because a locked login button still takes taps in order to show its
  // hint; being touchable alone does not mean unlocked.
  static bool LoginOpen(const WithdrawView& v) {
    return v.Btn("btnLogin").Touchable() && !v.Btn("btnLogin").Grayed();
  }
  static bool HintShows(const WithdrawView& v, const std::string& text) {
    return v.Get("group1").Visible() && v.Txt("n29").Text() == text;
  }
};

TEST_F(Withdraw, ShowsTheBalanceAndALockedLoginButtonWhenLoggedOut) {
  info().Golds(12.345f);
  info().PlayerID(778899);
  WithdrawView& view = Show();
  EXPECT_EQ(view.Txt("txtID").Text(), "778899");
  // Two decimals are shown. The float nearest to 12.345 lies slightly above it, so the text rounds
  // up to 12.35.
  EXPECT_EQ(view.Txt("txtGold").Text(), "12.35元");
  EXPECT_FALSE(view.Btn("btnWithdraw").Visible());
  EXPECT_TRUE(view.Btn("btnLogin").Visible());
  EXPECT_FALSE(LoginOpen(view));
  EXPECT_FALSE(view.Get("group1").Visible());
  // Locked, it says why instead of ignoring the tap, and logs nobody in.
  EXPECT_TRUE(Tap("WithdrawView", "btnLogin"));
  EXPECT_TRUE(host->CallsTo("wxLogin").empty());
  EXPECT_TRUE(HintShows(view, "完成提现条件后可提现!"));
  EXPECT_EQ(view.Ctrl("c1").SelectedIndex(), 0);

  // The balance follows the account while the screen shows, and only then.
  const std::size_t before = info().UpdataGolds.Count();
  info().Golds(20.0f);
  EXPECT_EQ(view.Txt("txtGold").Text(), "20.00元");
  ASSERT_TRUE(Tap("WithdrawView", "btnBack"));
  // Exactly one subscriber goes, the screen's own; the others that follow the balance must stay.
  EXPECT_EQ(info().UpdataGolds.Count(), before - 1);
}

TEST_F(Withdraw, TheSmallOptionUnlocksLoginOnlyPastItsLevel) {
  info().playerLevel(13);
  WithdrawView& view = Show();
  ASSERT_TRUE(Tap("WithdrawView", "btn0.3"));
  EXPECT_EQ(view.Ctrl("c1").SelectedIndex(), WithdrawView::kPageSmall);
  EXPECT_EQ(view.icon, 3000);
  EXPECT_TRUE(LoginOpen(view));
  EXPECT_FALSE(view.Get("groupHint0.3").IsShownHere());

  view.HideImmediately();
  info().playerLevel(12);
  Show();
  // The choice does not outlast a visit: the amount is back to 0, so the option has to be tapped
  // again.
  EXPECT_EQ(view.icon, 0);
  ASSERT_TRUE(Tap("WithdrawView", "btn0.3"));
  EXPECT_FALSE(LoginOpen(view));
  EXPECT_TRUE(view.Get("groupHint0.3").IsShownHere());
  EXPECT_FALSE(view.Get("groupHint20").IsShownHere());
  EXPECT_EQ(view.Txt("txtTongguo").Text(), "通过12关！");
  // The text shows one less than playerLevel: 12 reads as 11 of 12 and stays locked, while 13
  // above was enough.
  EXPECT_EQ(view.Txt("txtJindu").Text(), "当前关卡11/12");
  EXPECT_FLOAT_EQ(view.Bar("proLevel").Value(), 12.0f);
  EXPECT_FLOAT_EQ(view.Bar("proLevel").Max(), 12.0f);
}

TEST_F(Withdraw, TheTwentyYuanOptionNamesTheConditionsStillOpen) {
  struct Case {
    const char* what;
    int today, logins, level, signs;
    bool unlocks;
    const char* cond1;
    const char* now1;
    const char* cond2;
    const char* now2;
    float max1, value1, max2, value2;
  };
  // The option has two stages. While the daily goals (10 levels today, 7 logins) are open, only
  // they are shown, as in the last case with 3/10 and 2/7. Once they are met, the long goals take
  // their place, here 40/500 levels and 9/60 signings. The blank texts and zeros of the first case
  // are never compared, since the checks below run only for a locked option.
  const Case cases[] = {
      {"all met", 10, 7, 500, 60, true, "", "", "", "", 0, 0, 0, 0},
      {"daily met", 10, 7, 40, 9, false, "1.累计通关500关！", "当前通关40/500", "2.累计签到60天！",
       "当前签到9/60", 500, 40, 60, 9},
      {"daily open", 3, 2, 40, 9, false, "1.每天通关10关！", "当前通关3/10", "2.连续闯关7天！",
       "已登录2/7", 10, 3, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    info().TodayLevels(c.today);
    info().LoginNum(c.logins);
    info().playerLevel(c.level);
    info().SignNum(c.signs);
    WithdrawView& view = Show();
    ASSERT_TRUE(Tap("WithdrawView", "btn20"));
    EXPECT_EQ(view.Ctrl("c1").SelectedIndex(), WithdrawView::kPage20);
    EXPECT_EQ(LoginOpen(view), c.unlocks);
    EXPECT_EQ(view.Get("groupHint20").IsShownHere(), !c.unlocks);
    if (!c.unlocks) {
      EXPECT_FALSE(view.Get("groupHint0.3").IsShownHere());
      EXPECT_EQ(view.Txt("txtCondition1").Text(), c.cond1);
      EXPECT_EQ(view.Txt("txtConditionNow1").Text(), c.now1);
      EXPECT_EQ(view.Txt("txtCondition2").Text(), c.cond2);
      EXPECT_EQ(view.Txt("txtConditionNow2").Text(), c.now2);
      EXPECT_FLOAT_EQ(view.Bar("proNow1").Max(), c.max1);
      EXPECT_FLOAT_EQ(view.Bar("proNow1").Value(), c.value1);
      EXPECT_FLOAT_EQ(view.Bar("proNow2").Max(), c.max2);
      EXPECT_FLOAT_EQ(view.Bar("proNow2").Value(), c.value2);
    }
    view.HideImmediately();
  }
}

TEST_F(Withdraw, TheLargeOptionsLockLoginAgain) {
  info().playerLevel(13);
  WithdrawView& view = Show();
  for (const char* option : {"btn100", "btn150", "btn200"}) {
    SCOPED_TRACE(option);
    // The small option opens the login button first, so the lock seen afterwards must come from
    // the large option and not from the state at the show.
    ASSERT_TRUE(Tap("WithdrawView", "btn0.3"));
    ASSERT_TRUE(LoginOpen(view));
    ASSERT_TRUE(Tap("WithdrawView", option));
    EXPECT_FALSE(LoginOpen(view));
    EXPECT_FALSE(view.Get("groupHint0.3").IsShownHere());
    EXPECT_FALSE(view.Get("groupHint20").IsShownHere());
    EXPECT_EQ(view.icon, 0);
  }
}

TEST_F(Withdraw, LoggingInSwapsTheButtonsWhateverTheAnswer) {
  info().playerLevel(13);
  WithdrawView& view = Show();
  ASSERT_TRUE(Tap("WithdrawView", "btn0.3"));
  ASSERT_TRUE(Tap("WithdrawView", "btnLogin"));
  ASSERT_EQ(host->CountOf("wxLogin"), 1u);
  // The answer is a failure on purpose: the swap to btnWithdraw must not depend on the login
  // succeeding.
  WeChatFail("cancelled");
  EXPECT_TRUE(view.Btn("btnWithdraw").Visible());
  EXPECT_FALSE(view.Btn("btnLogin").Visible());
}

TEST_F(Withdraw, TheHistoryLocksTheSmallOptionOnceItWasPaid) {
  LogIn();
  WithdrawView& view = Show();
  EXPECT_TRUE(view.Btn("btnWithdraw").Visible());
  EXPECT_FALSE(view.Btn("btnLogin").Visible());
  ASSERT_EQ(host->CountOf("wxTixianHistory"), 1u);
  // Values are stored by position and not by their names: the first goes under "1", the second
  // under "2", the third under "3".
  WeChatDone("{ \"0.3\":1,\"0.5\":2,\"1.0\":2}");
  EXPECT_EQ(info().GetWithdrawHistory("1"), 1);
  EXPECT_EQ(info().GetWithdrawHistory("2"), 2);
  EXPECT_EQ(info().GetWithdrawHistory("3"), 2);
  EXPECT_TRUE(view.Get("n62").Visible());
  EXPECT_TRUE(view.Btn("btn0.3").Grayed());
  EXPECT_TRUE(view.Get("n37").Grayed());
  EXPECT_TRUE(view.Get("n39").Grayed());
  EXPECT_FALSE(Tap("WithdrawView", "btn0.3"));
  EXPECT_EQ(view.Ctrl("c1").SelectedIndex(), 0);

  view.HideImmediately();
  Show();
  // A first value of 2 does not count as paid, only the 1 above did. The earlier lock must be
  // lifted again when a new history says so.
  WeChatDone("{\"0.3\":2,\"0.5\":0}");
  EXPECT_FALSE(view.Get("n62").Visible());
  EXPECT_FALSE(view.Btn("btn0.3").Grayed());
  EXPECT_TRUE(Tap("WithdrawView", "btn0.3"));
}

TEST_F(Withdraw, AHistoryPieceThatDoesNotReadIsSkippedInPlace) {
  info().SetWithdrawHistory("1", 1);
  info().SetWithdrawHistory("2", 5);
  struct Case {
    const char* text;
    int first, second;
  };
  // The cases run on one account without a reset, so a skipped piece shows the value left by an
  // earlier case. In the fourth, x is not a number and "1" stays 1 while "2" becomes 2. In the
  // fifth, the second piece has no colon and keeps that 2. In the last, the blanks around 3 are
  // accepted, but 4:5 has a colon too many and is skipped.
  for (const Case& c : {Case{"", 1, 5}, Case{"{}", 1, 5}, Case{"{\"0.3\"}", 1, 5},
                        Case{"{\"0.3\":x,\"0.5\":2}", 1, 2}, Case{"{\"0.3\":0,\"0.5\"}", 0, 2},
                        Case{"{\"0.3\": 3 ,\"0.5\":4:5}", 3, 2}}) {
    SCOPED_TRACE(c.text);
    WithdrawView::StoreHistory(c.text);
    EXPECT_EQ(info().GetWithdrawHistory("1"), c.first);
    EXPECT_EQ(info().GetWithdrawHistory("2"), c.second);
  }
}

// A history of any length stores a bounded record in one save transaction.
TEST_F(Withdraw, AHugeHistoryStoresItsFirstThousandPiecesInOneCommit) {
  std::string history = "{";
  for (int i = 0; i < 150000; ++i)
    history += (i == 0 ? "\"" : ",\"") + std::to_string(i) + "\":" + std::to_string(i % 7);
  history += "}";
  store::SaveFile& save = store::SaveFile::Default();
  // Taken just before the call, so a commit for each piece would show up as a difference far above
  // one.
  const std::uint64_t before = save.Commits();
  platform::LogCapture log;
  WithdrawView::StoreHistory(history);
  EXPECT_EQ(save.Commits(), before + 1);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "提现记录过长"));
  EXPECT_EQ(info().GetWithdrawHistory("1"), 0);
  // The piece at index i is stored under i + 1, so "1000" holds the value of index 999, which is
  // 999 % 7 = 5.
  EXPECT_EQ(info().GetWithdrawHistory("1000"), 999 % 7);
  EXPECT_TRUE(save.Prefs().HasKey("1000tx"));
  EXPECT_FALSE(save.Prefs().HasKey("1001tx")) << "nothing past the thousandth piece";
}

TEST_F(Withdraw, TheSmallWithdrawalPaysOnceAndThePopUpFreesTheButtonWhenItEnds) {
  info().playerLevel(13);
  info().Golds(5.0f);
  LogIn();
  WithdrawView& view = Show();
  // Answers the history request of the show, so that the "1" further down reaches the withdrawal.
  WeChatDone("{\"0.3\":0}");
  ASSERT_TRUE(Tap("WithdrawView", "btn0.3"));
  ASSERT_TRUE(Tap("WithdrawView", "btnWithdraw"));
  EXPECT_EQ(CallsOf("wxTixian"), std::vector<std::string>{"(3000)"});
  EXPECT_FALSE(Tap("WithdrawView", "btnWithdraw"));  // busy until the answer and its pop-up

  WeChatDone("1");
  EXPECT_FLOAT_EQ(info().Golds(), 4.7f);
  EXPECT_EQ(view.Txt("txtGold").Text(), "4.70元");
  EXPECT_TRUE(view.Get("group1").Visible());
  EXPECT_EQ(view.Txt("n29").Text(), "提现成功！");
  // A success asks for the history a second time. Its answer marks the small option as paid while
  // the pop-up is still up.
  EXPECT_EQ(host->CountOf("wxTixianHistory"), 2u);
  WeChatDone("{\"0.3\":1}");
  EXPECT_TRUE(view.Get("n62").Visible());

  Advance(3.0f);
  EXPECT_FALSE(view.Get("group1").Visible());
  EXPECT_TRUE(view.Btn("btnWithdraw").Touchable());
}

TEST_F(Withdraw, AFailedWithdrawalSaysSo) {
  info().playerLevel(13);
  LogIn();
  WithdrawView& view = Show();
  ASSERT_TRUE(Tap("WithdrawView", "btn0.3"));
  ASSERT_TRUE(Tap("WithdrawView", "btnWithdraw"));
  WeChatDone("{\"0.3\":0}");  // the history asked for at the show
  WeChatFail("401");
  EXPECT_EQ(view.Txt("n29").Text(), "提现失败！");
  // A failure does not ask for the history again; the one request is the one from the show.
  EXPECT_EQ(host->CountOf("wxTixianHistory"), 1u);
}

TEST_F(Withdraw, TheSmallWithdrawalIsNotRequestedBeforeItsLevelIsPassed) {
  info().playerLevel(12);
  LogIn();
  WithdrawView& view = Show();
  WeChatDone("{\"0.3\":0}");
  ASSERT_TRUE(Tap("WithdrawView", "btn0.3"));
  // Below its level the option can still be picked and sets its amount, so the refusal has to come
  // from the withdraw button.
  ASSERT_EQ(view.icon, 3000);
  ASSERT_TRUE(Tap("WithdrawView", "btnWithdraw"));
  EXPECT_TRUE(host->CallsTo("wxTixian").empty());
  EXPECT_TRUE(view.Get("group1").Visible());
  EXPECT_EQ(view.Txt("n29").Text(), "完成提现条件后可提现!");
  Advance(3.0f);
  EXPECT_TRUE(view.Btn("btnWithdraw").Touchable());
}

TEST_F(Withdraw, OtherOptionsAnswerWithTheirHint) {
  LogIn();
  info().TodayLevels(10);
  info().LoginNum(7);
  info().playerLevel(500);
  info().SignNum(60);
  WithdrawView& view = Show();
  ASSERT_TRUE(Tap("WithdrawView", "btn20"));
  ASSERT_TRUE(Tap("WithdrawView", "btnWithdraw"));
  EXPECT_EQ(view.Txt("n29").Text(), "完成提现条件后可提现!");
  // The pop-up keeps btnWithdraw locked, so it has to end before the next option can be tried.
  Advance(3.0f);
  ASSERT_TRUE(Tap("WithdrawView", "btn150"));
  ASSERT_TRUE(Tap("WithdrawView", "btnWithdraw"));
  EXPECT_EQ(view.Txt("n29").Text(), "余额不足，继续游戏，赚取红包！");
  EXPECT_TRUE(host->CallsTo("wxTixian").empty());
}

TEST_F(Withdraw, PressingAgainDuringThePopUpOnlyChangesItsText) {
  LogIn();
  WithdrawView& view = Show();
  ASSERT_TRUE(Tap("WithdrawView", "btnWithdraw"));
  ASSERT_TRUE(view.Tion("t0").IsPlaying());
  Advance(1.0f);
  view.OnClick();  // the button is locked; a second press reaches the screen only this way
  EXPECT_EQ(view.Txt("n29").Text(), "余额不足，继续游戏，赚取红包！");
  EXPECT_FALSE(view.Btn("btnWithdraw").Touchable());
  // 1.9 seconds after the first press but only 0.9 after the second. The pop-up was still running
  // at 1.0, so if the second press had started it afresh, it would not have ended by now.
  Advance(0.9f);  // the first pop-up ends: the button is free again
  EXPECT_FALSE(view.Tion("t0").IsPlaying());
  EXPECT_TRUE(view.Btn("btnWithdraw").Touchable());
}

// Left and opened again before the host answers, the screen must not offer a second
// withdrawal: two answers would deduct twice.
TEST_F(Withdraw, AWithdrawalWaitingForItsAnswerKeepsTheButtonLockedAcrossVisits) {
  info().playerLevel(13);
  info().Golds(12.5f);
  LogIn();
  WithdrawView& view = Show();
  WeChatDone("{\"0.3\":0}");
  ASSERT_TRUE(Tap("WithdrawView", "btn0.3"));
  ASSERT_TRUE(Tap("WithdrawView", "btnWithdraw"));
  ASSERT_TRUE(Tap("WithdrawView", "btnBack"));
  // The lock has to outlive the visit, so it rests on withdrawPending in WeChatContral and not on
  // the screen alone. The answer clears that flag, as the last check shows.
  Show();
  ASSERT_TRUE(Tap("WithdrawView", "btn0.3"));
  EXPECT_FALSE(view.Btn("btnWithdraw").Touchable());
  EXPECT_FALSE(Tap("WithdrawView", "btnWithdraw"));
  EXPECT_EQ(host->CountOf("wxTixian"), 1u);
  EXPECT_EQ(host->CountOf("wxTixianHistory"), 1u) << "the waiting withdrawal keeps the callbacks";

  WeChatDone("1");
  // Deducted once: 12.5 - 0.3 = 12.2. A second request answered as well would leave 11.9.
  EXPECT_FLOAT_EQ(info().Golds(), 12.2f);
  EXPECT_EQ(view.Txt("n29").Text(), "提现成功！");
  Advance(3.0f);
  EXPECT_TRUE(view.Btn("btnWithdraw").Touchable()) << "answered: the button is free again";
  EXPECT_FALSE(WeChatContral::Instance().withdrawPending);
}

TEST_F(Withdraw, LeavingAfterAWonLevelStartsTheNextOne) {
  // The board starts at level 5. With this flag set, leaving moves the account to 6 and the board
  // to the config of level 6.
  info().levelAwaitsNext = true;
  Show();
  ASSERT_TRUE(Tap("WithdrawView", "btnBack"));
  EXPECT_FALSE(Open("WithdrawView"));
  EXPECT_EQ(info().currLevel(), 6);
  EXPECT_EQ(MyGameManager::Instance().levelConfig, info().GetLevelConfig(6));
  EXPECT_TRUE(Open("MainView"));
}

TEST_F(Withdraw, LeavingWithNoLevelWaitingShowsTheMainScreenWithoutAdvancing) {
  Show();
  ASSERT_TRUE(Tap("WithdrawView", "btnBack"));
  EXPECT_EQ(info().currLevel(), 5);
  EXPECT_TRUE(Open("MainView"));
}

TEST_F(Withdraw, LeavingOverTheMainOrInLevelScreenOnlyCloses) {
  // The flag alone would advance the level, as in the test before last; a main or in-level screen
  // underneath must hold that back.
  info().levelAwaitsNext = true;
  for (const char* under : {"MainView", "GameView"}) {
    SCOPED_TRACE(under);
    ui().ShowWind(under);
    const int mainShows = MainStandIn::shows;
    Show();
    ASSERT_TRUE(Tap("WithdrawView", "btnBack"));
    EXPECT_FALSE(Open("WithdrawView"));
    EXPECT_EQ(info().currLevel(), 5);
    EXPECT_EQ(MainStandIn::shows, mainShows);
    // Closed again so that the second round has only GameView underneath.
    Window<UiBase>(under).HideImmediately();
  }
}

}  // namespace

namespace {

TEST_F(Withdraw, AScreenDroppedWhileShowingNoLongerFollowsTheBalance) {
  Show();
  const std::size_t subscribed = info().UpdataGolds.Count();
  UiManager::Depose();  // the app is killed with the screen open
  EXPECT_EQ(info().UpdataGolds.Count(), subscribed - 1);
  // With the view destroyed, a handler left behind would run on a dead object here.
  info().Golds(3.0f);
}

}  // namespace
