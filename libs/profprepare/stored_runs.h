// Runs of a row's stored field bytes, for telling many fields at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "libs/prepcore/bound_table.h"

namespace profprepare {

// Whether every byte is a blank or below: such bytes read as empty text
// (the trim takes them all) and as the number 0 (they hold no digit).
bool NoByteAboveBlank(const char* bytes, std::size_t size);

// Where some fields' stored bytes lie in their table's record buffer, in
// runs of adjacent fields, found once for a binding of the fields: a row is
// then told by those bytes alone. A field the table lacks has none (it
// reads as empty text and 0); one held outside the record (a memo) has
// none either, and is noted.
class StoredRuns {
 public:
  void Find(std::span<const prepcore::BoundField* const> fields);
  void Find(const std::vector<const prepcore::BoundField*>& fields) { Find(std::span(fields)); }
  // Whether every byte is a blank: each field then reads as empty text and
  // 0. Never for fields with one held outside the record.
  bool AllBlank() const;
  // Whether every byte is a blank or below, as the trim and the number
  // read take them: each field then reads as empty text and 0. Never for
  // fields with one held outside the record.
  bool NothingAboveBlank() const {
    if (outside_) return false;
    for (const auto& [at, size] : runs_)
      if (!NoByteAboveBlank(base_ + at, size)) return false;
    return true;
  }
  // Whether the bytes are `kept`, which takes them when they are not.
  bool SameAs(std::string& kept) const;

 private:
  const char* base_ = nullptr;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs_;  // from base_, and sizes
  std::size_t size_ = 0;
  bool outside_ = false;
};

}  // namespace profprepare
