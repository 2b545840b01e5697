/*
 * Checks that setting an avatar URL downloads the picture, publishes it as a sprite and stores it
 * with the player's name, while a bad URL or picture changes nothing. A local HTTP server serves
 * generated PNGs and counts requests; login answers or direct writes to UserUrl start the
 * downloads. Results land in the message phase, so the tests pump until the sprite or a log line
 * appears. Which picture arrived is read from its width.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/account/AccountHarness.h"
#include "tests/net/LocalHttpServer.h"

using namespace std::chrono_literals;
using platform::LogCapture;
using platform::LogLevel;
using testing_http::LocalHttpServer;
using testing_http::Route;

namespace {

// The shade fills all four bytes of a pixel, alpha included; a side of 4 gives 4 * 4 * 4 = 64
// bytes.
std::string Png(int side, std::uint8_t shade) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), shade);
  const auto png = net::EncodePng(rgba, side, side);
  return {png.begin(), png.end()};
}

class Avatar : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Set("/a.png", Route{200, Png(4, 10), "", 0ms});
    server.Set("/b.png", Route{200, Png(6, 20), "", 0ms});
    // Answers 200 with HTML, so it is the content and not the status that makes this one fail.
    server.Set("/junk", Route{200, "<html></html>", "", 0ms});
    // mInit sends a login check. It has to be answered here, since an answer goes to the oldest
    // request and the check would otherwise swallow the first login's text.
    WeChatContral::Instance().mInit();
    h.Complete("0");  // the login check
  }

  std::optional<std::string> Stored() {
    return store::SaveFile::Default().Objects().GetRecord(WeChatContral::kUserDataKey);
  }

  // Logs in with a user-info answer carrying this avatar URL.
  void LoginWithAvatar(const std::string& url) {
    // Login asks for the user info and then for the withdrawal history; the second answer settles
    // the history, so no request is left over for the next login.
    WeChatContral::Instance().Login();
    h.Complete("小明#" + url);
    h.Complete("{}");
  }

  // The sprite may still be null while the download runs. Gives false once the harness's limit of
  // 15 seconds has passed.
  bool WaitForAvatar(int side) {
    return h.PumpUntil([&] {
      const auto& sprite = WeChatContral::Instance().UserUrl_sprite.Value();
      return sprite && sprite->picture.width == side;
    });
  }

  AccountHarness h;
  LocalHttpServer server;
};

}  // namespace

TEST_F(Avatar, TheSameUrlSetTwiceDownloadsOnceAndIsStoredWithTheName) {
  LogCapture log;
  LoginWithAvatar(server.Url("/a.png"));
  ASSERT_TRUE(WaitForAvatar(4));
  EXPECT_TRUE(log.Contains("加载头像成功"));
  const auto& sprite = *WeChatContral::Instance().UserUrl_sprite.Value();
  EXPECT_EQ(sprite.pivotX, 0.0f);
  EXPECT_EQ(sprite.pivotY, 0.0f);

  LoginWithAvatar(server.Url("/a.png"));
  // Leaves time for a second request to reach the server, so that the count of 1 means something.
  h.PumpFor(200ms);
  EXPECT_EQ(server.Hits("/a.png"), 1);

  const auto stored = Stored();
  ASSERT_TRUE(stored);
  const auto record = WeChatContral::UserData::FromJson(*stored);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->name, "小明");
  ASSERT_TRUE(record->UrlSprite);
  EXPECT_EQ(record->UrlSprite->picture, sprite.picture);

  // The next start counts the player as logged in, with the picture.
  WeChatContral::Depose();
  // The new instance starts without a sprite, and nothing is pumped before the checks, so the
  // width of 4 comes from the saved record.
  WeChatContral::Instance().LoadLocalUserData();
  EXPECT_TRUE(WeChatContral::Instance().mWexinIsLogin.Value());
  EXPECT_EQ(WeChatContral::Instance().UserName.Value(), "小明");
  ASSERT_TRUE(WeChatContral::Instance().UserUrl_sprite.Value());
  EXPECT_EQ(WeChatContral::Instance().UserUrl_sprite.Value()->picture.width, 4);
}

TEST_F(Avatar, BadUrlsAndBadPicturesKeepThePreviousAvatarAndStoreNothing) {
  LoginWithAvatar(server.Url("/a.png"));
  ASSERT_TRUE(WaitForAvatar(4));
  const auto before = WeChatContral::Instance().UserUrl_sprite.Value();
  const auto storedBefore = Stored();

  const std::vector<std::string> bad = {"file:///etc/passwd", "ftp://127.0.0.1/a.png",
                                        server.Url("/missing.png"), server.Url("/junk")};
  for (const std::string& url : bad) {
    LogCapture log;
    WeChatContral::Instance().UserName.Value("改名");  // would be stored by a save
    WeChatContral::Instance().UserUrl.Value(url);
    // The wait ends at the warning; the 50 ms after it would let a late sprite or save show up.
    h.PumpUntil([&] { return log.Contains(LogLevel::Warning, "头像"); }, 5s);
    h.PumpFor(50ms);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "头像")) << url;
    EXPECT_FALSE(log.Contains("加载头像成功")) << url;
    EXPECT_EQ(WeChatContral::Instance().UserUrl_sprite.Value(), before) << url;
    EXPECT_EQ(Stored(), storedBefore) << url;
  }
  EXPECT_EQ(server.Hits("/missing.png"), 1);
}

TEST_F(Avatar, OnlyTheLatestUrlDecidesThePicture) {
  // The delay makes the first request finish after the second, which is the order that could
  // overwrite the newer picture.
  server.Set("/slow.png", Route{200, Png(8, 30), "", 300ms});
  WeChatContral::Instance().UserUrl.Value(server.Url("/slow.png"));
  WeChatContral::Instance().UserUrl.Value(server.Url("/b.png"));
  ASSERT_TRUE(WaitForAvatar(6));
  h.PumpFor(500ms);  // the slow one lands meanwhile and is ignored
  // Proves the slow request really went out, so its picture was dropped and not merely never asked
  // for.
  EXPECT_EQ(server.Hits("/slow.png"), 1);
  EXPECT_EQ(WeChatContral::Instance().UserUrl_sprite.Value()->picture.width, 6);
}
