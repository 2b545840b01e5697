// engine::Messages: work handed to the main loop. Host answers arrive as messages (receiver
// object name, method, one text) and finished background work as callbacks; both may be
// posted from any thread (this is the engine's only thread-safe piece) and run on the main
// thread in the runtime's message phase, in posting order, each inside the exception guard.
// A message goes to the receiver registered under its name, else to the components of the
// active scene object of that name (Component::OnMessage); one nobody takes is logged.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class Scene;

class Messages {
 public:
  using Receiver = std::function<void(const std::string& method, const std::string& text)>;

  // Thread-safe.
  static void Post(std::function<void()> work);
  static void Send(std::string receiver, std::string method, std::string text);
  static std::size_t Pending();

  // Main thread: receivers that are not scene objects (a host bridge). One per name; adding
  // a name again replaces its receiver.
  static void AddReceiver(std::string name, Receiver receiver);
  static void RemoveReceiver(const std::string& name);

  // Runtime side: runs what was queued before the call; work queued meanwhile waits for the
  // next frame. Returns how many items ran.
  static std::size_t Deliver(Scene* scene);
  static void Reset();
};

}  // namespace engine
