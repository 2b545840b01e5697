#include "game/ui/UiEffects.h"

#include <cstdint>

void ShowInHolder(uikit::Graph& holder, const pool::SpawnHandle& effect) {
  uikit::HeldObject held;
  held.id = reinterpret_cast<std::uintptr_t>(effect.instance());
  // A handle whose spawn is over despawns nothing, so a late give-back is harmless.
  held.giveBack = [effect](std::uint64_t) { effect.Despawn(); };
  held.payload = effect;
  holder.Hold(std::move(held));
}
