// The fields of a fixed list read from a row by slot. A row over a table's
// current record (its Table() names the table) is bound once, again only
// for another table, and read without a lookup by name; any other row (a
// copy, a test's values) is read by name, so the same writer serves both.
// Row needs Table(), Has(), TextView(), Number() and Width() by name.
#pragma once

#include <string_view>

#include "libs/prepcore/bound_table.h"

namespace prepcore {

template <const auto& Names, class Row>
class RowFieldSet {
 public:
  void BindTo(const Row& row) {
    row_ = &row;
    table_ = row.Table() != nullptr && row.Table()->IsOpen();
    if (table_) set_.BindTo(*row.Table());
  }
  template <FieldLiteral F>
  std::string_view TextView() const {
    return table_ ? set_.template Get<F>().TextView() : row_->TextView(F.view());
  }
  template <FieldLiteral F>
  bool Has() const {
    return table_ ? set_.template Get<F>().Has() : row_->Has(F.view());
  }
  template <FieldLiteral F>
  double Number() const {
    return table_ ? set_.template Get<F>().Number() : row_->Number(F.view());
  }
  template <FieldLiteral F>
  int Width() const {
    return table_ ? set_.template Get<F>().Width() : row_->Width(F.view());
  }
  // By the field's place in the list, worked out while running (numbered
  // fields).
  std::string_view TextAt(std::size_t slot) const {
    return table_ ? set_.At(slot).TextView() : row_->TextView(Names[slot]);
  }
  bool HasAt(std::size_t slot) const { return table_ ? set_.At(slot).Has() : row_->Has(Names[slot]); }
  // The slot's bound field; none for a row read by name.
  const BoundField* BoundAt(std::size_t slot) const { return table_ ? &set_.At(slot) : nullptr; }

 private:
  const Row* row_ = nullptr;
  bool table_ = false;
  BoundFieldSet<Names> set_;
};

}  // namespace prepcore
