/*
 * Keeps the current backend and carries host answers to the game. A backend calls Deliver, which
 * wraps the message and the current sink into one call and gives it to the poster, or runs it on
 * the spot when there is none.
 */
#include "platform/native/HostBridge.h"

#include "platform/base/Log.h"
#include "platform/native/EditorHost.h"

namespace native {
namespace {

EditorHost& BuiltIn() {
  static EditorHost editor;
  return editor;
}

std::unique_ptr<HostBridge>& Installed() {
  static std::unique_ptr<HostBridge> installed;
  return installed;
}

}  // namespace

// The variant has just two alternatives, so what is not text must be the int.
std::string ToText(const HostArg& arg) {
  if (const auto* text = std::get_if<std::string>(&arg)) return *text;
  return std::to_string(std::get<std::int32_t>(arg));
}

std::string ToText(const HostArgs& args) {
  std::string out = "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ", ";
    out += ToText(args[i]);
  }
  return out + ")";
}

void HostBridge::SetSink(MessageSink sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  sink_ = std::move(sink);
}

void HostBridge::SetPoster(Poster post) {
  std::lock_guard<std::mutex> lock(mutex_);
  post_ = std::move(post);
}

// Both functions are copied under the lock but run outside it, so a sink may call SetSink or
// SetPoster without deadlock. A queued message keeps the sink it was delivered with.
void HostBridge::Deliver(HostMessage message) {
  MessageSink sink;
  Poster post;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sink = sink_;
    post = post_;
  }
  auto hand = [sink = std::move(sink), message = std::move(message)] {
    if (sink) {
      sink(message);
    } else {
      platform::Log::Warning("host answer with no receiver: " + message.receiver + "." +
                             message.method + "(" + message.text + ")");
    }
  };
  if (post) {
    post(std::move(hand));
  } else {
    hand();
  }
}

HostBridge& Host() {
  auto& installed = Installed();
  if (installed) return *installed;
  return BuiltIn();
}

// Installing null brings the built-in host back.
std::unique_ptr<HostBridge> InstallHost(std::unique_ptr<HostBridge> host) {
  auto previous = std::move(Installed());
  Installed() = std::move(host);
  return previous;
}

}  // namespace native
