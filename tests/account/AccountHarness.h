// The host harness plus the account's receiver object and fresh account managers.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "game/account/WeChatContral.h"
#include "game/account/WeChat_AndroidHelps.h"
#include "game/account/Wechat.h"
#include "platform/engine/Messages.h"
#include "tests/host/HostHarness.h"

class AccountHarness : public HostHarness {
 public:
  explicit AccountHarness(native::HostPlatform platform = native::HostPlatform::Android)
      : HostHarness(platform) {
    engine::Messages::Reset();
    Wechat::Depose();
    WeChatContral::Depose();
    WeChat_AndroidHelps::Create(scene);
  }

  ~AccountHarness() {
    WeChatContral::Depose();
    Wechat::Depose();
    engine::Messages::Reset();
  }

  // The host's answer to the oldest WeChat request.
  void Complete(const std::string& text) {
    host->Send(WeChat_AndroidHelps::kObjectName, "OnCompleteCallback", text);
  }
  void Fail(const std::string& text) {
    host->Send(WeChat_AndroidHelps::kObjectName, "OnFaildCallback", text);
  }

  // Runs the main loop's message phase until `done` holds (background work lands there).
  template <typename Pred>
  bool PumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine::Messages::Deliver(&scene);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  void PumpFor(std::chrono::milliseconds span) {
    PumpUntil([] { return false; }, span);
  }

  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (const auto& c : host->Calls())
      out.push_back(c.method);
    return out;
  }
};
