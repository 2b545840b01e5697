// tables::Sheet<Row>: the rows of one authored sheet in sheet order, the container a table file
// is loaded into. A game's sheet containers derive from it and name their file with kName.
// Row types provide: static Row Read(RowReader&), int Key() const, static constexpr const
// char* kKeyColumn, and the hook void OnAfterSerialized().
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace tables {

template <typename Row>
class Sheet {
 public:
  using RowType = Row;

  std::vector<Row> elements;

  void AddData(const Row& row) { elements.push_back(row); }
  // A row of another type takes its place as an empty entry, as the authoring tool did.
  template <typename Other>
  requires(!std::is_convertible_v<const Other&, const Row&>) void AddData(const Other&) {
    elements.emplace_back();
  }

  int GetDataCount() const { return static_cast<int>(elements.size()); }

  const Row& GetData(int index) const {
    if (index < 0 || index >= GetDataCount()) {
      throw std::out_of_range("sheet row " + std::to_string(index) + " outside 0.." +
                              std::to_string(GetDataCount() - 1));
    }
    return elements[static_cast<std::size_t>(index)];
  }

  void OnAfterSerialized() {
    for (Row& row : elements)
      row.OnAfterSerialized();
  }
};

}  // namespace tables
