// WeChatContral: the game's view of the player's WeChat account: login state, display name,
// avatar and the account's coin balance (10000 coins to the yuan), with the start-up
// handshake, the login, the push of cash awards and the withdrawal, all through Wechat.
//  - The account's coin answer is the authority: a balance it reports replaces Golds. A text
//    that does not read as a decimal int changes nothing; a balance below 0 or above kMaxCoins
//    (10,000 yuan, fifty times the largest withdrawal offered) is refused with a warning.
//  - A withdrawal is pending from its request until its answer (withdrawPending): the screen
//    keeps its button locked meanwhile, so a second request cannot deduct twice.
//  - Login and Withdraw always end in their callback; a withdrawal reports success only when
//    the host answers "1" (the cash was paid), and the callback runs before the deduction.
//  - The name and avatar are kept in the object store under "GAME_WEIXINDATA", so a returning
//    player counts as logged in at once. The avatar URL comes from outside: it is fetched off
//    the main thread with the limits of net::HttpClient; a bad URL, a failed download or a
//    picture that does not decode leaves the previous avatar and stores nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/account/IWeChat.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Picture.h"
#include "platform/net/ReactiveProperty.h"

// A picture of the whole downloaded image, its pivot at the bottom-left corner.
struct AvatarSprite {
  net::Picture picture;
  float pivotX = 0.0f;
  float pivotY = 0.0f;
};

// Not a Util::Singleton: that base would call Init on creation, and Init here is the
// first-start coin reset, which start-up runs only on the app's first start.
class WeChatContral {
 public:
  using Callback = IWeChat::Callback;
  using Result = std::function<void(bool)>;

  static constexpr const char* kUserDataKey = "GAME_WEIXINDATA";
  static constexpr int kCoinsPerYuan = 10000;
  static constexpr int kMaxCoins = 10000 * kCoinsPerYuan;

  // The stored record; its stored form is JSON with the picture as base64 PNG.
  struct UserData {
    std::string name;
    std::shared_ptr<const AvatarSprite> UrlSprite;

    std::string ToJson() const;
    // nullopt when the text is not a record of this kind.
    static std::optional<UserData> FromJson(const std::string& text);
  };

  net::ReactiveProperty<std::string> UserName;
  net::ReactiveProperty<std::string> UserUrl;
  net::ReactiveProperty<std::shared_ptr<const AvatarSprite>> UserUrl_sprite;
  net::ReactiveProperty<int> User_ConverCoin{0};
  net::ReactiveProperty<bool> mWexinIsLogin{false};
  // A withdrawal was asked for and its answer has not come yet.
  bool withdrawPending = false;

  static WeChatContral& Instance();
  // Forgets the instance (tests start clean); a download in flight is cancelled.
  static void Depose();

  WeChatContral(const WeChatContral&) = delete;
  WeChatContral& operator=(const WeChatContral&) = delete;
  ~WeChatContral();

  // First start of the app: reset the account's coins, then mInit.
  void Init();
  // Every start: watch the avatar URL, load the stored user, check the login.
  void mInit();

  void Login(Result callback = {});
  void PushCoins(int coin, int maxLv, Result callback = {});
  void Withdraw(int coin, Result callback = {});
  void WithdrawHistory(Callback complete, Callback onfaild);
  void GetUserData(Callback complete, Callback onfaild);
  void Share(Callback complete, Callback onfaild);

  void LoadLocalUserData();
  void SaveLocalUserData();

  // Yuan to coins, truncated toward zero (and kept within the int range).
  static int YuanToCoins(float yuan);

  // Tests and tools set the limits of the avatar download before the first fetch.
  void SetHttpOptions(net::HttpOptions options) { httpOptions_ = options; }

 protected:
  WeChatContral() = default;

 private:
  // Parts counted from 1: name, URL, optional coins. False without a second part.
  bool ParseUserInfo(const std::string& text);
  void Deduct(int coin);
  // A coin balance from the account, or nothing when the text is not one the game can hold.
  static std::optional<int> ReadCoins(const std::string& text);
  void FetchAvatar(const std::string& url);
  net::HttpClient& Http();

  net::HttpOptions httpOptions_;
  std::unique_ptr<net::HttpClient> http_;
  std::optional<net::ReactiveProperty<std::string>::Token> urlWatch_;
  unsigned avatarRequest_ = 0;
};
