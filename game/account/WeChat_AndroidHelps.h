// WeChat_AndroidHelps: the receiver of the host's WeChat answers ("OnCompleteCallback",
// "OnFaildCallback"), on the object of the same name that start-up creates. The host answers
// each request exactly once and in the order asked, so the requests wait here in order and
// each answer goes to the oldest one still waiting: a withdrawal's "1" can never reach a coin
// push made after it. An answer with nothing waiting is logged and dropped. Either answer
// hands the foreground back (isVedioing false).
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "game/core/Callbacks.h"
#include "platform/engine/Component.h"

namespace engine {
class Scene;
}

class WeChat_AndroidHelps : public engine::Component {
 public:
  using Callback = core::Callback2;
  static constexpr const char* kObjectName = "WeChat_AndroidHelps";

  // The live receiver, or nullptr before start-up made it.
  static WeChat_AndroidHelps* Instance;

  // Start-up: the object "WeChat_AndroidHelps" with this receiver on it.
  static WeChat_AndroidHelps& Create(engine::Scene& scene);
  // For the scene loader, under the class name.
  static void Register();

  void Awake() override;
  void OnDestroy() override;
  bool OnMessage(const std::string& method, const std::string& text) override;

  // One request made: its answer, when it comes, runs one of these.
  void Expect(Callback complete, Callback faild);
  // Withdraws the latest request (the host refused it) and returns its failure callback.
  Callback TakeNewest();
  void OnCompleteCallback(const std::string& message);
  void OnFaildCallback(const std::string& message);
  std::size_t PendingCount() const { return pending_.size(); }

 private:
  // The oldest request takes the answer: its complete or its faild callback.
  void Answer(const std::string& message, bool complete);
  struct Request {
    Callback complete;
    Callback faild;
  };
  std::deque<Request> pending_;
};
