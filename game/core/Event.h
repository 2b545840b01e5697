// core::Event<Args...>: the game's multicast events (OnWin, UpdataGolds, ...). One
// implementation serves the game and the platform libraries; see platform/base/Event.h for
// its promises.
#pragma once

#include "platform/base/Event.h"

namespace core {

template <typename... Args>
using Event = platform::Event<Args...>;

}  // namespace core
