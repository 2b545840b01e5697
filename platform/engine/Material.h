// engine::Material: how a mesh looks: a colour, an emission colour (glow), and optionally a
// named texture of the assets or a procedural pattern the renderer knows ("stripes"). Loaded
// from "Materials/..." files; each renderer holds its own copy, so tinting one rope never
// tints another that uses the same material file.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

namespace engine {

struct Material {
  std::string name;
  glm::vec4 color{1.0f};
  glm::vec4 emissionColor{0.0f, 0.0f, 0.0f, 1.0f};
  std::string texture;
  std::string pattern;

  // By shader property name, as game code addresses them: "_Color", "_EmissionColor".
  // Another name is a programmer's mistake and throws std::invalid_argument.
  void SetColor(std::string_view property, glm::vec4 value);
  glm::vec4 GetColor(std::string_view property) const;

  // By resource path; a missing or malformed file is a SceneError naming file and field.
  static Material Load(std::string_view resourcePath);
};

}  // namespace engine
