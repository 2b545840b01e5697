/*
 * Checks the bridge between the program and its host: calls go out with arguments, and answers
 * come back as receiver, method and text. The scripted host is used to inspect and answer calls by
 * hand, while a small threaded host shows that a poster moves answers to the main thread. The last
 * test covers the process-wide host, which has to be put back to its default afterwards.
 */
#include "platform/native/HostBridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/base/Log.h"
#include "platform/native/EditorHost.h"
#include "platform/native/ScriptedHost.h"
#include "tests/net/MainQueue.h"

using native::HostArgs;
using native::HostMessage;
using native::HostPlatform;
using native::ScriptedHost;

namespace {

// A backend whose host answers on its own thread, as a phone's does.
class ThreadedHost final : public native::HostBridge {
 public:
  HostPlatform Platform() const override { return HostPlatform::Android; }
  bool Call(std::string_view method, const HostArgs&) override {
    std::string name(method);
    // Joins before returning, so the answer has already been handed to Deliver when Call comes
    // back.
    std::thread([this, name] { Deliver({"Receiver", name + "Done", "ok"}); }).join();
    return true;
  }
};

}  // namespace

TEST(ScriptedHost, RecordsCallsAndAnswersThemInAnyOrder) {
  ScriptedHost host;
  std::vector<HostMessage> got;
  host.SetSink([&](const HostMessage& m) { got.push_back(m); });

  host.Call("showRwAd", {std::string("hb_video")});
  host.Call("hbCoin", {std::int32_t{3000}, std::int32_t{12}});
  host.Call("showSplash", {});
  ASSERT_EQ(host.Calls().size(), 3u);
  EXPECT_EQ(host.Calls()[1].args, (HostArgs{std::int32_t{3000}, std::int32_t{12}}));
  EXPECT_TRUE(host.Calls()[2].args.empty());
  EXPECT_EQ(native::ToText(host.Calls()[1].args), "(3000, 12)");
  EXPECT_EQ(host.CountOf("showRwAd"), 1u);
  // Ids count from 1 in call order, and Answer below uses the same numbers.
  EXPECT_EQ(host.LastCallTo("hbCoin")->id, 2u);
  EXPECT_EQ(host.LastCallTo("quit"), nullptr);

  host.Answer(2, "WeChat_AndroidHelps", "OnCompleteCallback", "1200");
  host.Answer(1, "AndroidHelper", "AdCompleteCallback");
  EXPECT_EQ(got, (std::vector<HostMessage>{{"WeChat_AndroidHelps", "OnCompleteCallback", "1200"},
                                           {"AndroidHelper", "AdCompleteCallback", ""}}));
  // Calls 2 and 1 have been answered, which leaves only call 3.
  const auto pending = host.Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].method, "showSplash");

  host.Refuse("quit");
  EXPECT_FALSE(host.Call("quit", {}));
  EXPECT_TRUE(host.Call("vibrate", {}));
  // A refused call returns false but is still recorded.
  EXPECT_EQ(host.CountOf("quit"), 1u);
  EXPECT_EQ(host.Pending().size(), 2u);  // the refused call waits for nothing
  EXPECT_EQ(host.Platform(), HostPlatform::Android);
}

TEST(HostBridge, AnswersTravelThroughThePosterToTheMainThread) {
  testing_http::MainQueue queue;
  ThreadedHost host;
  host.SetPoster(queue.Poster());
  std::vector<HostMessage> got;
  const auto mainThread = std::this_thread::get_id();
  host.SetSink([&](const HostMessage& m) {
    // This runs inside the sink, so it checks the thread that handles the answer and not the one
    // that sent it.
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    got.push_back(m);
  });

  host.Call("vibrate", {});
  EXPECT_TRUE(got.empty());  // queued, not run on the host's thread
  // Runs queued work on this thread until the answer arrives; asserting here guards the index
  // below.
  ASSERT_TRUE(queue.RunUntil([&] { return !got.empty(); }));
  EXPECT_EQ(got[0], (HostMessage{"Receiver", "vibrateDone", "ok"}));
}

TEST(HostBridge, AnswerWithoutSinkIsLoggedAndEditorIsTheDefault) {
  platform::LogCapture log;
  ScriptedHost host;
  host.Send("Nobody", "Hello", "x");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Nobody.Hello(x)"));

  EXPECT_EQ(native::Host().Platform(), HostPlatform::Editor);
  auto* scripted = new ScriptedHost();
  // InstallHost takes ownership and returns the host it replaces, which is null while the built-in
  // editor host is in use.
  EXPECT_EQ(native::InstallHost(std::unique_ptr<native::HostBridge>(scripted)), nullptr);
  EXPECT_EQ(&native::Host(), scripted);
  native::Host().Call("quit", {});
  EXPECT_EQ(scripted->CountOf("quit"), 1u);
  // The returned owner is a temporary, so the scripted host is destroyed at the end of this
  // statement and the raw pointer must not be used after it.
  EXPECT_NE(native::InstallHost(nullptr), nullptr);
  EXPECT_EQ(native::Host().Platform(), HostPlatform::Editor);
}
