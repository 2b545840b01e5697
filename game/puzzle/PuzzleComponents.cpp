/*
 * Maps the component names used in scene and prefab files to the classes behind them. It has to
 * run before a file that names one of these components is loaded.
 */
#include "game/puzzle/PuzzleComponents.h"

#include "game/puzzle/CameraManager.h"
#include "game/puzzle/Gang.h"
#include "game/puzzle/HandlePin.h"
#include "game/puzzle/HandlePoint.h"
#include "game/puzzle/Hint.h"
#include "game/puzzle/ParticleAttachment.h"
#include "game/puzzle/Pin.h"
#include "game/puzzle/RopeActor.h"
#include "game/puzzle/RopeCursor.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/puzzle/RopeSolver.h"
#include "game/puzzle/RuntimeRope.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/pool/SpawnPool.h"

namespace puzzle {

// SpawnPool alone is registered only when absent, since code outside the puzzle may have named it
// already; the others are simply registered again on a repeat call.
void RegisterPuzzleComponents() {
  using engine::ComponentRegistry;
  // The string is what the files spell, so renaming a class must either leave it alone or change
  // the files too.
  ComponentRegistry::Register<RopeSolver>("RopeSolver");
  ComponentRegistry::Register<RopeActor>("RopeActor");
  ComponentRegistry::Register<RopeCursor>("RopeCursor");
  ComponentRegistry::Register<ParticleAttachment>("ParticleAttachment");
  ComponentRegistry::Register<RuntimeRope>("RuntimeRope");
  ComponentRegistry::Register<RopeHandleControl>("RopeHandleControl");
  ComponentRegistry::Register<HandlePoint>("HandlePoint");
  ComponentRegistry::Register<Gang>("Gang");
  ComponentRegistry::Register<Pin>("Pin");
  ComponentRegistry::Register<HandlePin>("HandlePin");
  ComponentRegistry::Register<Hint>("Hint");
  ComponentRegistry::Register<CameraManager>("CameraManager");
  // The board's effect pool; the pool library leaves naming it to its users.
  if (!ComponentRegistry::Has("SpawnPool"))
    ComponentRegistry::Register<pool::SpawnPool>("SpawnPool");
}

}  // namespace puzzle
