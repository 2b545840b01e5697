// Wechat: the WeChat bridge. Each account operation is one host method call; its single
// answer reaches the callbacks registered with WeChat_AndroidHelps for that request. In the
// editor there is no host and the bridge answers at once with fixed simulated texts, so the
// account flow runs on a desktop. It also sends the withdrawal analytics reports, which
// register no callbacks and get no answer.
#pragma once

#include <map>
#include <string>

#include "game/account/IWeChat.h"
#include "game/core/Singleton.h"
#include "platform/native/HostBridge.h"

class Wechat : public IWeChat, public Util::Singleton<Wechat> {
 public:
  // The simulated user-info answer of the editor: a display name and nothing more.
  static constexpr const char* kEditorUserName = "编辑器玩家";

  const std::string playerLv = "expand1";
  const std::string CreatCoins = "expand2";
  const std::string CarMaxLv = "expand3";
  const std::string Expand4 = "expand4";
  const std::string Expand5 = "expand5";
  const std::string TaskID = "expand6";
  const std::string Expand7 = "expand7";
  const std::string Expand8 = "expand8";

  void CleanServerCoinData(Callback complete, Callback onfaild) override;
  void IsLogin(Callback complete, Callback onfaild) override;
  void Login(Callback complete, Callback onfaild) override;
  void GetUserData(Callback complete, Callback onfaild) override;
  void PushCoins(int coin, int maxLv, Callback complete, Callback onfaild) override;
  void Withdraw(int coin, Callback complete, Callback onfaild) override;
  void WithdrawHistory(Callback complete, Callback onfaild) override;
  void Share(Callback complete, Callback onfaild) override;

  void CountLogic();
  void CountEvent(const std::string& eventID, const std::string& key, const std::string& value);
  void CountEvent(const std::string& eventID, const std::string& key1, const std::string& value1,
                  const std::string& key2, const std::string& value2);
  void CountEvent(const std::string& eventID, const std::string& key1, const std::string& value1,
                  const std::string& key2, const std::string& value2, const std::string& key3,
                  const std::string& value3);
  void CountEvent(const std::string& eventID, const std::string& key1, const std::string& value1,
                  const std::string& key2, const std::string& value2, const std::string& key3,
                  const std::string& value3, const std::string& key4, const std::string& value4);
  void CountLevel(int levelID, const std::string& type, const std::string& completeTime);

  // Labels for the reports' log line; empty for an unknown key or event.
  std::string GetInfo(const std::string& key);
  std::string GetKeyName(const std::string& key);

  // The simulated completion text of a host method in the editor.
  static std::string EditorAnswer(const std::string& func);

 protected:
  Wechat() = default;
  friend class Util::Singleton<Wechat>;

 private:
  void Request(const char* func, native::HostArgs args, Callback complete, Callback onfaild);
  // False when the host refused the call, so no answer will come.
  bool CallAndroidFunc(const char* func, const native::HostArgs& args, bool answered);
  void CountPairs(const std::string& eventID, const std::string* pairs, int count);
  void BuildLabels();

  std::map<std::string, std::string> mDic;
  std::map<std::string, std::string> mDic2;
};
