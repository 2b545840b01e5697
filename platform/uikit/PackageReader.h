// Internal to uikit: reads and validates one package folder (package.json, pictures/*.json and
// one file per component) into the descriptions Package::CreateObject builds from. Every fault
// throws PackageError naming the file and the item.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/uikit/PackageDesc.h"
#include "platform/uikit/Picture.h"

namespace uikit::detail {

struct PackageContent {
  std::string name;
  std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures;
  std::map<std::string, std::unique_ptr<ComponentDesc>, std::less<>> components;
};

// A relative path with no ".." that cannot leave the folder it is read against.
bool StaysInside(const std::string& path);

// The package at resource path `resourcePath`, read from the folder `dir`.
PackageContent ReadPackage(const std::string& resourcePath, const std::filesystem::path& dir);

}  // namespace uikit::detail
