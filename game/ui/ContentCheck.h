// ContentCheck: what start-up insists on before the game runs. The config tables must load
// whole, and every registered window must find its component in its UI package; otherwise a
// broken table would start an empty game and a missing window would show only when it is
// first opened. All problems are gathered, so one message tells them at once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ContentCheck {

// One line per problem, naming the file or the window; empty when the content is whole. The
// UI packages are looked up (and loaded) through uikit::Packages from its assets root.
std::vector<std::string> Problems(const std::filesystem::path& tablesDirectory);

}  // namespace ContentCheck
