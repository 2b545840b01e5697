// native::HostBridge: the bridge to the app's host side (on a phone, its Android activity).
// The game calls a host method by name with a list of texts and 32-bit ints, or none; the
// host answers later with messages (receiver object, method, one text). Answers may come from
// any thread: they are carried through the poster onto the main loop and handed to the sink
// there, so game code only ever sees them on the main thread.
// Backends: EditorHost (the desktop build, no host at all) and ScriptedHost (tests and
// automation). Host() is the installed backend; the editor one until the app installs another.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace native {

using HostArg = std::variant<std::string, std::int32_t>;
using HostArgs = std::vector<HostArg>;

std::string ToText(const HostArg& arg);
// "(a, 3)" for logs and automation dumps.
std::string ToText(const HostArgs& args);

struct HostMessage {
  std::string receiver;
  std::string method;
  std::string text;

  bool operator==(const HostMessage&) const = default;
};

// The game's rules differ per platform: on a phone with the Android host every request goes
// to the host; on iOS there is no host side; in the editor the game answers itself.
enum class HostPlatform { Editor, Android, IOS };

using MessageSink = std::function<void(const HostMessage&)>;
using Poster = std::function<void(std::function<void()>)>;

class HostBridge {
 public:
  HostBridge() = default;
  virtual ~HostBridge() = default;
  HostBridge(const HostBridge&) = delete;
  HostBridge& operator=(const HostBridge&) = delete;

  virtual HostPlatform Platform() const = 0;
  // Calls the method on the host's current activity; an empty list calls it without arguments.
  // False when the host could not take the call (no activity, no such method): no answer
  // will come for it, so a caller waiting for one must stop waiting.
  virtual bool Call(std::string_view method, const HostArgs& args) = 0;

  // The sink receives every answer on the main loop (the engine routes it to the receiver).
  void SetSink(MessageSink sink);
  // Queues onto the main loop; without one, answers are handed to the sink at once, which is
  // only right for backends that answer on the main thread.
  void SetPoster(Poster post);

 protected:
  // Safe from any thread.
  void Deliver(HostMessage message);

 private:
  std::mutex mutex_;
  MessageSink sink_;
  Poster post_;
};

HostBridge& Host();
// Installs a backend and returns the one it replaces (nullptr for the built-in editor host).
std::unique_ptr<HostBridge> InstallHost(std::unique_ptr<HostBridge> host);

}  // namespace native
