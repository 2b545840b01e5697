/*
 * Keeps a log of host calls and lets a script decide what comes back. Ids follow positions in the
 * log, which is how an answer finds its call; answers and unasked messages both leave through the
 * base class's Deliver.
 */
#include "platform/native/ScriptedHost.h"

#include <cassert>

namespace native {

bool ScriptedHost::Call(std::string_view method, const HostArgs& args) {
  // The id is taken before the push, so the first call gets 1 and sits at index 0. After Clear the
  // ids start at 1 again.
  calls_.push_back(HostCall{calls_.size() + 1, std::string(method), args, false});
  for (const std::string& r : refused_) {
    if (r == method) {
      calls_.back().answered = true;  // nothing will answer it
      return false;
    }
  }
  if (onCall) {
    // A copy, because onCall may call the host again and the growing vector would move its
    // elements.
    const HostCall copy = calls_.back();
    onCall(copy);
  }
  return true;
}

std::vector<HostCall> ScriptedHost::CallsTo(std::string_view method) const {
  std::vector<HostCall> out;
  for (const HostCall& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

std::size_t ScriptedHost::CountOf(std::string_view method) const {
  std::size_t n = 0;
  for (const HostCall& c : calls_)
    if (c.method == method) ++n;
  return n;
}

// The pointer aims into calls_, so it holds only until the next recorded call or Clear.
const HostCall* ScriptedHost::LastCallTo(std::string_view method) const {
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->method == method) return &*it;
  return nullptr;
}

std::vector<HostCall> ScriptedHost::Pending() const {
  std::vector<HostCall> out;
  for (const HostCall& c : calls_)
    if (!c.answered) out.push_back(c);
  return out;
}

void ScriptedHost::Answer(std::size_t callId, std::string receiver, std::string method,
                          std::string text) {
  assert(callId >= 1 && callId <= calls_.size() && "no such host call");
  if (callId >= 1 && callId <= calls_.size()) calls_[callId - 1].answered = true;
  Deliver(HostMessage{std::move(receiver), std::move(method), std::move(text)});
}

void ScriptedHost::Send(std::string receiver, std::string method, std::string text) {
  Deliver(HostMessage{std::move(receiver), std::move(method), std::move(text)});
}

}  // namespace native
