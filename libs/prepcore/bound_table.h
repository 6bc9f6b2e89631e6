// A table of a prepare run whose fields are found by name on first use and
// kept: a field the site's structure lacks reads as empty text and 0, so one
// reader serves the older and the newer structures of a table.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/include/engine4.h"

namespace prepcore {

// One field of a BoundTable, found once: it reads the table's current row
// without any lookup by name. A field the table lacks (or a handle of no
// table) reads as empty text and 0. Valid while the table stays open.
// The value of a stored number of plain digits ("  -12.50", "7", ".5"), as
// the engine's conversion gives it; false for any other text (exponents,
// more digits than a double holds exactly), which the caller converts the
// engine's way. Only while the locale's decimal point is ".".
bool ParsePlainDecimal(const char* bytes, std::size_t width, double& value);

// A field's stored bytes as its text reads (f4str's text): up to the first
// NUL, trimmed.
std::string_view StoredText(const char* bytes, std::size_t width);

class BoundField {
 public:
  BoundField() = default;

  FIELD4 field() const { return field_; }
  bool Has() const { return field_ != 0; }
  // The declared width; 0 when the table lacks the field.
  int Width() const { return field_ != 0 ? static_cast<int>(f4len(field_)) : 0; }
  // Trimmed text; a memo field's whole text. The view points into the
  // table's record buffer (a memo or binary field: into the engine's kept
  // text) and is valid until the row changes or the field is read again.
  std::string_view TextView() const {
    // The stored bytes in place, up to the first NUL, as f4str's text reads.
    if (bytes_ != nullptr && width_ != 0) return StoredText(bytes_, width_);
    return textOutsideRecord();
  }
  std::string Text() const { return std::string(TextView()); }
  // The engine's number of the field; a plain decimal text of a numeric
  // field is read in place.
  double Number() const;
  long Whole() const { return static_cast<long>(Number()); }

 private:
  friend class BoundTable;
  // A memo's or a binary field's text, or none.
  std::string_view textOutsideRecord() const;
  FIELD4 field_ = 0;
  int type_ = 0;
  // The stored width of a field whose text is its bytes (not a memo, not
  // a binary integer), else 0.
  std::uint32_t width_ = 0;
  // Where those bytes lie in the table's record buffer, which stays at one
  // address while the table is open: a read costs no handle lookup.
  const char* bytes_ = nullptr;
};

class BoundTable {
 public:
  BoundTable() = default;
  BoundTable(CODE4 session, DATA4 data) : session_(session), data_(data) {}
  // A copy binds its fields anew in its own map.
  BoundTable(const BoundTable& other) : session_(other.session_), data_(other.data_), fields_(other.fields_) {}
  BoundTable(BoundTable&& other) noexcept
      : session_(other.session_), data_(other.data_), fields_(std::move(other.fields_)) {
    other.recent_ = {};
  }
  BoundTable& operator=(const BoundTable& other) {
    if (this != &other) {
      session_ = other.session_;
      data_ = other.data_;
      fields_ = other.fields_;
      recent_ = {};
    }
    return *this;
  }
  BoundTable& operator=(BoundTable&& other) noexcept {
    if (this != &other) {
      session_ = other.session_;
      data_ = other.data_;
      fields_ = std::move(other.fields_);
      recent_ = {};
      other.recent_ = {};
    }
    return *this;
  }

  DATA4 data() const { return data_; }
  bool IsOpen() const { return data_ != 0; }
  // 0 when the table (or the table itself) is missing.
  FIELD4 Field(std::string_view name) const;
  // The field found once, to be read row after row without its name; a
  // field the table lacks (or a table not open) gives one that reads empty.
  BoundField Bind(std::string_view name) const { return data_ != 0 ? bound(name) : BoundField(); }
  bool Has(std::string_view name) const { return Field(name) != 0; }
  // Trimmed text; a memo field's whole text.
  std::string Text(std::string_view name) const;
  // The same text as a view, valid until the field is read again.
  std::string_view TextView(std::string_view name) const;
  double Number(std::string_view name) const;
  long Whole(std::string_view name) const { return static_cast<long>(Number(name)); }
  long Row() const { return data_ != 0 ? d4recNo(data_) : 0; }

 private:
  using Bound = BoundField;
  Bound bound(std::string_view name) const;

  CODE4 session_ = 0;
  DATA4 data_ = 0;
  // The record writers look fields up by name many times a claim: hashed,
  // without building a string per lookup.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  using FieldMap = std::unordered_map<std::string, Bound, NameHash, std::equal_to<>>;
  mutable FieldMap fields_;
  // In front of the map, by where the name's text lies: the writers pass
  // the same literal each time. Open addressing without eviction, so names
  // that meet on one slot do not push each other out line after line; an
  // entry holds the name (field names are short) and the binding, so a hit
  // reads nothing else; it still compares the name itself, as a name built
  // in a reused buffer comes back at one address with other text.
  static constexpr std::size_t kRecentName = 16;
  static constexpr std::size_t kRecentSlots = 1024;
  static constexpr std::size_t kRecentProbes = 16;
  struct Recent {
    const char* at = nullptr;
    std::uint32_t size = 0;
    std::array<char, kRecentName> name{};
    Bound bound;
  };
  mutable std::array<Recent, kRecentSlots> recent_{};
};

// A field name written in the code, as a template argument: it picks its
// slot of a BoundFieldSet while compiling.
template <std::size_t N>
struct FieldLiteral {
  char text[N]{};
  constexpr FieldLiteral(const char (&name)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The fields of one table named in a fixed list, bound together: a reader
// names a field as a template argument and gets its slot without any
// lookup; a name missing from the list does not compile.
template <const auto& Names>
class BoundFieldSet {
 public:
  // Binds the list's fields of the table, again only when it is another
  // table than last time (a table opened anew has a new handle).
  void BindTo(const BoundTable& table) {
    if (bound_ && data_ == table.data()) return;
    data_ = table.data();
    for (std::size_t i = 0; i < Names.size(); ++i) fields_[i] = table.Bind(Names[i]);
    bound_ = true;
  }
  template <FieldLiteral Name>
  const BoundField& Get() const {
    constexpr std::size_t slot = slotOf(Name.view());
    static_assert(slot < Names.size(), "the field is not in the set's list");
    return fields_[slot];
  }

 private:
  static consteval std::size_t slotOf(std::string_view name) {
    for (std::size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == name) return i;
    return Names.size();
  }
  bool bound_ = false;
  DATA4 data_ = 0;
  std::array<BoundField, Names.size()> fields_{};
};

}  // namespace prepcore
