/*
 * Reads a whole JSON table file, hands its rows one by one to a callback through a RowReader, and
 * stops with a TableError at the first problem.
 */
#include "platform/tables/DataTableLoader.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/base/Json.h"
#include "platform/base/Log.h"

namespace tables {

void DataTableLoader::ForEachRow(const std::filesystem::path& file,
                                 const std::function<void(RowReader&)>& readRow) {
  const std::string name = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TableError(name, 0, "", "cannot open the table file");
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json rows;
  try {
    rows = platform::ParseJson(text.str());
  } catch (const platform::JsonError& e) {
    throw TableError(name, 0, "", std::string("not valid JSON: ") + e.what());
  }
  if (!rows.is_array()) throw TableError(name, 0, "", "expected a list of rows");
  // Rows are counted from 1; the errors above pass 0 because they concern no single row.
  int rowNumber = 0;
  for (const nlohmann::json& row : rows) {
    ++rowNumber;
    if (!row.is_object()) throw TableError(name, rowNumber, "", "expected an object of columns");
    RowReader reader(row, name, rowNumber);
    readRow(reader);
    // Must come after readRow, since the reader learns which columns are known only by being asked
    // for them. A leftover column is logged and does not stop the load.
    for (const std::string& column : reader.UnreadColumns()) {
      platform::Log::Warning(name + ": row " + std::to_string(rowNumber) + ", column \"" + column +
                             "\": unknown column, ignored");
    }
  }
}

}  // namespace tables
