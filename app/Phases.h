// The runtime's phases as the game fills them: the UI toolkit (pointer input from
// engine::Input into the UI root, screen pixels from the bottom-left turned to the toolkit's
// top-left), the tween engine and the audio delays, the rope solver and the effect pool.
// The backend adds its own input pump and drawing.
#pragma once

namespace engine {
class Runtime;
}

namespace app {

void InstallGamePhases(engine::Runtime& runtime);

}  // namespace app
