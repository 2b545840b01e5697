// The board's effects: spawned from the scene's pool "Effects" and given back after a delay.
// A missing pool or effect is logged; the game goes on without the picture.
#pragma once

#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace puzzle {

inline constexpr std::string_view kEffectPool = "Effects";

void SpawnEffect(std::string_view name, glm::vec3 position, glm::quat rotation, float despawnAfter);

}  // namespace puzzle
