/*
 * Keeps the WeChat profile, login flag and coin balance in values that other code can read, and
 * sends account requests to Wechat, whose answers arrive through callbacks. Init clears the
 * server's coins; when that succeeds, mInit watches UserUrl, seeds the balance, restores the saved
 * profile and asks the host about the login. User text from the host sets UserUrl, whose watcher
 * downloads the avatar, publishes it and saves the profile. Golds in yuan and User_ConverCoin in
 * coins hold the same money in two units, so PushCoins and Deduct change both.
 */
#include "game/account/WeChatContral.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "game/account/Wechat.h"
#include "game/state/MyGameInfo.h"
#include "platform/base/Base64.h"
#include "platform/base/Log.h"
#include "platform/base/Numbers.h"
#include "platform/base/ProcessStatics.h"
#include "platform/base/Text.h"
#include "platform/engine/Messages.h"
#include "platform/store/SaveFile.h"

using platform::Log;

// The PNG bytes go in as Base64 because JSON strings hold text, and null marks a profile without
// an avatar. The name must be valid UTF-8, or dump() throws.
std::string WeChatContral::UserData::ToJson() const {
  nlohmann::json j;
  j["name"] = name;
  if (UrlSprite) {
    j["UrlSprite"] = platform::ToBase64(UrlSprite->picture.png);
  } else {
    j["UrlSprite"] = nullptr;
  }
  return j.dump();
}

// Accepts a record whole or not at all: a missing name, a sprite of the wrong type, bad Base64 or
// an undecodable picture gives nullopt. An absent or null UrlSprite is valid and leaves the avatar
// empty.
std::optional<WeChatContral::UserData> WeChatContral::UserData::FromJson(const std::string& text) {
  // The false argument turns off exceptions, so malformed text comes back as a discarded value.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  const auto name = j.find("name");
  if (name == j.end() || !name->is_string()) return std::nullopt;
  UserData data;
  data.name = name->get<std::string>();
  const auto sprite = j.find("UrlSprite");
  if (sprite != j.end() && sprite->is_string()) {
    const auto png = platform::FromBase64(sprite->get<std::string>());
    if (!png) return std::nullopt;
    // What was stored was ours, but a save can be damaged: decode before trusting it.
    auto picture = net::DecodePicture(*png);
    if (!picture) return std::nullopt;
    data.UrlSprite = std::make_shared<AvatarSprite>(AvatarSprite{std::move(*picture)});
  } else if (sprite != j.end() && !sprite->is_null()) {
    return std::nullopt;
  }
  return data;
}

namespace {
// A function-local static is built on first use, so it does not depend on the initialization order
// of other globals.
std::unique_ptr<WeChatContral>& Current() {
  static std::unique_ptr<WeChatContral> current;
  return current;
}
const platform::ResetOnStop forgetController([] { WeChatContral::Depose(); },
                                             platform::ProcessStatics::Stage::Managers);
}  // namespace

// Creates the controller on the first call and again after Depose, so a reference taken before
// Depose must not be kept.
WeChatContral& WeChatContral::Instance() {
  auto& current = Current();
  if (!current) current.reset(new WeChatContral());
  return *current;
}

void WeChatContral::Depose() {
  Current().reset();
}

WeChatContral::~WeChatContral() = default;

// The inverse of the division by kCoinsPerYuan in PushCoins and Deduct.
int WeChatContral::YuanToCoins(float yuan) {
  return platform::TruncateToInt(yuan * static_cast<float>(kCoinsPerYuan));
}

// The rest of the setup hangs on the server's answer: if the clearing fails, mInit is not called,
// so there is no URL watcher and no restored profile.
void WeChatContral::Init() {
  Log::Error("清空红包币");
  Wechat::Instance().CleanServerCoinData(
      [this](const std::string&) {
        Log::Error("清空红包币完成");
        mInit();
      },
      [](const std::string& text) { Log::Error("服务器数据初始化失败:" + text); });
}

void WeChatContral::mInit() {
  Log::Info("WeChatContral初始化");
  // mInit can run more than once. Without dropping the old subscription, one URL change would
  // start a download for each earlier run.
  if (urlWatch_) UserUrl.Unsubscribe(*urlWatch_);
  // Subscribed before the host is asked for user data, so that the URL in its answer is noticed.
  // Restoring the local profile does not set UserUrl and so starts no download.
  urlWatch_ = UserUrl.Subscribe([this](const std::string& url) {
    Log::Info("头像地址发生改动");
    if (url.empty()) return;
    Log::Info("加载头像");
    FetchAvatar(url);
  });
  // A starting balance from the local record; a valid coin count in the host's user data replaces
  // it later.
  User_ConverCoin.Value(YuanToCoins(MyGameInfo::Instance().Golds()));
  LoadLocalUserData();
  Wechat::Instance().IsLogin(
      [this](const std::string& text) {
        if (text != "1") {
          Log::Info("登陆过期...");
          return;
        }
        Wechat::Instance().GetUserData([this](const std::string& info) { ParseUserInfo(info); },
                                       {});
      },
      {});
}

net::HttpClient& WeChatContral::Http() {
  // Built on the first download and reused. Work the client hands over is posted to the engine's
  // message queue.
  if (!http_) {
    http_ = std::make_unique<net::HttpClient>(
        [](std::function<void()> work) { engine::Messages::Post(std::move(work)); }, httpOptions_);
  }
  return *http_;
}

void WeChatContral::FetchAvatar(const std::string& url) {
  // Numbers the requests so that late answers can be told apart: if A is request 1 and B is
  // request 2, A's answer finds 1 != 2 and is dropped. Counting before the URL check means an
  // invalid new URL also cancels the download before it.
  const unsigned request = ++avatarRequest_;
  if (!net::IsFetchableUrl(url)) {
    Log::Warning("头像地址无效，未加载:" + url);
    return;
  }
  Http().GetPicture(url, [this, request](net::PictureResult result) {
    // A newer URL was set meanwhile; its own download decides the avatar.
    if (request != avatarRequest_) return;
    if (!result.picture) {
      Log::Warning("加载头像失败:" + result.error);
      return;
    }
    Log::Info("加载头像成功");
    // Publish first, because SaveLocalUserData reads the picture back from this value.
    UserUrl_sprite.Value(std::make_shared<AvatarSprite>(AvatarSprite{std::move(*result.picture)}));
    SaveLocalUserData();
  });
}

// Expects name#url#coins: "n#u#250" sets the name n, the URL u and 250 coins. With no '#', the
// name is still set but the result is false and the login flag is untouched. Missing, empty or
// rejected coins leave the balance alone without failing the parse.
bool WeChatContral::ParseUserInfo(const std::string& text) {
  const std::vector<std::string> parts = platform::Split(text, '#');
  UserName.Value(parts.empty() ? std::string() : parts[0]);
  if (parts.size() < 2) return false;
  // Setting this notifies the watcher from mInit, which starts the avatar download.
  UserUrl.Value(parts[1]);
  if (parts.size() >= 3 && !parts[2].empty()) {
    if (const auto coins = ReadCoins(parts[2])) User_ConverCoin.Value(*coins);
  }
  mWexinIsLogin.Value(true);
  return true;
}

// A missing or unreadable record changes nothing; an unreadable one stays in the store until the
// next save overwrites it.
void WeChatContral::LoadLocalUserData() {
  const auto stored = store::SaveFile::Default().Objects().GetRecord(kUserDataKey);
  if (!stored) return;
  auto data = UserData::FromJson(*stored);
  if (!data) {
    Log::Warning(std::string("本地微信数据无法读取，已忽略:") + kUserDataKey);
    return;
  }
  UserName.Value(data->name);
  UserUrl_sprite.Value(data->UrlSprite);
  // A readable profile is enough to set the flag before the host has answered IsLogin, and
  // Withdraw then skips its login step.
  mWexinIsLogin.Value(true);
}

// Stores the name and avatar but neither the URL nor the balance. It runs after a successful
// download, so the two are saved together.
void WeChatContral::SaveLocalUserData() {
  UserData data{UserName.Value(), UserUrl_sprite.Value()};
  store::SaveFile::Default().Objects().SetRecord(kUserDataKey, data.ToJson());
}

// Reports true after two steps: the user text must parse, and the withdrawal history request must
// then succeed. An empty callback is allowed.
void WeChatContral::Login(Result callback) {
  // Set before asking: the editor answers inside the call and clears it again.
  MyGameInfo::isVedioing = true;
  Wechat::Instance().Login(
      [this, callback](const std::string& text) {
        if (!ParseUserInfo(text)) {
          Log::Info("登陆失败...");
          if (callback) callback(false);
          return;
        }
        Wechat::Instance().WithdrawHistory(
            [callback](const std::string&) {
              if (callback) callback(true);
            },
            [callback](const std::string& history) {
              Log::Info("登陆失败...提现记录:" + history);
              if (callback) callback(false);
            });
      },
      [callback](const std::string&) {
        Log::Info("登陆失败...");
        if (callback) callback(false);
      });
}

// The callback reports whether the host accepted the request, not whether its text was a usable
// number; when it was not, both balances stay as they were.
void WeChatContral::PushCoins(int coin, int maxLv, Result callback) {
  Wechat::Instance().PushCoins(
      coin, maxLv,
      [this, callback](const std::string& text) {
        Log::Info("微信_提交兑换币回调:" + text);
        if (const auto n = ReadCoins(text)) {
          User_ConverCoin.Value(*n);
          MyGameInfo::Instance().Golds(static_cast<float>(*n) / static_cast<float>(kCoinsPerYuan));
        }
        if (callback) callback(true);
      },
      [callback](const std::string&) {
        if (callback) callback(false);
      });
}

// Returns nullopt for text that is no integer or lies outside 0 to kMaxCoins, which callers take
// as "keep the present balance".
std::optional<int> WeChatContral::ReadCoins(const std::string& text) {
  const std::optional<int> coins = platform::ParseInt(text);
  if (!coins) return std::nullopt;
  if (*coins < 0 || *coins > kMaxCoins) {
    Log::Warning("微信_兑换币超出范围，余额不变:" + text);
    return std::nullopt;
  }
  return coins;
}

void WeChatContral::Deduct(int coin) {
  MyGameInfo& info = MyGameInfo::Instance();
  const float golds = info.Golds();
  // Starts from Golds, not from the previous coin value, so the two amounts are brought back in
  // line. Widening to long long keeps the subtraction from overflowing before the result is
  // clamped to int.
  User_ConverCoin.Value(platform::ClampToInt(static_cast<long long>(YuanToCoins(golds)) - coin));
  info.Golds(golds - static_cast<float>(coin) / static_cast<float>(kCoinsPerYuan));
}

// withdrawPending stays true from here until report runs, across the login too if one is needed.
// Every branch must therefore end in report, or the flag would stay set.
void WeChatContral::Withdraw(int coin, Result callback) {
  withdrawPending = true;
  auto report = [this, callback](bool ok) {
    // Cleared before the callback, so that the callback may start another withdrawal without this
    // line wiping its flag.
    withdrawPending = false;
    if (callback) callback(ok);
  };
  // Only "1" means the money arrived; the coins are deducted only then.
  auto arrived = [this, coin, report](const char* success) {
    return [this, coin, report, success](const std::string& text) {
      if (text != "1") {
        Log::Info("提现回调:未到账:" + text);
        report(false);
        return;
      }
      // The callback runs before Deduct and therefore still sees the balance from before the
      // withdrawal.
      report(true);
      Log::Info(success);
      Deduct(coin);
    };
  };
  if (mWexinIsLogin.Value()) {
    Wechat::Instance().Withdraw(coin, arrived("提现回调:成功"), [report](const std::string& text) {
      report(false);
      Log::Info("提现回调:" + text);
      if (text.find("401") != std::string::npos) Log::Info("提现回调:出现提示");
    });
    return;
  }
  // Without a login, the withdrawal waits for Login's full result; a failed login ends the attempt
  // with false and sends no withdrawal request.
  Login([coin, report, arrived](bool ok) {
    if (!ok) {
      report(false);
      return;
    }
    Wechat::Instance().Withdraw(coin, arrived("初步登陆..."),
                                [report](const std::string&) { report(false); });
  });
}

// This and the two methods below pass the callbacks straight on, so the answers change none of the
// controller's values; GetUserData here does not go through ParseUserInfo.
void WeChatContral::WithdrawHistory(Callback complete, Callback onfaild) {
  Wechat::Instance().WithdrawHistory(std::move(complete), std::move(onfaild));
}

void WeChatContral::GetUserData(Callback complete, Callback onfaild) {
  Wechat::Instance().GetUserData(std::move(complete), std::move(onfaild));
}

void WeChatContral::Share(Callback complete, Callback onfaild) {
  Wechat::Instance().Share(std::move(complete), std::move(onfaild));
}
