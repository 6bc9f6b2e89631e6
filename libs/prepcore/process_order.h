// The order of a prepare process table before its walk: its rows are
// rewritten in natural order (the order tag put back afterwards), and its
// C_SORT keys are three-letter counters, "000" or empty counting as "AAA".
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/engine/include/engine4.h"

namespace prepcore {

inline constexpr const char* kTooManyClaimsToOrder = "Too many claims to order in one prepare run.";

// A failed write of the process table while it is ordered.
class ProcessTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The counter of `value`; RunRefused past "ZZZ".
std::string SortCounter(int value);
int SortValue(const std::string& sort);

// Assigns the text to the field (when the table has it); throws ProcessTableError.
void AssignProcessText(FIELD4 field, const std::string& text);
void FlushProcessRow(DATA4 data);

// Visits every row in natural order, then selects the order tag again.
void ForEachRowInNaturalOrder(DATA4 data, const std::function<void()>& visit);

// Sets the numeric field to 0 in every row where it is not.
void ZeroFieldInEveryRow(DATA4 data, FIELD4 field);

// When the rows' keys take more than one value, rewrites each row's C_SORT
// as base + 1 + the index of its key among the sorted distinct keys + its
// old C_SORT; the number of distinct keys then, else 0 (nothing written).
int PresortRowsByKey(DATA4 data, FIELD4 sort, const std::function<std::string()>& keyOf, int base);

}  // namespace prepcore
