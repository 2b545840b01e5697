/*
 * Finds resource files under one root and caches their text and parsed JSON. A load looks in its
 * cache first; on a miss, Resolve checks the path's form, tries the extensions and confirms that
 * the real file lies under the root, and only then is it read. A failure throws before anything is
 * cached, so the next call tries again. The store has no lock.
 */
#include "platform/engine/Resources.h"

#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/base/Json.h"
#include "platform/base/ProcessStatics.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Store {
  fs::path root = "assets";
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> texts;
  std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> jsons;
};

Store& S() {
  static Store store;
  return store;
}

const platform::ResetOnStop clearOnStop([] { Resources::ClearCache(); },
                                        platform::ProcessStatics::Stage::Services);

std::string Quoted(std::string_view path) {
  return "'" + std::string(path) + "'";
}

// Lexical checks first: they need no file system and catch the plain escapes.
void CheckShape(std::string_view path) {
  if (path.empty()) throw ResourceError("resource path is empty");
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
    throw ResourceError("resource path " + Quoted(path) + " is refused: bad character");
  if (path.front() == '/' || (path.size() > 1 && path[1] == ':'))
    throw ResourceError("resource path " + Quoted(path) + " is refused: it is absolute");
  // Compares whole components, so "a/../b" is refused while "a..b" passes.
  std::string_view rest = path;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part == "..")
      throw ResourceError("resource path " + Quoted(path) + " is refused: it leaves the root");
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
}

// Compares resolved paths component by component, because a plain prefix test would take
// "/data/assets2" to be inside "/data/assets". Resolving follows symbolic links, so a link that
// points out of the root fails. A path that cannot be resolved counts as outside.
bool Inside(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(file, ec);
  if (ec) return false;
  const fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return false;
  auto b = base.begin();
  auto r = real.begin();
  for (; b != base.end(); ++b, ++r) {
    if (b->empty()) continue;  // trailing separator
    if (r == real.end() || *r != *b) return false;
  }
  return true;
}

std::string ReadAll(const fs::path& file, std::string_view path) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw ResourceError("resource " + Quoted(path) + " cannot be read (" + file.string() + ")");
  std::ostringstream out;
  // For an empty file this sets the fail bit on out, not on in, so the result is an empty string
  // and not an error.
  out << in.rdbuf();
  if (in.bad()) throw ResourceError("resource " + Quoted(path) + " cannot be read");
  return std::move(out).str();
}

}  // namespace

void Resources::SetRoot(const fs::path& root) {
  S().root = root;
  // Entries are keyed by the path within the root, so old ones would otherwise answer for the new
  // root.
  ClearCache();
}

const fs::path& Resources::Root() {
  return S().root;
}

fs::path Resources::Resolve(std::string_view path) {
  CheckShape(path);
  const fs::path base = S().root / fs::path(std::string(path));
  std::error_code ec;
  // The exact name comes first: "levels/one" is tried as written, then as "levels/one.json" and
  // "levels/one.txt". A directory of that name is passed over.
  for (const char* ext : {"", ".json", ".txt"}) {
    fs::path candidate = base;
    // Appends to the file name, so "a.b" becomes "a.b.json"; replacing the extension would lose
    // the ".b".
    candidate += ext;
    if (!fs::is_regular_file(candidate, ec)) continue;
    if (!Inside(candidate, S().root))
      throw ResourceError("resource path " + Quoted(path) + " is refused: it leaves the root");
    return candidate;
  }
  throw ResourceError("resource " + Quoted(path) + " not found under " + S().root.string());
}

// False for a refused path as well as for a missing file.
bool Resources::Exists(std::string_view path) {
  try {
    Resolve(path);
    return true;
  } catch (const ResourceError&) {
    return false;
  }
}

std::shared_ptr<const std::string> Resources::LoadText(std::string_view path) {
  auto& cache = S().texts;
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  auto text = std::make_shared<const std::string>(ReadAll(Resolve(path), path));
  // Keyed by the path as the caller wrote it, so "a" and "a.json" can hold the same file twice.
  cache.emplace(std::string(path), text);
  return text;
}

std::shared_ptr<const nlohmann::json> Resources::LoadJson(std::string_view path) {
  auto& cache = S().jsons;
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  const fs::path file = Resolve(path);
  // Read directly and not through LoadText, so the source text does not stay cached beside the
  // parsed document.
  const std::string text = ReadAll(file, path);
  nlohmann::json doc;
  try {
    doc = platform::ParseJson(text);
  } catch (const platform::JsonError& e) {
    throw ResourceError("resource " + Quoted(path) + " (" + file.string() +
                        ") is not valid JSON: " + e.what());
  }
  auto shared = std::make_shared<const nlohmann::json>(std::move(doc));
  cache.emplace(std::string(path), shared);
  return shared;
}

// Drops only the cache's own references; callers that hold a loaded text or document keep it.
void Resources::ClearCache() {
  S().texts.clear();
  S().jsons.clear();
}

}  // namespace engine
