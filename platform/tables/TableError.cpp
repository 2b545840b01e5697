/*
 * Builds one readable message from the location parts that are known, such as `items: row 3,
 * column "Id": bad value`, and keeps the parts for callers.
 */
#include "platform/tables/TableError.h"

namespace tables {
namespace {

std::string Compose(const std::string& file, int row, const std::string& column,
                    const std::string& problem) {
  std::string text = file;
  if (row > 0) text += ": row " + std::to_string(row);
  if (!column.empty()) text += (row > 0 ? ", column \"" : ": column \"") + column + "\"";
  return text + ": " + problem;
}

}  // namespace

// The base is initialised first, so Compose reads file and column before they are moved from.
TableError::TableError(std::string file, int row, std::string column, const std::string& problem)
    : std::runtime_error(Compose(file, row, column, problem)),
      file_(std::move(file)),
      row_(row),
      column_(std::move(column)) {}

}  // namespace tables
