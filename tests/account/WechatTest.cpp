/*
 * Tests the layer that turns each WeChat operation into one host call and keeps its callbacks
 * until the host answers. An answer is only a text with no request id, so it settles the oldest
 * waiting request, and the queue must match the calls the host accepted. Reports such as
 * CountEvent wait for no answer and must stay out of that queue. In the editor the host is not
 * called: simulated texts arrive before the operation returns.
 */
#include "game/account/Wechat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/account/AccountHarness.h"

using native::HostArgs;
using native::HostPlatform;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// Collects the answers of several requests in one list, so a single comparison checks who was
// called, with which text and in what order, as in "push:ok:5100".
struct Seen {
  std::vector<std::string> events;
  IWeChat::Callback Ok(std::string tag) {
    return [this, tag](const std::string& t) { events.push_back(tag + ":ok:" + t); };
  }
  IWeChat::Callback No(std::string tag) {
    return [this, tag](const std::string& t) { events.push_back(tag + ":no:" + t); };
  }
};

}  // namespace

// Runs each operation with empty callbacks, which is allowed: they still take a place in the
// queue.
TEST(Wechat, EachOperationIsOneHostCallWithItsArguments) {
  AccountHarness h;
  Wechat& w = Wechat::Instance();
  struct Case {
    std::function<void()> call;
    const char* method;
    HostArgs args;
  };
  const std::vector<Case> cases = {
      {[&] { w.CleanServerCoinData({}, {}); }, "CleanHbCoin", {}},
      {[&] { w.IsLogin({}, {}); }, "IsWXLogin", {}},
      {[&] { w.Login({}, {}); }, "wxLogin", {}},
      {[&] { w.GetUserData({}, {}); }, "GetWexinName_Url", {}},
      {[&] { w.PushCoins(1500, 12, {}, {}); }, "hbCoin", {std::int32_t{1500}, std::int32_t{12}}},
      {[&] { w.Withdraw(3000, {}, {}); }, "wxTixian", {std::int32_t{3000}}},
      {[&] { w.WithdrawHistory({}, {}); }, "wxTixianHistory", {}},
      {[&] { w.Share({}, {}); }, "weixinShare1", {}},
  };
  for (const Case& c : cases) {
    // Forgets the earlier calls, so the count of one below judges this operation alone.
    h.host->Clear();
    c.call();
    ASSERT_EQ(h.host->Calls().size(), 1u) << c.method;
    EXPECT_EQ(h.host->Calls()[0].method, c.method);
    EXPECT_EQ(h.host->Calls()[0].args, c.args) << c.method;
  }
  // Clearing the host's record does not touch the queue. Nothing was answered, so all the requests
  // still wait.
  EXPECT_EQ(WeChat_AndroidHelps::Instance->PendingCount(), cases.size());
}

TEST(Wechat, ReportsSendRawTextsLogLabelsAndWaitForNothing) {
  AccountHarness h;
  LogCapture log;
  Wechat& w = Wechat::Instance();
  w.CountLogic();
  w.CountEvent("packrain", "expand2", "35");
  w.CountEvent("luckturn", "expand1", "4", "expand2", "120");
  // An unknown event or key is sent all the same. The nine arguments are the event id and four key
  // and value pairs; in the log the unknown ones just have an empty label.
  w.CountEvent("nosuch", "expand1", "1", "expandX", "2", "expand6", "3", "expand5", "9");
  w.CountLevel(7, "win", "12.5");

  ASSERT_EQ(h.host->Calls().size(), 5u);
  EXPECT_EQ(h.host->Calls()[0].method, "TiXian_Login");
  EXPECT_EQ(native::ToText(h.host->Calls()[1].args), "(packrain, expand2, 35)");
  EXPECT_EQ(native::ToText(h.host->Calls()[2].args), "(luckturn, expand1, 4, expand2, 120)");
  EXPECT_EQ(h.host->Calls()[3].args.size(), 9u);
  EXPECT_EQ(h.host->Calls()[4].method, "TiXian_LevelInfo");
  // The level goes out as the text "7", unlike the coin operations, which send 32-bit integers.
  EXPECT_EQ(h.host->Calls()[4].args,
            (HostArgs{std::string("7"), std::string("win"), std::string("12.5")}));
  // The host got the raw ids; only the log replaces them with readable labels.
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "上传数据:eventid:幸运转盘产出\n用户等级:4\n产出数量:120"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "上传数据:eventid:\n用户等级:1\n:2\n最高车辆等级:3\n任务id:9"));
  EXPECT_EQ(WeChat_AndroidHelps::Instance->PendingCount(), 0u);
  EXPECT_EQ(w.GetInfo("expand3"), "汽车最高等级");
  EXPECT_EQ(w.GetInfo("expand7"), "");
  EXPECT_EQ(w.GetKeyName("other"), "其他");
}

TEST(Wechat, EachAnswerGoesToTheOldestWaitingRequest) {
  AccountHarness h;
  LogCapture log;
  Seen seen;
  Wechat& w = Wechat::Instance();
  w.PushCoins(100, 3, seen.Ok("push"), seen.No("push"));
  w.Withdraw(3000, seen.Ok("withdraw"), seen.No("withdraw"));
  w.WithdrawHistory(seen.Ok("history"), seen.No("history"));

  h.Complete("5100");
  h.Fail("401");
  h.Complete("{}");
  // The three requests are settled by now, so this text is logged as dropped and reaches no
  // callback.
  h.Complete("1");  // nothing waits for it any more
  EXPECT_EQ(seen.events,
            (std::vector<std::string>{"push:ok:5100", "withdraw:no:401", "history:ok:{}"}));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "已丢弃:1"));
  EXPECT_TRUE(log.Contains("安卓回调:5100"));
}

// A call the host turns down will never be answered, so it fails at once with an empty text and
// leaves the queue. If it stayed, the "800" meant for the push would go to the withdrawal.
TEST(Wechat, ARefusedCallFailsAtOnceAndKeepsTheLineStraight) {
  AccountHarness h;
  h.host->Refuse("wxTixian");
  Seen seen;
  Wechat& w = Wechat::Instance();
  w.Withdraw(3000, seen.Ok("withdraw"), seen.No("withdraw"));
  EXPECT_EQ(seen.events, (std::vector<std::string>{"withdraw:no:"}));
  w.PushCoins(0, 1, seen.Ok("push"), seen.No("push"));
  h.Complete("800");
  EXPECT_EQ(seen.events, (std::vector<std::string>{"withdraw:no:", "push:ok:800"}));
}

TEST(Wechat, EitherAnswerHandsTheForegroundBack) {
  AccountHarness h;
  // Set by hand, so it can only be the answer that lowers it again.
  MyGameInfo::isVedioing = true;
  Wechat::Instance().Login({}, {});
  h.Fail("cancel");
  EXPECT_FALSE(MyGameInfo::isVedioing);
  MyGameInfo::isVedioing = true;
  h.Complete("late");  // even one nobody waits for
  EXPECT_FALSE(MyGameInfo::isVedioing);
  // A login the host refuses gets no answer: its failure hands the foreground back.
  h.host->Refuse("wxLogin");
  MyGameInfo::isVedioing = true;
  Wechat::Instance().Login({}, {});
  EXPECT_FALSE(MyGameInfo::isVedioing);
}

TEST(Wechat, WithoutTheReceiverARequestFailsAtOnceAndAsksNothing) {
  AccountHarness h;
  LogCapture log;
  engine::Destroy(WeChat_AndroidHelps::Instance->gameObject());
  // Carries out the destruction now, without waiting for a frame, so the check below can expect a
  // null Instance.
  h.scene.FlushDestroyed();
  ASSERT_EQ(WeChat_AndroidHelps::Instance, nullptr);
  Seen seen;
  Wechat::Instance().Withdraw(3000, seen.Ok("w"), seen.No("w"));
  EXPECT_EQ(seen.events, (std::vector<std::string>{"w:no:"}));
  // Without the receiver an answer would have nowhere to go, so the host must not be asked at all,
  // least of all for a payment.
  EXPECT_TRUE(h.host->Calls().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "wxTixian"));
}

// The answers come in the order of the calls, each inside its own call. The texts steer the
// caller: "0" for no valid login, a bare name for the login, an empty balance for the push and "1"
// for a paid withdrawal.
TEST(Wechat, EditorAnswersAtOnceWithSimulatedTexts) {
  AccountHarness h(HostPlatform::Editor);
  LogCapture log;
  Seen seen;
  Wechat& w = Wechat::Instance();
  w.IsLogin(seen.Ok("isLogin"), seen.No("isLogin"));
  w.Login(seen.Ok("login"), seen.No("login"));
  w.GetUserData(seen.Ok("info"), seen.No("info"));
  w.PushCoins(100, 2, seen.Ok("push"), seen.No("push"));
  w.Withdraw(3000, seen.Ok("withdraw"), seen.No("withdraw"));
  w.WithdrawHistory(seen.Ok("history"), seen.No("history"));
  w.Share(seen.Ok("share"), seen.No("share"));
  w.CleanServerCoinData(seen.Ok("clean"), seen.No("clean"));
  const std::string name = Wechat::kEditorUserName;
  EXPECT_EQ(seen.events,
            (std::vector<std::string>{
                "isLogin:ok:0", "login:ok:" + name, "info:ok:" + name, "push:ok:", "withdraw:ok:1",
                "history:ok:{ \"0.3\":1,\"0.5\":2,\"1.0\":2}", "share:ok:分享成功", "clean:ok:"}));
  EXPECT_TRUE(log.Contains(">>>>模拟:获取用户信息"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "提交申请"));

  // Reports get no answer in the editor either.
  seen.events.clear();
  w.CountEvent("packrain", "expand2", "35");
  w.CountLevel(3, "win", "9");
  w.CountLogic();
  EXPECT_TRUE(seen.events.empty());
  EXPECT_TRUE(h.host->Calls().empty());
  EXPECT_EQ(WeChat_AndroidHelps::Instance->PendingCount(), 0u);
}

// The simulated answer runs the callback inside the call, so an exception would pass straight to
// the caller. It is caught and logged instead, and the request does not stay in the queue, where
// it would take a later answer.
TEST(Wechat, EditorSwallowsAnErrorRaisedByTheCallback) {
  AccountHarness h(HostPlatform::Editor);
  LogCapture log;
  EXPECT_NO_THROW(Wechat::Instance().Share(
      [](const std::string&) { throw std::runtime_error("screen gone"); }, {}));
  EXPECT_TRUE(log.Contains("screen gone"));
  EXPECT_EQ(WeChat_AndroidHelps::Instance->PendingCount(), 0u);
}
