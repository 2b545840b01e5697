// engine::Resources: content loaded by resource path ("Blueprints/Hongb/Rope1/3") from the
// assets root, cached after the first load. A path is relative, uses "/" and never leaves the
// root: "..", absolute paths, backslashes and links pointing outside are refused with a
// ResourceError, as is a missing or unreadable file. The file is the path itself or, when
// that does not exist, the path with ".json" or ".txt" appended.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Resources {
 public:
  // Also clears the cache. Defaults to "assets" in the working directory.
  static void SetRoot(const std::filesystem::path& root);
  static const std::filesystem::path& Root();

  static std::filesystem::path Resolve(std::string_view path);
  static bool Exists(std::string_view path);
  static std::shared_ptr<const std::string> LoadText(std::string_view path);
  // Read within the content limits (platform/base/Json.h); errors name the file and the field.
  static std::shared_ptr<const nlohmann::json> LoadJson(std::string_view path);
  static void ClearCache();
};

}  // namespace engine
