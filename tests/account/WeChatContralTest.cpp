/*
 * Drives the account logic through start-up, login, coin pushes and withdrawals, with the test
 * playing the host. A test starts an operation, feeds Complete or Fail texts in the order the
 * requests went out, then checks the reported result, the observable values and the calls made.
 * Balances appear twice, as Golds in yuan and as coins at 10,000 to the yuan, and the two must
 * agree. The managers are process-wide, so each scenario that talks to the host builds its own
 * AccountHarness first to get fresh ones.
 */
#include "game/account/WeChatContral.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "tests/account/AccountHarness.h"

using native::HostPlatform;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// Looks the instance up at each use, because every new harness deposes the old one and a kept
// reference would outlive it.
WeChatContral& Account() {
  return WeChatContral::Instance();
}

// Saves a user without a picture. Loading such a record is enough to count as logged in, which
// lets a test withdraw without playing through a login.
void StoreUser(const std::string& name) {
  WeChatContral::UserData data{name, nullptr};
  store::SaveFile::Default().Objects().SetRecord(WeChatContral::kUserDataKey, data.ToJson());
}

// Records what a Login/Withdraw/PushCoins reported, and how often.
struct Outcome {
  // A list and not a flag, so comparing with one element also catches a callback that runs twice.
  // The callback keeps a pointer to this object, which must still exist when the answer comes.
  std::vector<bool> reports;
  WeChatContral::Result Callback() {
    return [this](bool ok) { reports.push_back(ok); };
  }
};

}  // namespace

TEST(WeChatContral, FirstStartResetsCoinsBeforeLoadingTheUserAndCheckingTheLogin) {
  AccountHarness h;
  StoreUser("老玩家");
  Account().Init();

  // Only the reset has gone out. The saved user is already in the store but is not loaded until
  // the reset is answered.
  EXPECT_EQ(h.Methods(), (std::vector<std::string>{"CleanHbCoin"}));
  EXPECT_EQ(Account().UserName.Value(), "");
  EXPECT_FALSE(Account().mWexinIsLogin.Value());

  h.Complete("");
  EXPECT_EQ(h.Methods(), (std::vector<std::string>{"CleanHbCoin", "IsWXLogin"}));
  EXPECT_EQ(Account().UserName.Value(), "老玩家");
  // The stored record alone sets the login; the check just sent has no answer yet.
  EXPECT_TRUE(Account().mWexinIsLogin.Value());

  // A valid login fetches the user info, which may carry the account's coins.
  h.Complete("1");
  EXPECT_EQ(h.Methods().back(), "GetWexinName_Url");
  // The empty middle part means no avatar URL, yet the third part is still read as the coins.
  h.Complete("新名字##4200");
  EXPECT_EQ(Account().UserName.Value(), "新名字");
  EXPECT_EQ(Account().User_ConverCoin.Value(), 4200);
}

TEST(WeChatContral, AFailedCoinResetRunsNoFurtherStartUp) {
  AccountHarness h;
  LogCapture log;
  Account().Init();
  h.Fail("timeout");
  // Neither the user load nor the login check follows a failed reset, so IsWXLogin must be absent
  // here.
  EXPECT_EQ(h.Methods(), (std::vector<std::string>{"CleanHbCoin"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "服务器数据初始化失败:timeout"));
}

// mInit is the start without the reset: the coins come from the local Golds at once, 1.25 * 10,000
// = 12500, before the host has answered anything.
TEST(WeChatContral, LaterStartsTakeTheBalanceAndHonourAnExpiredLogin) {
  AccountHarness h;
  LogCapture log;
  MyGameInfo::Instance().Golds(1.25f);
  Account().mInit();
  EXPECT_EQ(Account().User_ConverCoin.Value(), 12500);
  EXPECT_EQ(h.Methods(), (std::vector<std::string>{"IsWXLogin"}));
  h.Complete("0");
  EXPECT_TRUE(log.Contains("登陆过期..."));
  // An answer of "0" ends the check; no GetWexinName_Url request follows as it does after "1".
  EXPECT_EQ(h.Methods().size(), 1u);
  EXPECT_FALSE(Account().mWexinIsLogin.Value());
}

// Login has two stages: the user info sets the name and the login, then the history answer decides
// what the callback hears. That is why a failed history reports false although the player is
// logged in, and why nothing is reported while the history is outstanding.
TEST(WeChatContral, LoginEndsInItsCallbackOnEveryPath) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, std::string>> answers;  // complete?, text
    std::optional<bool> reported;
    bool loggedIn;
  };
  const std::vector<Case> cases = {
      {"full user info", {{true, "小明#http://x/a.png#300"}, {true, "{}"}}, true, true},
      {"login refused", {{false, "cancel"}}, false, false},
      {"info without a second part", {{true, "小明"}}, false, false},
      {"history failed", {{true, "小明#http://x/a.png"}, {false, "500"}}, false, true},
      {"still waiting for the history", {{true, "小明#"}}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    AccountHarness h;
    Outcome out;
    Account().Login(out.Callback());
    // The flag is up while the login screen has the foreground; the first answer, good or bad,
    // takes it down, so it is also down while the history is still awaited.
    EXPECT_TRUE(MyGameInfo::isVedioing) << c.name;
    for (const auto& [complete, text] : c.answers) {
      if (complete) {
        h.Complete(text);
      } else {
        h.Fail(text);
      }
    }
    EXPECT_FALSE(MyGameInfo::isVedioing) << c.name;
    if (c.reported) {
      EXPECT_EQ(out.reports, std::vector<bool>{*c.reported}) << c.name;
    } else {
      EXPECT_TRUE(out.reports.empty()) << c.name;
    }
    EXPECT_EQ(Account().mWexinIsLogin.Value(), c.loggedIn) << c.name;
    // The name is taken even from an answer without a second part, although that answer does not
    // log the player in.
    EXPECT_EQ(Account().UserName.Value(), c.answers[0].first ? "小明" : "") << c.name;
  }
}

// The answer is split at '#': part 1 is the name, part 2 the avatar URL, part 3 the coins, and a
// fourth part is ignored.
TEST(WeChatContral, UserInfoPartsCountFromOne) {
  AccountHarness h;
  Account().Login();
  h.Complete("小红#http://x/b.png#77#extra");
  EXPECT_EQ(Account().UserName.Value(), "小红");
  EXPECT_EQ(Account().UserUrl.Value(), "http://x/b.png");
  EXPECT_EQ(Account().User_ConverCoin.Value(), 77);

  // Coins that do not read leave the known balance alone.
  Account().Login();
  // The first login's history request is older than the second login's request, so it must be
  // answered first or the user info below would go to it.
  h.Complete("{}");  // history of the first login
  h.Complete("小红#http://x/b.png#7.5");
  EXPECT_EQ(Account().User_ConverCoin.Value(), 77);
}

// A balance replaces Golds only when it reads as an int the game can hold: 0 to 10,000 yuan.
// One outside that range is refused with a warning.
TEST(WeChatContral, AccountBalanceReplacesGoldsOnlyWhenItReadsAsAnIntInRange) {
  struct Case {
    const char* answer;
    std::optional<int> coins;  // the new balance; none: kept
    bool warns;
  };
  // Spaces around the number are accepted. "99999999999" does not fit an int, so it counts as
  // unreadable and is dropped without a warning, while "100000001" reads well but lies one above
  // the limit and does warn.
  const Case cases[] = {{"5100", 5100, false},
                        {" 5100 ", 5100, false},
                        {"0", 0, false},
                        {"100000000", 100000000, false},
                        {"", std::nullopt, false},
                        {"12.5", std::nullopt, false},
                        {"abc", std::nullopt, false},
                        {"99999999999", std::nullopt, false},
                        {"51a", std::nullopt, false},
                        {"-1", std::nullopt, true},
                        {"-50000", std::nullopt, true},
                        {"-2147483648", std::nullopt, true},
                        {"100000001", std::nullopt, true},
                        {"2147483647", std::nullopt, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    AccountHarness h;
    // 2.0 yuan and 20000 coins are the same balance, so a kept balance shows in both values.
    MyGameInfo::Instance().Golds(2.0f);
    Account().User_ConverCoin.Value(20000);
    Outcome out;
    Account().PushCoins(300, 8, out.Callback());
    EXPECT_EQ(h.host->Calls().back().args, (native::HostArgs{std::int32_t{300}, std::int32_t{8}}));
    platform::LogCapture log;
    h.Complete(c.answer);
    // The push succeeded whatever the text says: an unusable balance is not a failed push. Only
    // the host's failure answer reports false.
    EXPECT_EQ(out.reports, std::vector<bool>{true});
    EXPECT_EQ(log.Contains(platform::LogLevel::Warning, "余额不变"), c.warns);
    EXPECT_EQ(Account().User_ConverCoin.Value(), c.coins.value_or(20000));
    // For "5100" the new balance is 5100 / 10000 = 0.51 yuan.
    EXPECT_FLOAT_EQ(MyGameInfo::Instance().Golds(),
                    c.coins ? static_cast<float>(*c.coins) / 10000.0f : 2.0f);
  }
  // The user-info answer's coins follow the same rule.
  {
    AccountHarness h;
    Account().User_ConverCoin.Value(77);
    Account().Login();
    h.Complete("小红#http://x/b.png#-50000");
    EXPECT_EQ(Account().User_ConverCoin.Value(), 77);
  }
  AccountHarness h;
  Outcome out;
  Account().PushCoins(0, 1, out.Callback());
  h.Fail("net");
  EXPECT_EQ(out.reports, std::vector<bool>{false});
}

TEST(WeChatContral, PaidWithdrawalLowersGoldsAfterReportingSuccess) {
  AccountHarness h;
  StoreUser("小明");
  Account().mInit();
  // "0" turns the login check down, but the user loaded from the store stays logged in, so
  // Withdraw below goes straight to wxTixian.
  h.Complete("0");
  ASSERT_TRUE(Account().mWexinIsLogin.Value());
  MyGameInfo::Instance().Golds(1.0f);

  // Starts at a value no balance here can have, so a callback that never ran cannot pass for one
  // that saw the old Golds.
  float seenByCallback = -1.0f;
  Outcome out;
  Account().Withdraw(3000, [&](bool ok) {
    out.reports.push_back(ok);
    seenByCallback = MyGameInfo::Instance().Golds();
  });
  EXPECT_EQ(h.host->Calls().back().method, "wxTixian");
  h.Complete("1");
  EXPECT_EQ(out.reports, std::vector<bool>{true});
  EXPECT_FLOAT_EQ(seenByCallback, 1.0f);  // the screen still sees the old balance
  EXPECT_FLOAT_EQ(MyGameInfo::Instance().Golds(), 1.0f - 3000 / 10000.0f);
  EXPECT_EQ(Account().User_ConverCoin.Value(), 10000 - 3000);
}

// Only the exact text "1" means paid. "11" begins with it and must still fail, as must an empty
// answer or a message to the player.
TEST(WeChatContral, UnpaidWithdrawalReportsFailureAndKeepsTheBalance) {
  const char* unpaid[] = {"0", "", "提现次数已用完", "11"};
  for (const char* text : unpaid) {
    AccountHarness h;
    StoreUser("小明");
    // Logs the player in without sending a request, so the next answer belongs to the withdrawal.
    Account().LoadLocalUserData();
    MyGameInfo::Instance().Golds(1.0f);
    Account().User_ConverCoin.Value(10000);
    Outcome out;
    Account().Withdraw(3000, out.Callback());
    h.Complete(text);
    EXPECT_EQ(out.reports, std::vector<bool>{false}) << text;
    EXPECT_FLOAT_EQ(MyGameInfo::Instance().Golds(), 1.0f) << text;
    EXPECT_EQ(Account().User_ConverCoin.Value(), 10000) << text;
  }
  AccountHarness h;
  LogCapture log;
  StoreUser("小明");
  Account().LoadLocalUserData();
  Outcome out;
  Account().Withdraw(3000, out.Callback());
  h.Fail("error 401");
  EXPECT_EQ(out.reports, std::vector<bool>{false});
  EXPECT_TRUE(log.Contains("提现回调:出现提示"));
}

// A withdrawal by a logged-out player runs the login first. If that is refused, the withdrawal
// reports the failure once and wxTixian is never sent; if it succeeds, the withdrawal continues by
// itself.
TEST(WeChatContral, WithdrawingLoggedOutLogsInFirst) {
  {
    AccountHarness h;
    Outcome out;
    Account().Withdraw(3000, out.Callback());
    EXPECT_EQ(h.Methods(), (std::vector<std::string>{"wxLogin"}));
    h.Fail("cancel");
    EXPECT_EQ(out.reports, std::vector<bool>{false});
    EXPECT_EQ(h.Methods().size(), 1u);
  }
  {
    AccountHarness h;
    MyGameInfo::Instance().Golds(0.5f);
    Outcome out;
    Account().Withdraw(3000, out.Callback());
    // An empty URL after the '#' is enough for a login. The withdrawal goes out only after the
    // history has been answered too.
    h.Complete("小明#");
    h.Complete("{}");
    EXPECT_EQ(h.Methods(), (std::vector<std::string>{"wxLogin", "wxTixianHistory", "wxTixian"}));
    h.Complete("1");
    EXPECT_EQ(out.reports, std::vector<bool>{true});
    EXPECT_FLOAT_EQ(MyGameInfo::Instance().Golds(), 0.5f - 0.3f);
    // Nothing in this test set the coins directly: they follow from Golds after the payment, (0.5
    // - 0.3) * 10,000 = 2000.
    EXPECT_EQ(Account().User_ConverCoin.Value(), 2000);
  }
}

// Both requests are open at once and the answers carry no sender, so the order of sending alone
// decides which callback gets which text.
TEST(WeChatContral, TwoRequestsAnsweredInOrderReachTheirOwnCallbacks) {
  AccountHarness h;
  StoreUser("小明");
  Account().LoadLocalUserData();
  MyGameInfo::Instance().Golds(1.0f);
  Outcome push;
  Outcome withdraw;
  Account().PushCoins(2000, 5, push.Callback());
  Account().Withdraw(3000, withdraw.Callback());

  h.Complete("12000");  // the push: the account now holds 1.2 yuan
  EXPECT_EQ(push.reports, std::vector<bool>{true});
  EXPECT_TRUE(withdraw.reports.empty());
  EXPECT_FLOAT_EQ(MyGameInfo::Instance().Golds(), 1.2f);

  h.Complete("1");  // the withdrawal, not a balance of one coin
  EXPECT_EQ(push.reports, std::vector<bool>{true});
  EXPECT_EQ(withdraw.reports, std::vector<bool>{true});
  EXPECT_FLOAT_EQ(MyGameInfo::Instance().Golds(), 1.2f - 0.3f);
  // The payment is taken off the balance the push brought, 12000 - 3000, and not off the 10000
  // held at the start.
  EXPECT_EQ(Account().User_ConverCoin.Value(), 9000);
}

// In the editor each request is answered before the call returns, so the results can be checked at
// once and no Complete is needed.
TEST(WeChatContral, EditorFlowRunsWithoutAHost) {
  AccountHarness h(HostPlatform::Editor);
  MyGameInfo::Instance().Golds(1.0f);
  Account().Init();  // reset answered with no text, then the login check answers "0"
  EXPECT_FALSE(Account().mWexinIsLogin.Value());

  Outcome login;
  Account().Login(login.Callback());
  EXPECT_EQ(login.reports, std::vector<bool>{false});  // a name alone is no login
  EXPECT_EQ(Account().UserName.Value(), Wechat::kEditorUserName);
  EXPECT_FALSE(MyGameInfo::isVedioing);

  Outcome push;
  Account().PushCoins(500, 3, push.Callback());  // empty answer: balance kept
  EXPECT_EQ(push.reports, std::vector<bool>{true});
  EXPECT_FLOAT_EQ(MyGameInfo::Instance().Golds(), 1.0f);

  // The login above failed, so a stored user is loaded to make the withdrawal skip the login.
  StoreUser("小明");
  Account().LoadLocalUserData();
  Outcome withdraw;
  Account().Withdraw(3000, withdraw.Callback());
  EXPECT_EQ(withdraw.reports, std::vector<bool>{true});
  EXPECT_FLOAT_EQ(MyGameInfo::Instance().Golds(), 0.7f);
  EXPECT_TRUE(h.host->Calls().empty());
}

// Needs no harness, as the conversion is static. It multiplies by 10,000 and cuts off the
// fraction, and negative amounts are allowed.
TEST(WeChatContral, YuanToCoinsTruncatesAndStaysInRange) {
  EXPECT_EQ(WeChatContral::YuanToCoins(0.3f), static_cast<int>(0.3f * 10000.0f));
  EXPECT_EQ(WeChatContral::YuanToCoins(0.37f), 3700);
  EXPECT_EQ(WeChatContral::YuanToCoins(-0.5f), -5000);
  // 1e9 yuan would be 1e13 coins. Converting a float beyond the int range is undefined in C++, so
  // the result must be clamped before the cast.
  EXPECT_EQ(WeChatContral::YuanToCoins(1e9f), INT_MAX);
  EXPECT_EQ(WeChatContral::YuanToCoins(-1e9f), INT_MIN);
}

TEST(WeChatContral, StoredRecordRoundTripsAndADamagedOneIsIgnored) {
  AccountHarness h;
  std::vector<std::uint8_t> rgba(2 * 2 * 4, 255);
  auto png = net::EncodePng(rgba, 2, 2);
  auto picture = net::DecodePicture(png);
  ASSERT_TRUE(picture);
  WeChatContral::UserData data{"小明", std::make_shared<AvatarSprite>(AvatarSprite{*picture})};
  const auto back = WeChatContral::UserData::FromJson(data.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "小明");
  ASSERT_TRUE(back->UrlSprite);
  EXPECT_EQ(back->UrlSprite->picture.width, 2);
  // Compares the encoded bytes, so saving and loading must not change the picture's data.
  EXPECT_EQ(back->UrlSprite->picture.png, picture->png);

  // A record counts as a whole: a good name does not rescue it when the picture is unreadable or
  // of the wrong type, and a record without a name is refused as well.
  for (const char* damaged :
       {"", "not json", "[]", "{\"UrlSprite\":null}", "{\"name\":\"a\",\"UrlSprite\":\"@@@@\"}",
        "{\"name\":\"a\",\"UrlSprite\":\"AAAA\"}", "{\"name\":\"a\",\"UrlSprite\":5}"})
    EXPECT_FALSE(WeChatContral::UserData::FromJson(damaged)) << damaged;

  LogCapture log;
  store::SaveFile::Default().Objects().SetRecord(WeChatContral::kUserDataKey, "garbage");
  Account().LoadLocalUserData();
  EXPECT_FALSE(Account().mWexinIsLogin.Value());
  // The warning carries the record's key, which tells which entry was ignored.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, WeChatContral::kUserDataKey));
}
