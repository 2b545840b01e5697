// automation: the game's script mode. A script drives the game as a player and a host would
// (taps, the Back key, frames and seconds, the clock, host answers, preferences written as a
// save would hold them) and checks what it sees; docs/automation.md has every command.
// One command per line, '#' starts a comment, blank lines are skipped. The run stops at the
// first line that does not hold, with "line N: ..." on standard error.
#pragma once

#include <cstdint>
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

// The monkey: `actions` random steps of a player and a host (taps on what is shown and
// anywhere, moves and drags on the board, Back, pause and resume, restarts, clock jumps and
// host answers good and bad), drawn from `seed`, through the same commands as a script. An
// exception escaping into the runtime's guard or out of a step stops it with exit code 1, and
// the steps so far are written to `err` as a script that replays them.
int RunMonkey(std::uint64_t seed, int actions, app::GameProcess& game, std::ostream& out,
              std::ostream& err);

}  // namespace automation
