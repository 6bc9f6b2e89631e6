// A session table as the loaders and record writers read it: a BoundTable
// whose reads by name find their field in a small table of its own, by
// where the literal name lies, and read a plain number from its stored
// digits. A claim reads hundreds of fields by name: the lookup and the text
// to number conversion were most of what a field read cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "libs/prepcore/bound_table.h"

namespace instprepare {

using prepcore::StoredText;

class FieldTable : public prepcore::BoundTable {
 public:
  FieldTable() = default;
  FieldTable(CODE4 session, DATA4 data) : BoundTable(session, data) {}
  FieldTable(const FieldTable& other) : BoundTable(other) {}
  FieldTable(FieldTable&&) noexcept = default;
  FieldTable& operator=(FieldTable&&) noexcept = default;
  FieldTable& operator=(const FieldTable& other) {
    BoundTable::operator=(other);
    slots_.reset();
    return *this;
  }
  // Another table: the fields found so far are forgotten.
  FieldTable& operator=(prepcore::BoundTable&& table) {
    BoundTable::operator=(std::move(table));
    slots_.reset();
    return *this;
  }

  // The BoundTable reads, without its lookup by name.
  FIELD4 Field(std::string_view name) const { return find(name).bound.field(); }
  bool Has(std::string_view name) const { return Field(name) != 0; }
  std::string_view TextView(std::string_view name) const { return find(name).bound.TextView(); }
  std::string Text(std::string_view name) const { return std::string(TextView(name)); }
  double Number(std::string_view name) const {
    const Slot& s = find(name);
    double value = 0;
    if (s.plain && prepcore::ParsePlainDecimal(s.bytes, s.width, value)) return value;
    return s.bound.Number();
  }
  long Whole(std::string_view name) const { return static_cast<long>(Number(name)); }
  int Width(std::string_view name) const { return find(name).bound.Width(); }

 private:
  static constexpr std::size_t kName = 16;
  static constexpr std::size_t kSlots = 512;
  static constexpr std::size_t kProbes = 8;
  struct Slot {
    const char* at = nullptr;
    std::uint32_t size = 0;
    char name[kName] = {};
    prepcore::BoundField bound;
    // A character or numeric field read as its stored digits.
    const char* bytes = nullptr;
    std::uint32_t width = 0;
    bool plain = false;
  };

  const Slot& find(std::string_view name) const {
    if (slots_ != nullptr && data() == slotsOf_ && name.size() <= kName) {
      std::size_t i = home(name.data());
      for (std::size_t probe = 0; probe < kProbes; ++probe, i = (i + 1) % kSlots) {
        const Slot& s = slots_[i];
        if (s.at == nullptr) break;
        if (s.at == name.data() && s.size == name.size() && sameName(s.name, name)) return s;
      }
    }
    return fill(name);
  }
  // Literals lie a few bytes apart: every bit of the address counts.
  static std::size_t home(const char* name) {
    const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name));
    return static_cast<std::size_t>((at * 0x9E3779B97F4A7C15ull) >> 55);
  }
  // Names are a few bytes: two overlapping words compare them whole.
  static bool sameName(const char* kept, std::string_view name) {
    const std::size_t n = name.size();
    if (n >= 8) return sameWords<std::uint64_t>(kept, name.data(), n);
    if (n >= 4) return sameWords<std::uint32_t>(kept, name.data(), n);
    for (std::size_t i = 0; i < n; ++i)
      if (kept[i] != name[i]) return false;
    return true;
  }
  template <class Word>
  static bool sameWords(const char* a, const char* b, std::size_t n) {
    Word a0, b0, a1, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
    std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  const Slot& fill(std::string_view name) const;

  // Keyed by the table they were found in: a table opened anew has another
  // handle.
  mutable std::unique_ptr<Slot[]> slots_;
  mutable DATA4 slotsOf_ = 0;
  mutable Slot spare_;  // a name no slot can take
};

}  // namespace instprepare
