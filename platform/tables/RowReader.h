// tables::RowReader: typed access to the columns of one row while a table loads. A missing or
// mistyped column throws a TableError naming file, row and column; a row type may reject a
// value of its own with Fail. Columns the row type never asks for are reported as warnings
// (a misspelt column name shows up as a missing column and an unknown one).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

class RowReader {
 public:
  RowReader(const nlohmann::json& row, const std::string& file, int rowNumber);

  int Int(std::string_view column);
  float Float(std::string_view column);
  std::string Text(std::string_view column);
  std::vector<int> IntArray(std::string_view column);

  [[noreturn]] void Fail(std::string_view column, std::string_view problem) const;

  const std::string& File() const { return file_; }
  int RowNumber() const { return rowNumber_; }
  // Columns present in the row that were never read.
  std::vector<std::string> UnreadColumns() const;

 private:
  const nlohmann::json& Column(std::string_view column);

  const nlohmann::json& row_;
  const std::string& file_;
  int rowNumber_;
  std::set<std::string, std::less<>> read_;
};

}  // namespace tables
