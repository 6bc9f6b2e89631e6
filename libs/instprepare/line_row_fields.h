// The BCLINES fields the revenue line and line extension writers read, by
// slot: every line reads them all, so they are bound once for the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "libs/instprepare/source_field_set.h"

namespace instprepare {

inline constexpr auto kLineRowFieldNames = std::to_array<std::string_view>({
    "L_ASSESSDT", "L_FACTAX", "L_FL49", "L_HCPCS", "L_LNREF", "L_MOD1", "L_MOD2", "L_MOD3", "L_MOD4",
    "L_NCOVCHGS", "L_NDCCOST", "L_NDCODE", "L_NDUNITS", "L_NDUNTYP", "L_PROCDSC", "L_PROCTYP", "L_RATE",
    "L_REVCD", "L_SCRPTNO", "L_SCRPTTYP", "L_SERVDATE", "L_SERVTAX", "L_SERVTHRU", "L_TOTCHGS", "L_UNITS",
    "L_UNITSTYP"});

// Whether strtod reads "." as the decimal point, as the bound fields ask
// before they read a number in place.
bool DecimalPointIsDot();

// The line fields over any row; over a kept row (the line as the claim's
// load copied it) they read the copy in place, each field as the table's
// bound field reads the current row's bytes.
class LineRowFields {
 public:
  using Set = SourceFieldSet<kLineRowFieldNames>;

  void BindTo(const FieldSource& row) {
    kept_ = row.Kept();
    if (kept_ == nullptr) {
      set_.BindTo(row);
      return;
    }
    if (const std::string_view base = kept_->Layout().StoredBytes();
        !keptBound_ || keptData_ != kept_->Bound().data() || keptBase_ != base.data() || keptSize_ != base.size())
      bindKept();
  }

  template <prepcore::FieldLiteral F>
  [[gnu::always_inline]] std::string_view TextView() const {
    if (kept_ == nullptr) return set_.template TextView<F>();
    return keptText(slot<F>());
  }
  template <prepcore::FieldLiteral F>
  bool Has() const {
    if (kept_ == nullptr) return set_.template Has<F>();
    return slots_[slot<F>()].has;
  }
  template <prepcore::FieldLiteral F>
  [[gnu::always_inline]] double Number() const {
    if (kept_ == nullptr) return set_.template Number<F>();
    return keptNumber(slot<F>());
  }

 private:
  template <prepcore::FieldLiteral F>
  static constexpr std::size_t slot() {
    constexpr std::size_t at = Set::SlotOf(F.view());
    static_assert(at < kLineRowFieldNames.size(), "the field is not in the set's list");
    return at;
  }
  // Where each field's bytes lie in the copy; a field outside them (a memo,
  // a binary one) has no width and is read from the table.
  struct Slot {
    std::uint32_t offset = 0, width = 0;
    bool has = false, numberInPlace = false;
  };
  void bindKept();
  [[gnu::always_inline]] std::string_view keptText(std::size_t at) const {
    const Slot& s = slots_[at];
    if (s.width != 0) {
      const char* bytes = kept_->Stored().data() + s.offset;
      if (s.width == 1) return {bytes, static_cast<unsigned char>(*bytes) > ' ' ? std::size_t{1} : std::size_t{0}};
      // The wide ones (descriptions, prescriptions) are mostly blank: told
      // sixteen bytes at a time, without the call.
      if (AllBlankBytes({bytes, s.width})) return {bytes, 0};
      return prepcore::ReadStoredText(bytes, s.width);
    }
    if (!s.has) return {};
    return textOfRow(at);
  }
  [[gnu::always_inline]] double keptNumber(std::size_t at) const {
    const Slot& s = slots_[at];
    if (s.numberInPlace) {
      const char* bytes = kept_->Stored().data() + s.offset;
      if (prepcore::ShortFieldIsBlank(bytes, s.width)) return 0.0;
      if (double value = 0; prepcore::ParsePlainDecimal(bytes, s.width, value)) return value;
    }
    if (!s.has) return 0.0;
    return numberOfRow(at);
  }
  // The field of the row itself, the table gone back to it.
  [[gnu::noinline]] std::string_view textOfRow(std::size_t at) const;
  [[gnu::noinline]] double numberOfRow(std::size_t at) const;

  Set set_;
  const KeptRow* kept_ = nullptr;
  prepcore::BoundFieldSet<kLineRowFieldNames> fields_;
  std::array<Slot, kLineRowFieldNames.size()> slots_{};
  bool keptBound_ = false;
  DATA4 keptData_ = 0;
  const char* keptBase_ = nullptr;
  std::size_t keptSize_ = 0;
};

// The thread's set over `row`: a run's lines are written one after another
// on it, and the set binds again only for another table.
inline const LineRowFields& LineRowFieldsOver(const FieldSource& row) {
  thread_local LineRowFields set;
  set.BindTo(row);
  return set;
}

}  // namespace instprepare
