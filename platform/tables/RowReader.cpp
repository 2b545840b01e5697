/*
 * Turns the columns of one JSON row into C++ values and refuses those that do not fit. The typed
 * getters go through Column, which finds the value and notes its name in read_, then check the
 * JSON type and throw through Fail. UnreadColumns compares the row with read_, so its answer is
 * useful only once the row has been read.
 */
#include "platform/tables/RowReader.h"

#include <climits>
#include <nlohmann/json.hpp>

#include "platform/tables/TableError.h"

namespace tables {
namespace {

std::string Shown(const nlohmann::json& value) {
  std::string text = value.dump();
  // Keeps messages short: 37 bytes and three dots make 40.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return std::string(value.type_name()) + " " + text;
}

bool AsInt(const nlohmann::json& value, int& out) {
  // A number written as 3.0 is parsed as floating point, so it is refused even though it is whole.
  if (!value.is_number_integer()) return false;
  // Unsigned values are compared as unsigned: read as long long, 18446744073709551615 would become
  // -1 and pass the range test below.
  if (value.is_number_unsigned()) {
    const auto v = value.get<unsigned long long>();
    if (v > static_cast<unsigned long long>(INT_MAX)) return false;
    out = static_cast<int>(v);
    return true;
  }
  const auto v = value.get<long long>();
  if (v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// Keeps references to row and file, so both must outlive the reader.
RowReader::RowReader(const nlohmann::json& row, const std::string& file, int rowNumber)
    : row_(row), file_(file), rowNumber_(rowNumber) {}

void RowReader::Fail(std::string_view column, std::string_view problem) const {
  throw TableError(file_, rowNumber_, std::string(column), std::string(problem));
}

const nlohmann::json& RowReader::Column(std::string_view column) {
  const auto it = row_.find(column);
  if (it == row_.end()) Fail(column, "missing");
  read_.emplace(column);
  return *it;
}

int RowReader::Int(std::string_view column) {
  const nlohmann::json& value = Column(column);
  int out = 0;
  if (!AsInt(value, out)) Fail(column, "expected an int, found " + Shown(value));
  return out;
}

float RowReader::Float(std::string_view column) {
  const nlohmann::json& value = Column(column);
  if (!value.is_number()) Fail(column, "expected a number, found " + Shown(value));
  const double v = value.get<double>();
  // Tested as a double, because casting a value beyond float's range is undefined. The limit lies
  // just under the largest float, about 3.403e38.
  if (v > 3.4e38 || v < -3.4e38) Fail(column, "number out of range: " + value.dump());
  return static_cast<float>(v);
}

std::string RowReader::Text(std::string_view column) {
  const nlohmann::json& value = Column(column);
  if (!value.is_string()) Fail(column, "expected a text, found " + Shown(value));
  return value.get<std::string>();
}

std::vector<int> RowReader::IntArray(std::string_view column) {
  const nlohmann::json& value = Column(column);
  if (!value.is_array()) Fail(column, "expected a list of ints, found " + Shown(value));
  std::vector<int> out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    int v = 0;
    // One bad entry rejects the whole column. Entries are counted from 1 in the message: for [7,
    // "x"] it names entry 2.
    if (!AsInt(value[i], v)) {
      Fail(column,
           "entry " + std::to_string(i + 1) + ": expected an int, found " + Shown(value[i]));
    }
    out.push_back(v);
  }
  return out;
}

std::vector<std::string> RowReader::UnreadColumns() const {
  std::vector<std::string> unread;
  for (const auto& [name, value] : row_.items()) {
    if (read_.find(name) == read_.end()) unread.push_back(name);
  }
  return unread;
}

}  // namespace tables
