// The callback shapes the game hands around: no argument, or one text.
// A stored callback is moved out of its slot before it is called, since the call may store
// a new one; TakeAndCall does exactly that.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace core {

using Callback = std::function<void()>;
using Callback2 = std::function<void(const std::string&)>;

template <typename F, typename... Args>
void TakeAndCall(F& slot, Args&&... args) {
  if (!slot) return;
  F taken = std::move(slot);
  slot = nullptr;
  taken(std::forward<Args>(args)...);
}

}  // namespace core
