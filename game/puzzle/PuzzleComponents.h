// The puzzle's scene components, registered by class name for scene and prefab files.
#pragma once

namespace puzzle {

// Safe to call more than once.
void RegisterPuzzleComponents();

}  // namespace puzzle
