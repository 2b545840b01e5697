/*
 * Keeps one process-wide queue of callbacks and named messages, filled by Post and Send and
 * emptied by Deliver. The mutex guards the queue; AddReceiver, RemoveReceiver and Deliver use the
 * receiver table without it, so they belong on the main thread. Items run outside the lock, in the
 * order they were queued.
 */
#include "platform/engine/Messages.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/Guard.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessStatics.h"
#include "platform/engine/Scene.h"

namespace engine {

namespace {

// A non-empty work marks a callback; otherwise the three strings are used as a message.
struct Item {
  std::function<void()> work;  // or a message:
  std::string receiver, method, text;
};

struct State {
  std::mutex mutex;
  std::vector<Item> queue;
  std::map<std::string, Messages::Receiver, std::less<>> receivers;
};

State& S() {
  static State s;
  return s;
}

const platform::ResetOnStop resetOnStop([] { Messages::Reset(); },
                                        platform::ProcessStatics::Stage::Services);

}  // namespace

void Messages::Post(std::function<void()> work) {
  std::lock_guard lock(S().mutex);
  S().queue.push_back({std::move(work), {}, {}, {}});
}

void Messages::Send(std::string receiver, std::string method, std::string text) {
  std::lock_guard lock(S().mutex);
  S().queue.push_back({nullptr, std::move(receiver), std::move(method), std::move(text)});
}

std::size_t Messages::Pending() {
  std::lock_guard lock(S().mutex);
  return S().queue.size();
}

void Messages::AddReceiver(std::string name, Receiver receiver) {
  S().receivers[std::move(name)] = std::move(receiver);
}

void Messages::RemoveReceiver(const std::string& name) {
  S().receivers.erase(name);
}

std::size_t Messages::Deliver(Scene* scene) {
  std::vector<Item> items;
  {
    // The lock covers only the swap. A running item can therefore call Post or Send without
    // deadlocking, and what it queues lands in the emptied queue: with three items waiting, a
    // fourth posted by the first stays for the next call.
    std::lock_guard lock(S().mutex);
    items.swap(S().queue);
  }
  for (Item& item : items) {
    if (item.work) {
      platform::Guarded(item.work, [] { return std::string("main-loop work"); });
      continue;
    }
    const auto describe = [&] { return "message " + item.method + " to " + item.receiver; };
    if (auto it = S().receivers.find(item.receiver); it != S().receivers.end()) {
      // Copied: the receiver may replace or remove itself while it runs.
      Receiver receiver = it->second;
      platform::Guarded([&] { receiver(item.method, item.text); }, describe);
      continue;
    }
    // Stays false with a null scene, so the message is then logged as unclaimed.
    bool handled = false;
    platform::Guarded(
        [&] { handled = scene && scene->SendMessage(item.receiver, item.method, item.text); },
        describe);
    if (!handled)
      platform::Log::Warning("message " + item.method + " to '" + item.receiver +
                             "' has no receiver");
  }
  // Counts everything taken from the queue, messages nobody handled included.
  return items.size();
}

void Messages::Reset() {
  std::lock_guard lock(S().mutex);
  S().queue.clear();
  S().receivers.clear();
}

}  // namespace engine
