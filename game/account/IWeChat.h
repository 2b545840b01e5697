// IWeChat: the WeChat account operations, each one host request answered exactly once,
// either through `complete` or through `onfaild`, with the host's text.
#pragma once

#include "game/core/Callbacks.h"

class IWeChat {
 public:
  using Callback = core::Callback2;

  virtual ~IWeChat() = default;
  virtual void Login(Callback complete, Callback onfaild) = 0;
  virtual void IsLogin(Callback complete, Callback onfaild) = 0;
  virtual void PushCoins(int coin, int maxLv, Callback complete, Callback onfaild) = 0;
  virtual void Withdraw(int coin, Callback complete, Callback onfaild) = 0;
  virtual void WithdrawHistory(Callback complete, Callback onfaild) = 0;
  virtual void GetUserData(Callback complete, Callback onfaild) = 0;
  virtual void CleanServerCoinData(Callback complete, Callback onfaild) = 0;
  virtual void Share(Callback complete, Callback onfaild) = 0;
};
