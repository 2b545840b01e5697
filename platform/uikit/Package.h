// uikit::Package and uikit::Packages: the authored UI packages. A package is a folder
// assets/<path>/ (e.g. FGUI/MainPanel) holding package.json (its name and picture items) and
// one <Component>.json per component (children, controllers, transitions); the format is in
// docs/ui-package.md. Loading reads and validates everything up front: any fault (malformed
// JSON, a missing or unknown child type, a reference to a missing component or picture, a
// transition naming a missing child, a bad URL) throws PackageError naming the file and the
// item. Creating objects afterwards cannot fail on content, so it is fast.
//
// URLs name items as "ui://<package>/<item>".
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/Object.h"
#include "platform/uikit/Picture.h"

namespace uikit {

class PackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {
struct ComponentDesc;
}

struct ItemUrl {
  std::string package;
  std::string item;
};

class Package {
 public:
  Package();
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& ResourcePath() const { return resourcePath_; }
  const std::filesystem::path& Directory() const { return directory_; }

  std::shared_ptr<const Picture> GetPicture(std::string_view name) const;
  bool HasComponent(std::string_view name) const;
  std::vector<std::string> ComponentNames() const;
  std::vector<std::string> PictureNames() const;

  // Nothing when the package has no such component.
  std::unique_ptr<Object> CreateObject(std::string_view component) const;

 private:
  friend class Packages;
  std::unique_ptr<Object> Build(const detail::ComponentDesc& desc) const;

  std::string name_;
  std::string resourcePath_;
  std::filesystem::path directory_;
  std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures_;
  std::map<std::string, std::unique_ptr<detail::ComponentDesc>, std::less<>> components_;
};

class Packages {
 public:
  // Where resource paths start; refuses nothing but is where Load looks.
  static void SetAssetsRoot(std::filesystem::path root);
  static const std::filesystem::path& AssetsRoot();

  // Loads the package folder at a resource path ("FGUI/MainPanel"); a package already loaded
  // under that name is returned as it is. A path that leaves the assets root is refused.
  static Package& Load(std::string_view resourcePath);
  static void Remove(std::string_view name);
  static void Clear();
  static Package* Get(std::string_view name);

  static std::unique_ptr<Object> CreateObject(std::string_view package, std::string_view component);
  // Nothing for a malformed URL or an item that is not a loaded component.
  static std::unique_ptr<Object> CreateObjectFromUrl(std::string_view url);
  static std::shared_ptr<const Picture> GetPicture(std::string_view url);

  static std::optional<ItemUrl> ParseUrl(std::string_view url);
};

}  // namespace uikit
