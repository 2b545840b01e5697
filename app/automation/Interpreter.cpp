#include "app/automation/Interpreter.h"

#include "app/GameProcess.h"

namespace automation {

int RunScriptFile(const std::filesystem::path& file, app::GameProcess& game, std::ostream& out) {
  (void)file;
  (void)game;
  (void)out;
  return 2;
}

}  // namespace automation
