// A table of a prepare run whose fields are found by name on first use and
// kept: a field the site's structure lacks reads as empty text and 0, so one
// reader serves the older and the newer structures of a table.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/engine/include/engine4.h"

namespace prepcore {

// The value of a stored number of plain digits ("  -12.50", "7", ".5"), as
// the engine's conversion gives it; false for any other text (exponents,
// more digits than a double holds exactly), which the caller converts the
// engine's way. Only while the locale's decimal point is ".".
bool ParsePlainDecimal(const char* bytes, std::size_t width, double& value);

// Whether a field's stored bytes are all blanks, told in place by words
// that overlap inside the field; false for a field wider than 32, which the
// caller reads the long way. Most fields read are blank, and so are most
// numbers: they are answered before any call.
[[gnu::always_inline]] inline bool ShortFieldIsBlank(const char* bytes, std::size_t width) {
  // The words at `a` and `b` both all blanks.
  const auto blank = [bytes]<typename Word>(Word, std::size_t a, std::size_t b) {
    Word x, y;
    std::memcpy(&x, bytes + a, sizeof x);
    std::memcpy(&y, bytes + b, sizeof y);
    constexpr auto kBlanks = static_cast<Word>(0x2020202020202020ull);
    return static_cast<Word>((x ^ kBlanks) | (y ^ kBlanks)) == 0;
  };
  if (width >= 8) {
    if (width > 32 || !blank(std::uint64_t{}, 0, width - 8)) return false;
    // Up to 32: the second word and the one before the last cover the rest.
    return width <= 16 || blank(std::uint64_t{}, 8, width - 16);
  }
  if (width >= 4) return blank(std::uint32_t{}, 0, width - 4);
  if (width >= 2) return blank(std::uint16_t{}, 0, width - 2);
  return width == 1 && *bytes == ' ';
}

// The same text of a field that may hold any bytes, always by the call.
std::string_view ReadStoredText(const char* bytes, std::size_t width);

// A field's stored bytes as its text reads (f4str's text): up to the first
// NUL, trimmed.
[[gnu::always_inline]] inline std::string_view StoredText(const char* bytes, std::size_t width) {
  if (ShortFieldIsBlank(bytes, width)) return {bytes, 0};
  return ReadStoredText(bytes, width);
}

// Whether two names of `size` bytes are the same. Field names are a few
// bytes: two overlapping words compare them whole (up to 16 bytes). In
// place at each use, where a literal's size picks the words.
template <typename Word>
[[gnu::always_inline]] inline bool SameWordsAtEnds(const char* a, const char* b, std::size_t size) {
  Word x, y, u, v;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  std::memcpy(&u, a + size - sizeof u, sizeof u);
  std::memcpy(&v, b + size - sizeof v, sizeof v);
  return ((x ^ y) | (u ^ v)) == 0;
}
[[gnu::always_inline]] inline bool SameShortName(const char* a, const char* b, std::size_t size) {
  if (size >= 8) return SameWordsAtEnds<std::uint64_t>(a, b, size);
  if (size >= 4) return SameWordsAtEnds<std::uint32_t>(a, b, size);
  // The first, middle and last bytes are all of up to three.
  return size == 0 || (a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1]);
}

// A field's text into kept storage, copied only where it differs: the
// readers fill the same strings row after row, mostly with blanks or with
// the text the row before held.
[[gnu::always_inline]] inline void KeepText(std::string& to, std::string_view text) {
  if (const std::size_t size = text.size(); to.size() == size) {
    // Most texts are blank, or codes and names of a few bytes compared in
    // place.
    // GCC at -Og sees a short literal reach the wide compare it never takes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
    if (size == 0 ||
        (size <= 16 ? SameShortName(to.data(), text.data(), size) : std::memcmp(to.data(), text.data(), size) == 0))
      return;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  } else if (text.empty()) {
    to.clear();
    return;
  }
  to.assign(text);
}

// A number cut to a whole one; 0 where no long holds it (too large, or not a
// number), as the engine's f4long answers for a numeric field.
inline long WholeOf(double value) {
  return value > -9.2e18 && value < 9.2e18 ? static_cast<long>(value) : 0;
}

// One field of a BoundTable, found once: it reads the table's current row
// without any lookup by name. A field the table lacks (or a handle of no
// table) reads as empty text and 0. Valid while the table stays open.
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
  [[gnu::always_inline]] std::string_view TextView() const {
    // The stored bytes in place, up to the first NUL, as f4str's text reads
    // (a width is kept only with the bytes' place).
    if (width_ != 0) {
      // Most fields read are flags and codes of a byte or two, and blank:
      // told without the call.
      if (width_ == 1) return {bytes_, static_cast<unsigned char>(*bytes_) > ' ' ? std::size_t{1} : std::size_t{0}};
      return StoredText(bytes_, width_);
    }
    // A field the table lacks: the writers ask for many a site has not.
    if (field_ == 0) return {};
    return textOutsideRecord();
  }
  std::string Text() const { return std::string(TextView()); }
  // The same text for a field of one byte (a flag) without the call; a
  // reader of many flags a row asks this way.
  [[gnu::always_inline]] std::string_view FlagView() const {
    if (width_ == 1)
      return {bytes_, static_cast<unsigned char>(*bytes_) > ' ' ? std::size_t{1} : std::size_t{0}};
    return TextView();
  }
  // The engine's number of the field; a plain decimal text of a numeric or
  // character field is read in place.
  [[gnu::always_inline]] double Number() const {
    if (numberInPlace_) {
      // A blank field is 0, as the engine reads no digits.
      if (ShortFieldIsBlank(bytes_, width_)) return 0.0;
      if (double value = 0; ParsePlainDecimal(bytes_, width_, value)) return value;
    }
    return field_ != 0 ? f4double(field_) : 0.0;
  }
  long Whole() const { return WholeOf(Number()); }
  // The field's bytes in the record buffer as stored, untrimmed; empty for a
  // field kept outside the record (or missing).
  std::string_view StoredBytes() const { return bytes_ != nullptr ? std::string_view(bytes_, width_) : std::string_view(); }

 private:
  friend class BoundTable;
  // A memo's or a binary field's text, or none.
  std::string_view textOutsideRecord() const;
  FIELD4 field_ = 0;
  // The stored width of a field whose text is its bytes (not a memo, not
  // a binary integer) and whose bytes lie in the record, else 0.
  std::uint32_t width_ = 0;
  // Where those bytes lie in the table's record buffer, which stays at one
  // address while the table is open: a read costs no handle lookup.
  const char* bytes_ = nullptr;
  char type_ = 0;
  // The engine reads the number of a numeric or character field from its
  // text with strtod, which takes the locale's decimal point: the plain
  // digits are read in place when that was "." as the field was bound (the
  // program never changes its locale once tables are open).
  bool numberInPlace_ = false;
  // The width of a field with a width whose bytes are not in the record.
  std::uint32_t outsideWidth_ = 0;
};

class BoundTable {
 public:
  BoundTable() = default;
  BoundTable(CODE4 session, DATA4 data) : session_(session), data_(data) {}
  // A copy keeps the fields found so far; its names it finds anew.
  BoundTable(const BoundTable& other) : session_(other.session_), data_(other.data_), fields_(other.fields_) {}
  BoundTable(BoundTable&& other) noexcept = default;
  BoundTable& operator=(const BoundTable& other) {
    if (this != &other) {
      session_ = other.session_;
      data_ = other.data_;
      fields_ = other.fields_;
      recent_.reset();
    }
    return *this;
  }
  BoundTable& operator=(BoundTable&& other) noexcept = default;

  DATA4 data() const { return data_; }
  bool IsOpen() const { return data_ != 0; }
  // 0 when the field (or the table itself) is missing.
  FIELD4 Field(std::string_view name) const { return bound(name).field_; }
  // The field found once, to be read row after row without its name; a
  // field the table lacks (or a table not open) gives one that reads empty.
  BoundField Bind(std::string_view name) const { return bound(name); }
  bool Has(std::string_view name) const { return bound(name).field_ != 0; }
  // The declared width; 0 when the field is missing.
  int Width(std::string_view name) const { return bound(name).Width(); }
  // Trimmed text; a memo field's whole text.
  std::string Text(std::string_view name) const { return std::string(TextView(name)); }
  // The same text as a view, valid until the field is read again.
  std::string_view TextView(std::string_view name) const { return bound(name).TextView(); }
  double Number(std::string_view name) const { return bound(name).Number(); }
  long Whole(std::string_view name) const { return WholeOf(Number(name)); }
  long Row() const { return data_ != 0 ? d4recNo(data_) : 0; }

 private:
  // The record writers read hundreds of fields a claim by literal name: the
  // name's address finds its field in its home slot without a call; the
  // other slots and the map are looked at in the call.
  const BoundField& bound(std::string_view name) const {
    if (recent_ != nullptr && name.size() <= kRecentName) {
      const Recent& r = recent_[recentHome(name.data())];
      if (r.at == name.data() && r.size == name.size() && SameShortName(r.name.data(), name.data(), name.size()))
        return r.bound;
    }
    return find(name);
  }
  const BoundField& find(std::string_view name) const;
  static BoundField bindField(CODE4 session, DATA4 data, const std::string& name);
  // Literals lie a few bytes apart: every bit of the address counts.
  static std::size_t recentHome(const char* name) {
    const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name));
    return static_cast<std::size_t>((at * 0x9E3779B97F4A7C15ull) >> 54) % kRecentSlots;
  }

  CODE4 session_ = 0;
  DATA4 data_ = 0;
  // Every name looked up: hashed, without building a string per lookup.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  using FieldMap = std::unordered_map<std::string, BoundField, NameHash, std::equal_to<>>;
  mutable FieldMap fields_;
  // By where the name's text lies: the writers pass the same literal each
  // time. Open addressing without eviction, so names that meet on one slot
  // do not push each other out line after line; a slot holds the name
  // (field names are short) and the field, so a hit reads nothing else; it
  // still compares the name itself, as a name built in a reused buffer
  // comes back at one address with other text. Made on the first name
  // found, so a table is cheap to make and move.
  static constexpr std::size_t kRecentName = 24;
  static constexpr std::size_t kRecentSlots = 1024;
  static constexpr std::size_t kRecentProbes = 16;
  struct Recent {
    const char* at = nullptr;
    std::uint32_t size = 0;
    std::array<char, kRecentName> name{};
    BoundField bound;
  };
  // The slot of a name is found by a shift.
  static_assert(sizeof(Recent) == 64);
  mutable std::unique_ptr<Recent[]> recent_;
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
  // By a slot worked out while running (numbered fields).
  const BoundField& At(std::size_t slot) const { return fields_[slot]; }

 private:
  static constexpr std::size_t slotOf(std::string_view name) {
    for (std::size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == name) return i;
    return Names.size();
  }
  bool bound_ = false;
  DATA4 data_ = 0;
  std::array<BoundField, Names.size()> fields_{};
};

}  // namespace prepcore
