// store::Preferences: the player's key-value preferences (int, float, text), kept in the save
// file's `prefs` table behind a write-through cache, so a get never touches SQLite.
// Every set is one committed statement and answers whether the value reached the file; when
// it did not (read-only folder, full disk) an error is logged and the value still holds for
// this run, so play goes on, but it is never reported as saved.
// A get of another kind than the stored one answers the default, as engine preferences do.
// A stored value this build cannot read (a kind of another version) is never overwritten: a
// get answers the default, a set holds for this run only and answers false.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "platform/store/SaveProblem.h"

namespace store {

namespace detail {
class Database;
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};
}  // namespace detail

class Preferences {
 public:
  using Value = std::variant<int, float, std::string>;

  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Every key with its value, for state dumps.
  void ForEach(const std::function<void(const std::string&, const Value&)>& visit) const;

 private:
  friend class SaveFile;
  Preferences(detail::Database& db, const detail::ReportProblem& report);
  void Load();
  bool Set(std::string_view key, Value value);
  // False (logged and reported) for a key holding a value of another version.
  bool MayWrite(std::string_view key, std::string_view what) const;

  detail::Database& db_;
  const detail::ReportProblem& report_;
  std::set<std::string, std::less<>> foreign_;
  std::unordered_map<std::string, Value, detail::StringHash, std::equal_to<>> cache_;
};

}  // namespace store
