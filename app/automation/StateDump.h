// automation::DumpState: the state a script's `dump` prints as one JSON object: the open
// windows (bottom to top), every stored preference, the level session and the host calls.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/native/ScriptedHost.h"
#include "platform/store/Preferences.h"

namespace automation {

nlohmann::json DumpState(
    bool running, const std::vector<std::pair<std::string, store::Preferences::Value>>& prefs,
    const std::vector<native::HostCall>& hostCalls);

}  // namespace automation
