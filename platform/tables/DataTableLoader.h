// tables::DataTableLoader: reads the data tables from one folder, one JSON file per sheet
// container (`<Container::kName>.json`, a list of row objects in sheet order), and answers rows
// by their int key. Loading validates every row (TableError names file, row and column:
// missing file, bad JSON, missing or mistyped column, duplicate key). Rows never change after
// loading; pointers to them stay valid for the loader's life.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/tables/RowReader.h"
#include "platform/tables/Sheet.h"
#include "platform/tables/TableError.h"

namespace tables {

class DataTableLoader {
 public:
  explicit DataTableLoader(std::filesystem::path directory) : directory_(std::move(directory)) {}
  DataTableLoader(const DataTableLoader&) = delete;
  DataTableLoader& operator=(const DataTableLoader&) = delete;

  const std::filesystem::path& Directory() const { return directory_; }

  // Loads (or reloads) one container; on error nothing of it is kept.
  template <typename Container>
  const Container& Load() {
    using Row = typename Container::RowType;
    auto table = std::make_unique<Table<Container>>();
    const std::filesystem::path file = directory_ / (std::string(Container::kName) + ".json");
    std::unordered_map<int, int> rowOfKey;
    ForEachRow(file, [&](RowReader& reader) {
      Row row = Row::Read(reader);
      const int key = row.Key();
      const auto [it, fresh] = rowOfKey.emplace(key, reader.RowNumber());
      if (!fresh) {
        reader.Fail(Row::kKeyColumn,
                    "key " + std::to_string(key) + " repeats row " + std::to_string(it->second));
      }
      table->sheet.AddData(row);
    });
    table->sheet.OnAfterSerialized();
    for (std::size_t i = 0; i < table->sheet.elements.size(); ++i)
      table->index.emplace(table->sheet.elements[i].Key(), i);
    table->file = file.string();
    auto& slot = tables_[std::type_index(typeid(Row))];
    slot = std::move(table);
    return static_cast<Table<Container>&>(*slot).sheet;
  }

  // The row with that key, or nullptr (also before its table is loaded).
  template <typename Row>
  const Row* GetData(int key) const {
    const TableBase* base = Find(typeid(Row));
    return base != nullptr ? static_cast<const Row*>(base->Row(key)) : nullptr;
  }

  template <typename Container>
  const Container* GetSheet() const {
    const TableBase* base = Find(typeid(typename Container::RowType));
    return base != nullptr ? &static_cast<const Table<Container>*>(base)->sheet : nullptr;
  }

  // The file a row type was loaded from, for error messages of later checks.
  template <typename Row>
  std::string FileOf() const {
    const TableBase* base = Find(typeid(Row));
    return base != nullptr ? base->file : std::string();
  }

 private:
  struct TableBase {
    virtual ~TableBase() = default;
    virtual const void* Row(int key) const = 0;
    std::string file;
  };
  template <typename Container>
  struct Table final : TableBase {
    Container sheet;
    std::unordered_map<int, std::size_t> index;
    const void* Row(int key) const override {
      const auto it = index.find(key);
      return it != index.end() ? &sheet.elements[it->second] : nullptr;
    }
  };

  static void ForEachRow(const std::filesystem::path& file,
                         const std::function<void(RowReader&)>& readRow);
  const TableBase* Find(const std::type_info& rowType) const {
    const auto it = tables_.find(std::type_index(rowType));
    return it != tables_.end() ? it->second.get() : nullptr;
  }

  std::filesystem::path directory_;
  std::unordered_map<std::type_index, std::unique_ptr<TableBase>> tables_;
};

}  // namespace tables
