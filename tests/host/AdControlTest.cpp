/*
 * Drives the ad manager through a scripted host and checks both directions: what a request sends
 * out, and what each named answer does when it comes back. The harness routes an answer by
 * receiver name to a helper object in its scene, which leads to the callbacks kept by the manager.
 * Those callbacks are one-shot, while the busy flag and the close event are shared by both kinds
 * of ad. The managers, the save and the host are process-wide, so each test builds its own harness
 * before touching them.
 */
#include "game/host/AdControl.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "game/host/AdIds.h"
#include "game/host/AndroidControl.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Messages.h"
#include "tests/host/HostHarness.h"

using native::HostArgs;
using native::HostPlatform;
using platform::LogCapture;

namespace {

// Lets an argument list with commas stand inside an EXPECT macro: the parentheses of the call keep
// the preprocessor from splitting it.
HostArgs Args(std::initializer_list<native::HostArg> args) {
  return HostArgs(args);
}

}  // namespace

// Walks one request through its whole life: skip and ready answers leave the reward pending,
// completion uses it up, and close has a callback of its own that still runs after completion.
TEST(AdControl, RewardRunsOnlyOnTheCompletionAnswerAndOnlyOnce) {
  HostHarness h;
  LogCapture log;
  int rewards = 0;
  int closes = 0;
  AdControl::Instance().ShowRwAd(
      AdIds::kHbVideo, [&] { ++rewards; }, [&] { ++closes; });

  ASSERT_EQ(h.host->Calls().size(), 1u);
  EXPECT_EQ(h.host->Calls()[0].method, "showRwAd");
  EXPECT_EQ(h.host->Calls()[0].args, Args({"hb_video"}));
  EXPECT_EQ(rewards, 0);  // asking is not watching

  h.Ad("AdSkipCallback");
  h.Ad("AdReadyCallback");
  EXPECT_EQ(rewards, 0);

  h.Ad("AdCompleteCallback");
  EXPECT_EQ(rewards, 1);
  h.Ad("AdCloseCallback");
  EXPECT_EQ(closes, 1);

  // The host repeats itself: nothing is granted twice, and it is logged.
  log.Clear();
  // The log was cleared just before, so the warning found below can only come from these repeats.
  h.Ad("AdCompleteCallback");
  h.Ad("AdCloseCallback");
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "AdCompleteCallback"));

  // A new request gets its own answer.
  int second = 0;
  // The close callback is left out here, so a request needs no more than a reward. The first
  // counter staying at 1 shows that the new request does not revive the old callback.
  AdControl::Instance().ShowRwAd(AdIds::kJumpVideo, [&] { ++second; });
  h.Ad("AdCompleteCallback");
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(second, 1);
}

TEST(AdControl, ClosingOrFailingAVideoGrantsNothing) {
  HostHarness h;
  int rewards = 0;
  int fails = 0;
  // The close callback is an empty function. The later close answer must pass over it, because
  // calling an empty std::function throws.
  AdControl::Instance().ShowRwAd(
      AdIds::kFhVideo, [&] { ++rewards; }, {}, [&] { ++fails; });
  h.Ad("AdErrorCallback");
  // The second error finds the failure callback already used, so the count stays at 1.
  h.Ad("AdErrorCallback");
  h.Ad("AdCloseCallback");
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(fails, 1);
}

TEST(AdControl, InterstitialAndExtraParameterAnswersRunOnce) {
  HostHarness h;
  int shown = 0;
  AdControl::Instance().ShowIntAd(AdIds::kLevelWin, [&] { ++shown; });
  h.Ad("AdIntCompleteCallback");
  h.Ad("AdIntCompleteCallback");
  EXPECT_EQ(shown, 1);

  // The level session asks for the second id from inside the first answer.
  std::vector<std::string> answers;
  // The pending callback has to be taken out of its slot before it runs. If the slot were cleared
  // afterwards, the request made inside the callback would be wiped out and "5#4" would reach
  // nobody.
  AdControl::Instance().GetAdIntExtraParams(AdIds::kLevelWin, [&](const std::string& info) {
    answers.push_back("win:" + info);
    AdControl::Instance().GetAdIntExtraParams(
        AdIds::kLevelFail, [&](const std::string& i) { answers.push_back("fail:" + i); });
  });
  h.Ad("IntAdExtraParamsCallback", "3#2");
  h.Ad("IntAdExtraParamsCallback", "5#4");
  h.Ad("IntAdExtraParamsCallback", "9#9");  // nobody asked
  EXPECT_EQ(answers, (std::vector<std::string>{"win:3#2", "fail:5#4"}));
  EXPECT_EQ(h.host->CallsTo("GetExtraParams").size(), 2u);
  EXPECT_EQ(h.host->Calls().back().args, Args({"level_fail"}));
}

// A request raises the flag. In these rows a completion answer lowers it for a video and a close
// answer lowers it for an interstitial; the other answers leave it raised.
TEST(AdControl, IsVedioingFollowsRequestsAndAnswers) {
  struct Case {
    const char* name;
    bool rewarded;  // else interstitial
    std::vector<const char*> answers;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"video watched", true, {"AdCompleteCallback"}, false},
      {"video watched and closed", true, {"AdCompleteCallback", "AdCloseCallback"}, false},
      {"video closed unwatched", true, {"AdCloseCallback"}, true},
      {"video failed", true, {"AdErrorCallback"}, true},
      {"video skipped", true, {"AdSkipCallback"}, true},
      {"no video to show", true, {"AdNoAdCallback"}, true},
      {"interstitial closed", false, {"AdIntCloseCallback"}, false},
      {"interstitial shown", false, {"AdIntCompleteCallback"}, true},
      {"interstitial failed", false, {"AdErrorCallback"}, true},
      {"interstitial waiting", false, {}, true},
  };
  for (const Case& c : cases) {
    HostHarness h;
    // The row with no video to show opens a notice window, so a do-nothing opener takes the call.
    // It is set in each round because the harness destructor removes it.
    AndroidControl::SetWindowOpener([](const std::string&) {});
    EXPECT_FALSE(MyGameInfo::isVedioing);
    if (c.rewarded) {
      AdControl::Instance().ShowRwAd(AdIds::kHbVideo, [] {});
    } else {
      AdControl::Instance().ShowIntAd(AdIds::kGameAwaken);
    }
    EXPECT_TRUE(MyGameInfo::isVedioing) << c.name;
    for (const char* answer : c.answers)
      h.Ad(answer);
    EXPECT_EQ(MyGameInfo::isVedioing, c.expected) << c.name;
  }
}

TEST(AdControl, BothKindsOfCloseNotifyOnAdCloseSubscribers) {
  HostHarness h;
  struct Screen {
    int closes = 0;
    void Refresh() { ++closes; }
  } screen;
  // The event is separate from the per-request close callback: neither request below passes one,
  // yet both closes are counted.
  AndroidControl::Instance().OnAdClose.Add(&screen, &Screen::Refresh);
  AdControl::Instance().ShowRwAd(AdIds::kHbyVideo, [] {});
  h.Ad("AdCloseCallback");
  AdControl::Instance().ShowIntAd(AdIds::kReturnHome);
  h.Ad("AdIntCloseCallback");
  EXPECT_EQ(screen.closes, 2);
  // Removal needs the same object and method pair that was added, and has to happen before the
  // local object goes out of scope.
  AndroidControl::Instance().OnAdClose.Remove(&screen, &Screen::Refresh);
  h.Ad("AdIntCloseCallback");
  EXPECT_EQ(screen.closes, 2);
}

TEST(AdControl, NoAdAnswerOpensTheNoticeWindow) {
  HostHarness h;
  std::vector<std::string> opened;
  // Records the window name in place of opening anything, so the test needs no UI.
  AndroidControl::SetWindowOpener([&](const std::string& name) { opened.push_back(name); });
  AdControl::Instance().ShowRwAd(AdIds::kSkinVideo, [] {});
  h.Ad("AdNoAdCallback");
  EXPECT_EQ(opened, (std::vector<std::string>{"NoADView"}));
}

TEST(AdControl, UnknownAnswersAreLoggedAndIgnored) {
  HostHarness h;
  LogCapture log;
  int rewards = 0;
  AdControl::Instance().ShowRwAd(AdIds::kHbVideo, [&] { ++rewards; });
  h.Ad("AdCompletedCallback");  // misspelt by the host
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "AdCompletedCallback"));
  // The misspelt answer does not settle the request, so the flag stays raised.
  EXPECT_TRUE(MyGameInfo::isVedioing);
}

// For the ad calls an empty id drops the whole argument list, even the two numbers of the message
// ad. Events differ: an empty name or value is still sent, so ("skip", "") arrives as two
// arguments. The table also fixes the host's method names, which often differ from the C++ ones,
// such as CallShake and "vibrate".
TEST(AdControl, ArgumentListsFollowTheIdRules) {
  HostHarness h;
  AdControl& ad = AdControl::Instance();
  struct Case {
    std::function<void()> call;
    const char* method;
    HostArgs args;
  };
  const std::vector<Case> cases = {
      {[&] { ad.ShowRwAd("", [] {}); }, "showRwAd", {}},
      {[&] { ad.ShowRwAd("hb_video", [] {}); }, "showRwAd", Args({"hb_video"})},
      {[&] { ad.ShowIntAd(""); }, "showIntAd", {}},
      {[&] { ad.ShowIntAd("daily"); }, "showIntAd", Args({"daily"})},
      {[&] { ad.GetAdIntExtraParams("", [](const std::string&) {}); }, "GetExtraParams", {}},
      {[&] { ad.GetAdIntExtraParams("level_win", [](const std::string&) {}); }, "GetExtraParams",
       Args({"level_win"})},
      {[&] { ad.ShowMessageAd("", 3, 4); }, "showMessageAd", {}},
      {[&] { ad.ShowMessageAd("msg", 0, 0); }, "showMessageAd", Args({"msg", 0, 0})},
      {[&] { ad.SendEvent(""); }, "umengOnEvent", Args({""})},
      {[&] { ad.SendEvent("ShowGuideStep"); }, "umengOnEvent", Args({"ShowGuideStep"})},
      {[&] { ad.SendEvent("Levelstart", "7"); }, "umengOnEvent", Args({"Levelstart", "7"})},
      {[&] { ad.SendEvent("skip", ""); }, "umengOnEvent", Args({"skip", ""})},
      {[&] { ad.UMStatistics("x"); }, "UMOnEvent", Args({"x"})},
      {[&] { ad.UMStatistics("x", "2"); }, "UMOnEvent", Args({"x", "2"})},
      {[&] { ad.SetMessageAdWithDP(320, 50); }, "setMessageAdSizeDP", Args({320, 50})},
      {[&] { ad.ShowSplash(); }, "showSplash", {}},
      {[&] { ad.ShowBanner(); }, "showBanner", {}},
      {[&] { ad.HideBanner(); }, "hideBanner", {}},
      {[&] { ad.HideMessageAd(); }, "hideMessageAd", {}},
      {[&] { ad.CallShake(); }, "vibrate", {}},
      {[&] { ad.Quit(); }, "quit", {}},
  };
  for (const Case& c : cases) {
    // All rows share one host, so its record is emptied first and the single call found below
    // belongs to this row.
    h.host->Clear();
    c.call();
    ASSERT_EQ(h.host->Calls().size(), 1u) << c.method;
    EXPECT_EQ(h.host->Calls()[0].method, c.method);
    EXPECT_EQ(h.host->Calls()[0].args, c.args)
        << c.method << " " << native::ToText(h.host->Calls()[0].args);
  }
}

// The blocks keep the two harness lifetimes apart. Each one resets the process-wide managers and
// host when it is built and again when it is destroyed.
TEST(AdControl, EditorGrantsAtOnceAndIosSendsNothing) {
  {
    HostHarness h(HostPlatform::Editor);
    int rewards = 0;
    int shown = 0;
    AdControl::Instance().ShowRwAd(AdIds::kHbVideo, [&] { ++rewards; });
    EXPECT_EQ(rewards, 1);  // before ShowRwAd returned
    EXPECT_FALSE(MyGameInfo::isVedioing);
    AdControl::Instance().ShowIntAd(AdIds::kExitGame, [&] { ++shown; });
    EXPECT_EQ(shown, 1);
    AdControl::Instance().ShowBanner();
    AdControl::Instance().CallShake();
    EXPECT_TRUE(h.host->Calls().empty());
  }
  {
    HostHarness h(HostPlatform::IOS);
    int rewards = 0;
    AdControl::Instance().ShowRwAd(AdIds::kHbVideo, [&] { ++rewards; });
    AdControl::Instance().ShowIntAd(AdIds::kExitGame);
    AdControl::Instance().SendEvent("drawp");
    // Unlike the editor, this platform does not run the reward by itself.
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(h.host->Calls().empty());
  }
}

// Three presses give four events: two for the first, one for the second, and one for the third,
// whose shared click id has already been used today. The harness starts with an empty save, which
// is what makes the first press count as the first.
TEST(AdControl, ClickEventsSendTheSecondIdOnTheFirstPressOfTheDay) {
  HostHarness h;
  AdControl::Instance().SendClickEvent(AdIds::kRedRainButton);
  AdControl::Instance().SendClickEvent(AdIds::kRedRainButton);
  AdControl::Instance().SendClickEvent(AdIds::kShopRandomUnlock);  // shares click id 1
  std::vector<std::string> sent;
  for (const auto& c : h.host->CallsTo("umengOnEvent"))
    sent.push_back(native::ToText(c.args));
  EXPECT_EQ(sent,
            (std::vector<std::string>{"(RBY_Click)", "(RBY_Click2)", "(RBY_Click)", "(random_U)"}));
}

TEST(AndroidHelper, AnswersFromAnotherThreadArriveInTheMainLoopsMessagePhase) {
  HostHarness h;
  // The message queue is process-wide, so it is emptied before and after to keep this test apart
  // from others.
  engine::Messages::Reset();
  AndroidHelper::Register();
  EXPECT_NE(engine::ComponentRegistry::Create("AndroidHelper"), nullptr);
  // Replaces the direct sink of the harness with one that only queues, which is how an answer may
  // come from a foreign thread.
  h.host->SetSink(
      [](const native::HostMessage& m) { engine::Messages::Send(m.receiver, m.method, m.text); });
  int rewards = 0;
  AdControl::Instance().ShowRwAd(AdIds::kHbVideo, [&] { ++rewards; });
  // Joining first means the answer has been sent by the time the counter is read, so a zero below
  // shows queuing and not a slow thread.
  std::thread([&] { h.Ad("AdCompleteCallback"); }).join();
  EXPECT_EQ(rewards, 0);  // queued until the message phase
  engine::Messages::Deliver(&h.scene);
  EXPECT_EQ(rewards, 1);
  engine::Messages::Reset();
}
