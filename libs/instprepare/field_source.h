// The fields of one table row as the record writers read them: trimmed
// text, a number, and whether the site's structure has the field at all.
// The run reads the current row of a session table; tests give a map.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/literal_key_cache.h"
#include "libs/prepcore/row_field_set.h"

namespace instprepare {

// Whether stored bytes are all blanks, so their text reads empty without a
// trim; false for none (a memo's or a missing field's text is read anew).
// Up to 32 bytes as the core tells a short field; names and addresses wider
// than that sixteen bytes at a time, the last block over the bytes left.
[[gnu::always_inline]] inline bool AllBlankBytes(std::string_view bytes) {
  const char* at = bytes.data();
  const std::size_t size = bytes.size();
  if (size <= 32) return prepcore::ShortFieldIsBlank(at, size);
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  const auto blank16 = [&](const char* from) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), blanks)) ==
           0xFFFF;
  };
  for (std::size_t i = 0; i + 16 <= size; i += 16)
    if (!blank16(at + i)) return false;
  return blank16(at + size - 16);
#else
  return bytes.find_first_not_of(' ') == std::string_view::npos;
#endif
}

class FieldSource {
 public:
  virtual ~FieldSource() = default;
  virtual bool Has(std::string_view field) const = 0;
  // Trimmed; empty for a field the structure lacks.
  std::string Text(std::string_view field) const { return std::string(TextView(field)); }
  // The same text in place, valid until the row changes or the field is
  // read again: the writers copy most texts straight into a record.
  virtual std::string_view TextView(std::string_view field) const = 0;
  virtual double Number(std::string_view field) const = 0;
  // The field's declared width; 0 when the structure lacks it.
  virtual int Width(std::string_view field) const = 0;
  // The table whose current row these are; none for a copy or a test's
  // values.
  virtual const prepcore::BoundTable* Table() const { return nullptr; }
  // The row copy these are; none for any other source. Binding a set asks
  // for it each claim: cheaper than a cast.
  virtual const class RowCopy* Copy() const { return nullptr; }
  // The kept row these are; none for any other source.
  virtual const class KeptRow* Kept() const { return nullptr; }
};

// The fields of a fixed list read by slot: bound once over a table's row,
// by name from any other source.
template <const auto& Names>
using FieldSet = prepcore::RowFieldSet<Names, FieldSource>;

class TableFieldSource : public FieldSource {
 public:
  explicit TableFieldSource(const prepcore::BoundTable& table) : table_(table) {}
  bool Has(std::string_view field) const override { return table_.Has(field); }
  std::string_view TextView(std::string_view field) const override { return table_.TextView(field); }
  double Number(std::string_view field) const override { return table_.Number(field); }
  int Width(std::string_view field) const override { return table_.Width(field); }
  const prepcore::BoundTable* Table() const override { return &table_; }

 private:
  const prepcore::BoundTable& table_;
};

// The fields named are those of the structure; the others are missing.
class MapFieldSource : public FieldSource {
 public:
  MapFieldSource() = default;
  explicit MapFieldSource(std::map<std::string, std::string, std::less<>> values) : values_(std::move(values)) {}
  bool Has(std::string_view field) const override { return values_.find(field) != values_.end(); }
  std::string_view TextView(std::string_view field) const override;
  double Number(std::string_view field) const override;
  // 1 for a field present, unless set.
  int Width(std::string_view field) const override;
  void Set(const std::string& field, std::string value) { values_[field] = std::move(value); }
  void SetWidth(const std::string& field, int width) { widths_[field] = width; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, int, std::less<>> widths_;
};

// The fields of one table found once, for copies of its rows.
class RowLayout {
 public:
  RowLayout() = default;
  explicit RowLayout(DATA4 data);
  DATA4 data() const { return data_; }
  // -1 for a field the structure lacks. The writers pass the same literal
  // each time: its address finds the field in its slot without a call.
  int IndexOf(std::string_view field) const {
    if (field.size() <= kRecentName) {
      std::size_t i = recentHome(field.data());
      for (std::size_t probe = 0; probe < kRecentProbes; ++probe, i = (i + 1) % kRecentSlots) {
        const Recent& r = recent_[i];
        if (r.at == nullptr) break;
        if (r.at == field.data() && r.size == field.size() &&
            prepcore::SameShortName(r.name.data(), field.data(), field.size()))
          return r.index;
      }
    }
    return find(field);
  }
  int WidthAt(int index) const { return fields_[static_cast<std::size_t>(index)].width; }
  std::size_t Size() const { return fields_.size(); }
  // Whether the field's text is in the current row's stored bytes (a field
  // the structure lacks reads empty from any row); a memo's is not.
  bool InStoredBytes(std::string_view field) const {
    const int at = IndexOf(field);
    return at < 0 || fields_[static_cast<std::size_t>(at)].stored;
  }
  // The current row's stored bytes in place, valid until the row changes.
  std::string_view StoredBytes() const { return {stored_ != nullptr ? stored_ : "", storedSize_}; }

 private:
  friend class RowCopy;
  struct Field {
    FIELD4 field = 0;
    int width = 0;
    bool memo = false;
    // A field whose text is its stored bytes: where they lie in the record
    // buffer (which stays at one address while the table is open), from
    // the first such field's.
    bool stored = false;
    std::size_t offset = 0;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  using Index = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;
  int find(std::string_view field) const;
  // A slot holds the name (field names are short) and its index; it still
  // compares the name, as a name built in a reused buffer comes back at one
  // address with other text. A name whose home slot another holds takes the
  // first free one after it (the writers' payer fields meet on a few), and
  // past the probes the overflow cache, so names do not push each other out
  // row by row.
  static constexpr std::size_t kRecentName = 24;
  static constexpr std::size_t kRecentSlots = 512;
  static constexpr std::size_t kRecentProbes = 8;
  struct Recent {
    const char* at = nullptr;
    std::uint32_t size = 0;
    int index = -1;
    std::array<char, kRecentName> name{};
  };
  // Literals lie a few bytes apart: every bit of the address counts.
  static std::size_t recentHome(const char* name) {
    const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name));
    return static_cast<std::size_t>((at * 0x9E3779B97F4A7C15ull) >> 55) % kRecentSlots;
  }
  // The writers look the same literal names up many times a row; names the
  // structure lacks are kept too, as -1.
  DATA4 data_ = 0;
  std::vector<Field> fields_;
  // The fields not in the stored bytes (memos, binary ones), which a copy
  // reads one by one.
  std::vector<std::size_t> unstored_;
  // The part of the record buffer the stored fields lie in.
  const char* stored_ = nullptr;
  std::size_t storedSize_ = 0;
  mutable Index index_;
  mutable std::array<Recent, kRecentSlots> recent_{};
  // Holds the index's own names.
  mutable prepcore::LiteralKeyCache<int, 64> overflow_;
};

// Every field of a table's current row, so that rows of one table can be
// read side by side; reads like a map of the row's texts and widths. The
// row's stored bytes are copied whole, and a field's text is cut from them
// when it is read: a row has many fields and the writers read few.
class RowCopy : public FieldSource {
 public:
  RowCopy() = default;
  // Copies the layout's table's current row.
  void Take(const RowLayout& layout);
  bool Has(std::string_view field) const override { return layout_ != nullptr && layout_->IndexOf(field) >= 0; }
  std::string_view TextView(std::string_view field) const override;
  double Number(std::string_view field) const override;
  int Width(std::string_view field) const override;
  const RowCopy* Copy() const override { return this; }
  // By the field's index in the layout (IndexOf; -1 reads empty): a reader
  // of the same fields claim after claim finds their indexes once.
  const RowLayout* Layout() const { return layout_; }
  std::string_view TextAt(int index) const {
    if (index < 0) return {};
    const Span& span = spans_[static_cast<std::size_t>(index)];
    if (span.row == row_) return {stored_.data() + span.at, span.size};
    return firstRead(index);
  }
  double NumberAt(int index) const;

 private:
  std::string_view firstRead(int index) const;

  const RowLayout* layout_ = nullptr;
  std::string stored_;
  std::vector<std::string> others_;  // the texts of the other fields, trimmed
  // Where each stored field's text lies in stored_, found on its first read
  // of the row: a span of another row's number is unread, so a row taken
  // marks none.
  struct Span {
    std::uint32_t at = 0, size = 0, row = 0;
  };
  mutable std::vector<Span> spans_;
  std::uint32_t row_ = 0;
};

// A table row as a reader copied its stored bytes (as the table's RowLayout
// lays them out) moments before, read as the row itself would read: a
// field set bound to the table's fields reads the copy in place
// (LineRowFields); a field outside the bytes, or one asked by name, is read
// from the table gone back to the row. No Table(): a reader that knows only
// the current row reads it by name.
class KeptRow : public FieldSource {
 public:
  KeptRow(const prepcore::BoundTable& table, const RowLayout& layout) : table_(table), layout_(layout) {}
  void Point(std::string_view stored, long row) {
    stored_ = stored;
    row_ = row;
  }
  const prepcore::BoundTable& Bound() const { return table_; }
  const RowLayout& Layout() const { return layout_; }
  std::string_view Stored() const { return stored_; }
  // Makes the row the table's current one; false when it cannot.
  bool GoTo() const;
  bool Has(std::string_view field) const override { return table_.Has(field); }
  std::string_view TextView(std::string_view field) const override {
    return GoTo() ? table_.TextView(field) : std::string_view();
  }
  double Number(std::string_view field) const override { return GoTo() ? table_.Number(field) : 0.0; }
  int Width(std::string_view field) const override { return table_.Width(field); }
  const KeptRow* Kept() const override { return this; }

 private:
  const prepcore::BoundTable& table_;
  const RowLayout& layout_;
  std::string_view stored_;
  long row_ = 0;
};

}  // namespace instprepare
