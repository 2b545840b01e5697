// Scene files: parsed with the content limits and built with the game's components.
#include "game/account/WeChat_AndroidHelps.h"
#include "game/boot/MainGame.h"
#include "game/host/AndroidHelper.h"
#include "game/puzzle/PuzzleComponents.h"
#include "platform/base/Json.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneLoader.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    engine::Resources::SetRoot(RG_ASSETS_DIR);
    puzzle::RegisterPuzzleComponents();
    AndroidHelper::Register();
    WeChat_AndroidHelps::Register();
    MainGame::Register();
    return true;
  }();
  (void)ready;
  fuzz::QuietLog();
  try {
    const nlohmann::json document = platform::ParseJson(fuzz::Text(data, size));
    // Built, not woken: waking runs the game itself, which is not what this target reads.
    auto scene = engine::BuildScene(document, "Scenes/Fuzz");
  } catch (const platform::JsonError&) {
  } catch (const engine::SceneError&) {
  }
  return 0;
}
