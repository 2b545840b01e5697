/*
 * Loads the preference rows into an in-memory map, answers gets from that map alone, and passes
 * sets and deletes on to the database as well. A row that fits no known pairing of kind and
 * storage type puts its key into foreign_ instead of cache_, and MayWrite consults that set before
 * a single key is written or deleted. The three typed setters funnel through Set, which updates
 * the map even when the database refuses, so the map can be ahead of the file.
 */
#include "platform/store/Preferences.h"

#include <climits>
#include <string>

#include "platform/base/Log.h"
#include "platform/store/Database.h"

namespace store {

Preferences::Preferences(detail::Database& db, const detail::ReportProblem& report)
    : db_(db), report_(report) {}

bool Preferences::MayWrite(std::string_view key, std::string_view what) const {
  return detail::MayWriteOver(foreign_, key, what, "a value", report_);
}

void Preferences::Load() {
  cache_.clear();
  foreign_.clear();
  db_.ForEachPref([this](const detail::Database::PrefRow& row) {
    std::string key(row.key);
    // The range is tested before the cast: 3000000000 fits an SQLite integer but not an int, so
    // such a row goes to foreign_ rather than being cut down.
    if (row.kind == detail::Database::kInt && row.type == 1 /* SQLITE_INTEGER */ &&
        row.integer >= INT_MIN && row.integer <= INT_MAX) {
      cache_.insert_or_assign(std::move(key), static_cast<int>(row.integer));
    } else if (row.kind == detail::Database::kFloat && (row.type == 1 || row.type == 2)) {
      // SQLite may hand back a whole number such as 2.0 as an integer, depending on the column's
      // affinity, so both numeric storage types count as a float.
      cache_.insert_or_assign(std::move(key), static_cast<float>(row.real));
    } else if (row.kind == detail::Database::kText && row.type == 3 /* SQLITE_TEXT */) {
      cache_.insert_or_assign(std::move(key), std::string(row.text));
    } else {
      platform::Log::Warning("save: preference \"" + key +
                             "\" has a value this version cannot read; kept, not used");
      foreign_.insert(std::move(key));
    }
  });
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return defaultValue;
  // Kinds are not converted: after SetInt with 3, this answers the default, not 3.0.
  const float* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = cache_.find(key);
  if (it != cache_.end()) {
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(defaultValue);
}

bool Preferences::Set(std::string_view key, Value value) {
  // Asked once and kept, because a refusal has already been reported by MayWrite; the test at the
  // end uses it to avoid a second report for the same set.
  const bool mayWrite = MayWrite(key, "setting");
  bool saved = false;
  if (!mayWrite) {
    // Kept as it is: the value below holds for this run only.
  } else if (const int* i = std::get_if<int>(&value)) {
    saved = db_.UpsertPrefInt(key, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    saved = db_.UpsertPrefFloat(key, *f);
  } else {
    saved = db_.UpsertPrefText(key, std::get<std::string>(value));
  }
  // The value holds for this run either way, so play goes on; only the answer says saved.
  const auto it = cache_.find(key);
  if (it != cache_.end()) {
    // Replacing the whole variant lets a key change its kind. The move must come after the
    // database writes, which read from value.
    it->second = std::move(value);
  } else {
    cache_.emplace(std::string(key), std::move(value));
  }
  if (!saved && mayWrite) detail::ReportUnsaved(db_, "\"" + std::string(key) + "\"", report_);
  return saved;
}

bool Preferences::SetInt(std::string_view key, int value) {
  return Set(key, value);
}
bool Preferences::SetFloat(std::string_view key, float value) {
  return Set(key, value);
}
bool Preferences::SetString(std::string_view key, std::string_view value) {
  return Set(key, std::string(value));
}

// Looks at the cache only, so a key held in foreign_ counts as absent until a set gives it a value
// for this run.
bool Preferences::HasKey(std::string_view key) const {
  return cache_.find(key) != cache_.end();
}

bool Preferences::DeleteKey(std::string_view key) {
  // The key leaves the cache first, so it is gone for this run even when the row stays in the
  // file; the next Load would bring it back.
  if (const auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
  if (!MayWrite(key, "deleting")) return false;
  const bool saved = db_.DeletePref(key);
  if (!saved) detail::ReportUnsaved(db_, "deleting \"" + std::string(key) + "\"", report_);
  return saved;
}

bool Preferences::DeleteAll() {
  const bool saved = db_.DeleteAllPrefs();
  cache_.clear();
  // After a failed clear the unreadable rows are still in the file, so their keys must stay
  // guarded.
  if (saved) foreign_.clear();
  if (!saved) detail::ReportUnsaved(db_, "clearing the preferences", report_);
  return saved;
}

// The order is that of the hash map, so it is unspecified. The visitor must not set or delete
// keys, as that can invalidate the running iteration.
void Preferences::ForEach(
    const std::function<void(const std::string&, const Value&)>& visit) const {
  for (const auto& [key, value] : cache_)
    visit(key, value);
}

}  // namespace store
