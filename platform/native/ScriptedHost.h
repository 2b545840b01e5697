// native::ScriptedHost: a host for tests and automation. It records every call in order and
// answers only when told to: any recorded call can be answered later, in any order, and
// messages nobody asked for can be sent too (a host that misbehaves). It reports the Android
// platform by default, so the game takes the same paths as on a phone.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native/HostBridge.h"

namespace native {

struct HostCall {
  std::size_t id = 0;  // 1, 2, 3 ... in call order
  std::string method;
  HostArgs args;
  bool answered = false;
};

class ScriptedHost final : public HostBridge {
 public:
  explicit ScriptedHost(HostPlatform platform = HostPlatform::Android) : platform_(platform) {}

  HostPlatform Platform() const override { return platform_; }
  bool Call(std::string_view method, const HostArgs& args) override;

  const std::vector<HostCall>& Calls() const { return calls_; }
  std::vector<HostCall> CallsTo(std::string_view method) const;
  std::size_t CountOf(std::string_view method) const;
  // The latest call of the method, or nullptr.
  const HostCall* LastCallTo(std::string_view method) const;
  // Calls not answered yet, oldest first.
  std::vector<HostCall> Pending() const;
  void Clear() { calls_.clear(); }
  // Calls of this method are recorded but refused, as by a host that lacks the method.
  void Refuse(std::string method) { refused_.push_back(std::move(method)); }

  // Answers a recorded call (marking it answered) with one message.
  void Answer(std::size_t callId, std::string receiver, std::string method, std::string text = {});
  // Sends a message tied to no call.
  void Send(std::string receiver, std::string method, std::string text = {});

  // Runs on every call after it is recorded; automation uses it to answer by rule.
  std::function<void(const HostCall&)> onCall;

 private:
  HostPlatform platform_;
  std::vector<HostCall> calls_;
  std::vector<std::string> refused_;
};

}  // namespace native
