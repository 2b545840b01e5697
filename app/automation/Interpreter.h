// automation: the game's script mode. A script drives the game as a player and a host would
// (taps, the Back key, frames and seconds, the clock, host answers, preferences written as a
// save would hold them) and checks what it sees; docs/automation.md has every command.
// One command per line, '#' starts a comment, blank lines are skipped. The run stops at the
// first line that does not hold, with "line N: ..." on standard error.
#pragma once

#include <filesystem>
#include <ostream>
#include <string_view>

namespace app {
class GameProcess;
}

namespace automation {

// Exit codes: 0 every line held, 1 a line failed, 2 the script could not be read or parsed.
int RunScript(std::string_view text, app::GameProcess& game, std::ostream& out, std::ostream& err);
int RunScriptFile(const std::filesystem::path& file, app::GameProcess& game, std::ostream& out);

}  // namespace automation
