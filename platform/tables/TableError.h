// tables::TableError: a data table that cannot be used. The message names the file and, where
// they apply, the row (1-based, in sheet order) and the column, so a designer can go straight
// to the cell.
#pragma once

#include <stdexcept>
#include <string>

namespace tables {

class TableError : public std::runtime_error {
 public:
  TableError(std::string file, int row, std::string column, const std::string& problem);

  const std::string& File() const { return file_; }
  int Row() const { return row_; }  // 0 when the whole file is at fault
  const std::string& Column() const { return column_; }

 private:
  std::string file_;
  int row_;
  std::string column_;
};

}  // namespace tables
