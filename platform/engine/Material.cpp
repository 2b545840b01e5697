/*
 * Loads a material from a JSON resource and gives access to its colours by shader property name.
 * Loading starts from the struct's defaults and lets the file override them field by field.
 */
#include "platform/engine/Material.h"

#include <stdexcept>

#include "platform/engine/Resources.h"
#include "platform/engine/SceneLoader.h"

namespace engine {

void Material::SetColor(std::string_view property, glm::vec4 value) {
  if (property == "_Color")
    color = value;
  else if (property == "_EmissionColor")
    emissionColor = value;
  else
    throw std::invalid_argument("material has no colour property '" + std::string(property) + "'");
}

glm::vec4 Material::GetColor(std::string_view property) const {
  if (property == "_Color") return color;
  if (property == "_EmissionColor") return emissionColor;
  throw std::invalid_argument("material has no colour property '" + std::string(property) + "'");
}

Material Material::Load(std::string_view resourcePath) {
  std::shared_ptr<const nlohmann::json> doc;
  try {
    doc = Resources::LoadJson(resourcePath);
  } catch (const ResourceError& e) {
    // Resource errors are rethrown as SceneError, so a caller catches the same type as for a bad
    // scene file.
    throw SceneError(std::string(resourcePath), "", "", e.what());
  }
  Material m;
  const std::string path(resourcePath);
  // The last path segment is the default name: "Materials/Rope" gives "Rope". A name in the file
  // replaces it below.
  m.name =
      path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  ReadContent(*doc, resourcePath, [&](Fields& f) {
    f.Get("name", m.name);
    f.Get("color", m.color);
    f.Get("emissionColor", m.emissionColor);
    f.Get("texture", m.texture);
    f.Get("pattern", m.pattern);
  });
  return m;
}

}  // namespace engine
