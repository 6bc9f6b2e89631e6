// The fields of a fixed list read by slot from any field source: a table's
// current row through its bound fields, a copy of a row through the indexes
// of its layout (found once for the layout's table), any other source (a
// test's values) by name. The claim's payer rows are copies, read side by
// side, and their writers read many fields of each.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "libs/instprepare/field_source.h"

namespace instprepare {

template <const auto& Names>
class SourceFieldSet {
 public:
  static constexpr std::size_t SlotOf(std::string_view name) {
    for (std::size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == name) return i;
    return Names.size();
  }

  // Cheap for another row of the table the set was bound to last.
  void BindTo(const FieldSource& row) {
    copy_ = row.Copy();
    if (copy_ == nullptr) {
      fields_.BindTo(row);
      return;
    }
    const RowLayout* layout = copy_->Layout();
    const DATA4 data = layout != nullptr ? layout->data() : 0;
    if (indexed_ && layout == layout_ && data == data_) return;
    for (std::size_t i = 0; i < Names.size(); ++i) index_[i] = layout != nullptr ? layout->IndexOf(Names[i]) : -1;
    layout_ = layout;
    data_ = data;
    indexed_ = true;
  }

  template <prepcore::FieldLiteral F>
  std::string_view TextView() const {
    return copy_ != nullptr ? copy_->TextAt(index_[slot<F>()]) : fields_.template TextView<F>();
  }
  template <prepcore::FieldLiteral F>
  bool Has() const {
    return copy_ != nullptr ? index_[slot<F>()] >= 0 : fields_.template Has<F>();
  }
  template <prepcore::FieldLiteral F>
  double Number() const {
    return copy_ != nullptr ? copy_->NumberAt(index_[slot<F>()]) : fields_.template Number<F>();
  }
  template <prepcore::FieldLiteral F>
  int Width() const {
    if (copy_ == nullptr) return fields_.template Width<F>();
    const int at = index_[slot<F>()];
    return at >= 0 ? layout_->WidthAt(at) : 0;
  }

  // By a slot worked out while running (SlotOf of a numbered field's first
  // name, plus its number less one).
  std::string_view TextAt(std::size_t slot) const {
    return copy_ != nullptr ? copy_->TextAt(index_[slot]) : fields_.TextAt(slot);
  }
  bool HasAt(std::size_t slot) const { return copy_ != nullptr ? index_[slot] >= 0 : fields_.HasAt(slot); }
  // The same text of a field a claim mostly leaves blank (the numbered
  // diagnoses and procedures): a blank one is told from its stored bytes.
  [[gnu::always_inline]] std::string_view SparseTextAt(std::size_t slot) const {
    if (copy_ == nullptr)
      if (const prepcore::BoundField* f = fields_.BoundAt(slot); f != nullptr && AllBlankBytes(f->StoredBytes()))
        return {};
    return TextAt(slot);
  }
  template <prepcore::FieldLiteral F>
  std::string_view SparseTextView() const {
    return SparseTextAt(slot<F>());
  }

 private:
  template <prepcore::FieldLiteral F>
  static constexpr std::size_t slot() {
    constexpr std::size_t at = SlotOf(F.view());
    static_assert(at < Names.size(), "the field is not in the set's list");
    return at;
  }

  const RowCopy* copy_ = nullptr;
  const RowLayout* layout_ = nullptr;
  DATA4 data_ = 0;
  bool indexed_ = false;
  std::array<int, Names.size()> index_{};
  FieldSet<Names> fields_;
};

// The thread's set of the list bound to the row, for a writer that reads
// one row of its kind at a time: the set keeps its binding from claim to
// claim.
template <const auto& Names>
const SourceFieldSet<Names>& FieldsOf(const FieldSource& row) {
  thread_local SourceFieldSet<Names> set;
  set.BindTo(row);
  return set;
}

}  // namespace instprepare
