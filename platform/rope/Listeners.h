// rope::Listeners<Args...>: the solver's report is raised through the code base's one multicast
// event, so listeners subscribe and unsubscribe as everywhere else, also from inside a raise
// (one removed mid-raise is not called again, one added is first called on the next raise).
#pragma once

#include "platform/base/Event.h"

namespace rope {

template <typename... Args>
using Listeners = platform::Event<Args...>;

}  // namespace rope
