// store::ObjectStore: named objects beside the preferences in the save file's `objects` table:
// lists of ints (rankings, the sign-in list) and small records (bytes, usually JSON text).
// Same promises as Preferences: write-through cache, one committed statement per set, a set
// answers false and logs an error when the value did not reach the file, and a stored object
// this build cannot read is kept and never overwritten.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/store/Preferences.h"

namespace store {

class ObjectStore {
 public:
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  // nullopt when nothing is stored under the key or it holds a record.
  std::optional<std::vector<int>> GetIntList(std::string_view key) const;
  bool SetIntList(std::string_view key, std::span<const int> values);

  // nullopt when nothing is stored under the key or it holds a list.
  std::optional<std::string> GetRecord(std::string_view key) const;
  bool SetRecord(std::string_view key, std::string_view bytes);

  bool Has(std::string_view key) const;
  bool Delete(std::string_view key);

 private:
  friend class SaveFile;
  struct Record {
    std::string bytes;
  };
  using Object = std::variant<std::vector<int>, Record>;

  ObjectStore(detail::Database& db, const detail::ReportProblem& report);
  void Load();
  bool MayWrite(std::string_view key, std::string_view what) const;
  bool Saved(bool saved, std::string_view key, std::string_view what) const;

  detail::Database& db_;
  const detail::ReportProblem& report_;
  std::set<std::string, std::less<>> foreign_;
  std::unordered_map<std::string, Object, detail::StringHash, std::equal_to<>> cache_;
};

}  // namespace store
