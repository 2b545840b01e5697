/*
 * Serves int lists and byte records from a cache that Load fills from the objects table; reads
 * never go to the database. A set or delete changes the cache whether or not the database took it,
 * so the running program sees its latest value while the result tells what was saved. Keys whose
 * stored text is not an int list go into foreign_ and are not written over.
 */
#include "platform/store/ObjectStore.h"

#include <climits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/base/Log.h"
#include "platform/store/Database.h"

namespace store {
namespace {

// An empty span gives [] and the values 3 and -1 give [3,-1], JSON that ParseList reads back.
std::string ListText(std::span<const int> values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(values[i]);
  }
  text += ']';
  return text;
}

// One item that is no int refuses the whole list, as in [1,2.5], or in [3000000000], which is
// above INT_MAX. Text that is not JSON parses without throwing to a value that is no array.
std::optional<std::vector<int>> ParseList(std::string_view text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_array()) return std::nullopt;
  std::vector<int> values;
  values.reserve(json.size());
  for (const auto& item : json) {
    if (!item.is_number_integer()) return std::nullopt;
    const auto v = item.get<long long>();
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    values.push_back(static_cast<int>(v));
  }
  return values;
}

}  // namespace

ObjectStore::ObjectStore(detail::Database& db, const detail::ReportProblem& report)
    : db_(db), report_(report) {}

bool ObjectStore::MayWrite(std::string_view key, std::string_view what) const {
  return detail::MayWriteOver(foreign_, key, what, "an object", report_);
}

bool ObjectStore::Saved(bool saved, std::string_view key, std::string_view what) const {
  // For a foreign key MayWrite has already logged and reported; the database's last failure would
  // be an unrelated one.
  if (!saved && foreign_.find(key) == foreign_.end())
    detail::ReportUnsaved(db_, std::string(what) + " \"" + std::string(key) + "\"", report_);
  return saved;
}

void ObjectStore::Load() {
  cache_.clear();
  foreign_.clear();
  db_.ForEachObject([this](const detail::Database::ObjectRow& row) {
    std::string key(row.key);
    if (row.blob) {
      cache_.insert_or_assign(std::move(key), Record{std::string(row.bytes)});
    } else if (auto list = ParseList(row.bytes)) {
      cache_.insert_or_assign(std::move(key), std::move(*list));
    } else {
      platform::Log::Warning("save: object \"" + key + "\" is not a list of ints; kept, not used");
      foreign_.insert(std::move(key));
    }
  });
}

std::optional<std::vector<int>> ObjectStore::GetIntList(std::string_view key) const {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return std::nullopt;
  if (const auto* list = std::get_if<std::vector<int>>(&it->second)) return *list;
  return std::nullopt;
}

bool ObjectStore::SetIntList(std::string_view key, std::span<const int> values) {
  const bool saved = MayWrite(key, "list") && db_.UpsertObjectText(key, ListText(values));
  std::vector<int> copy(values.begin(), values.end());
  if (const auto it = cache_.find(key); it != cache_.end()) {
    it->second = std::move(copy);
  } else {
    cache_.emplace(std::string(key), std::move(copy));
  }
  return Saved(saved, key, "list");
}

std::optional<std::string> ObjectStore::GetRecord(std::string_view key) const {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return std::nullopt;
  if (const auto* record = std::get_if<Record>(&it->second)) return record->bytes;
  return std::nullopt;
}

bool ObjectStore::SetRecord(std::string_view key, std::string_view bytes) {
  const bool saved = MayWrite(key, "record") && db_.UpsertObjectBlob(key, bytes);
  Record record{std::string(bytes)};
  if (const auto it = cache_.find(key); it != cache_.end()) {
    it->second = std::move(record);
  } else {
    cache_.emplace(std::string(key), std::move(record));
  }
  return Saved(saved, key, "record");
}

// A foreign key is missing here until a set puts a value in the cache.
bool ObjectStore::Has(std::string_view key) const {
  return cache_.find(key) != cache_.end();
}

// Deleting an absent key succeeds. If the database fails, the object is gone from the cache but
// returns with the next Load.
bool ObjectStore::Delete(std::string_view key) {
  if (const auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
  const bool saved = MayWrite(key, "deleting") && db_.DeleteObject(key);
  return Saved(saved, key, "deleting");
}

}  // namespace store
