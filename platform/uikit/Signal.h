// uikit::Signal: the toolkit's events (clicks, touches, controller changes) are the code
// base's one multicast event, platform::Event: handlers run in the order added, may take the
// arguments or none, and may add, remove or destroy anything while it is raised.
#pragma once

#include "platform/base/Event.h"

namespace uikit {

template <typename... Args>
using Signal = platform::Event<Args...>;

}  // namespace uikit
