/*
 * Holds the process-wide registry of loaded packages and answers lookups by name or URL. Load
 * reads the whole folder before it registers anything, so a PackageError leaves the registry as it
 * was. URL calls go through ParseUrl, then Get, then the package itself, and a failed step gives
 * null instead of throwing. The registry owns each package, so references and pointers to one end
 * with Remove or Clear.
 */
#include "platform/uikit/Package.h"

#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "platform/base/ProcessStatics.h"
#include "platform/uikit/PackageDesc.h"
#include "platform/uikit/PackageReader.h"

namespace uikit {

namespace {

struct Registry {
  std::filesystem::path assetsRoot = "assets";
  // The transparent comparator lets a string_view be looked up without building a string.
  std::map<std::string, std::unique_ptr<Package>, std::less<>> packages;
};

// The registry is built on first use, so static initialisers in other files can reach it in any
// order.
Registry& Reg() {
  static Registry r;
  return r;
}

const platform::ResetOnStop clearOnStop([] { Packages::Clear(); },
                                        platform::ProcessStatics::Stage::Services);

}  // namespace

Package::Package() = default;
Package::~Package() = default;

// The shared pointer keeps a picture alive for its holder even after the package is removed.
std::shared_ptr<const Picture> Package::GetPicture(std::string_view name) const {
  auto it = pictures_.find(name);
  return it == pictures_.end() ? nullptr : it->second;
}

bool Package::HasComponent(std::string_view name) const {
  return components_.find(name) != components_.end();
}

// Names come out in the map's sorted order, not in the order they were authored.
std::vector<std::string> Package::ComponentNames() const {
  std::vector<std::string> out;
  for (const auto& [name, d] : components_)
    out.push_back(name);
  return out;
}

std::vector<std::string> Package::PictureNames() const {
  std::vector<std::string> out;
  for (const auto& [name, p] : pictures_)
    out.push_back(name);
  return out;
}

void Packages::SetAssetsRoot(std::filesystem::path root) {
  Reg().assetsRoot = std::move(root);
}

const std::filesystem::path& Packages::AssetsRoot() {
  return Reg().assetsRoot;
}

Package& Packages::Load(std::string_view resourcePath) {
  const std::string res(resourcePath);
  // This must come before the join below: joining an absolute path with operator/ would drop the
  // assets root.
  if (!detail::StaysInside(res))
    throw PackageError(res + ": a package path must stay inside the assets folder");
  const std::filesystem::path dir = Reg().assetsRoot / res;
  const std::string folderName = std::filesystem::path(res).filename().string();
  // Only the last folder name is looked up, so FGUI/MainPanel searches for a package registered as
  // MainPanel.
  if (auto it = Reg().packages.find(folderName); it != Reg().packages.end()) return *it->second;

  detail::PackageContent content = detail::ReadPackage(res, dir);
  auto pkg = std::make_unique<Package>();
  pkg->resourcePath_ = res;
  pkg->directory_ = dir;
  pkg->name_ = std::move(content.name);
  pkg->pictures_ = std::move(content.pictures);
  pkg->components_ = std::move(content.components);
  // Taken before the move below, after which pkg may no longer hold the package.
  Package& ref = *pkg;
  Reg().packages.emplace(pkg->name_, std::move(pkg));
  return ref;
}

void Packages::Remove(std::string_view name) {
  auto it = Reg().packages.find(name);
  if (it != Reg().packages.end()) Reg().packages.erase(it);
}

// Drops the packages but leaves the assets root as it is set.
void Packages::Clear() {
  Reg().packages.clear();
}

Package* Packages::Get(std::string_view name) {
  auto it = Reg().packages.find(name);
  return it == Reg().packages.end() ? nullptr : it->second.get();
}

std::unique_ptr<Object> Packages::CreateObject(std::string_view package,
                                               std::string_view component) {
  Package* p = Get(package);
  return p ? p->CreateObject(component) : nullptr;
}

std::unique_ptr<Object> Packages::CreateObjectFromUrl(std::string_view url) {
  const auto parsed = ParseUrl(url);
  return parsed ? CreateObject(parsed->package, parsed->item) : nullptr;
}

std::shared_ptr<const Picture> Packages::GetPicture(std::string_view url) {
  const auto parsed = ParseUrl(url);
  if (!parsed) return nullptr;
  Package* p = Get(parsed->package);
  return p ? p->GetPicture(parsed->item) : nullptr;
}

// After the scheme, MainPanel/Shop gives package MainPanel and item Shop, while /Shop, MainPanel/
// and a/b/c are all refused.
std::optional<ItemUrl> Packages::ParseUrl(std::string_view url) {
  constexpr std::string_view scheme = "ui://";
  if (url.substr(0, scheme.size()) != scheme) return std::nullopt;
  url.remove_prefix(scheme.size());
  const auto slash = url.find('/');
  // The npos test has to come first, because npos + 1 wraps round to 0 and would pass the last
  // test.
  if (slash == std::string_view::npos || slash == 0 || slash + 1 >= url.size()) return std::nullopt;
  const auto item = url.substr(slash + 1);
  if (item.find('/') != std::string_view::npos) return std::nullopt;
  return ItemUrl{std::string(url.substr(0, slash)), std::string(item)};
}

}  // namespace uikit
