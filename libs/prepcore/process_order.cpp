/*
 * Rewrites a process table's rows before they are walked, so that its sort counters also reflect a
 * key the caller supplies. PresortRowsByKey makes two passes in natural order, one to collect the
 * keys and one to write the counters. Both go through ForEachRowInNaturalOrder, and each changed
 * row is flushed before the next is visited.
 */
#include "libs/prepcore/process_order.h"

#include <algorithm>
#include <vector>

#include "libs/prepcore/alpha_counters.h"
#include "libs/prepcore/prepare_table.h"
#include "libs/prepcore/row_loop.h"

namespace prepcore {

std::string SortCounter(int value) {
  if (value > kAlphaCounterLast) throw RunRefused(kTooManyClaimsToOrder);
  return AlphaCounterText(value);
}

int SortValue(const std::string& sort) { return sort.empty() || sort == "000" ? 0 : AlphaCounterValue(sort); }

void AssignProcessText(FIELD4 field, const std::string& text) {
  if (field != 0 && f4assign(field, text.c_str()) < 0) throw ProcessTableError("Writing the process table");
}

void FlushProcessRow(DATA4 data) {
  const int rc = d4flush(data);
  if (rc != 0 && rc != r4uniqueContinue) throw ProcessTableError("Writing the process table");
}

void ForEachRowInNaturalOrder(DATA4 data, const std::function<void()>& visit) {
  const TAG4 order = d4tagSelected(data);
  // Without a tag the rows come in record order. Under a tag built on the field being rewritten, a
  // changed row could move and be visited twice or missed.
  d4tagSelect(data, 0);
  for (int rc = d4top(data); rc == 0 && d4eof(data) == 0; rc = d4skip(data, 1)) visit();
  d4tagSelect(data, order);
}

void ZeroFieldInEveryRow(DATA4 data, FIELD4 field) {
  if (field == 0) return;
  ForEachRowInNaturalOrder(data, [&] {
    if (f4long(field) == 0) return;
    if (f4assignInt(field, 0) < 0) throw ProcessTableError("Writing the process table");
    FlushProcessRow(data);
  });
}

int PresortRowsByKey(DATA4 data, FIELD4 sort, const std::function<std::string()>& keyOf, int base) {
  if (sort == 0) return 0;
  // Each row's key is read once; mostly every row has the same, which needs no sort.
  std::vector<std::string> keys;
  bool oneKey = true;
  ForEachRowInNaturalOrder(data, [&] {
    keys.push_back(keyOf());
    oneKey = oneKey && keys.back() == keys.front();
  });
  // An empty table also ends here, as the flag was never cleared.
  if (oneKey) return 0;
  std::vector<std::string> distinct = keys;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::size_t row = 0;
  ForEachRowInNaturalOrder(data, [&] {
    // A row added since the first pass is read now.
    const std::string added = row < keys.size() ? std::string() : keyOf();
    const std::string& key = row < keys.size() ? keys[row] : added;
    const auto index = std::lower_bound(distinct.begin(), distinct.end(), key) - distinct.begin();
    // With base 0 and the keys B, A, B, the distinct list is A, B: a B row whose C_SORT is "000"
    // gets the counter of 0 + 1 + 1 + 0 = 2, the A row that of 1.
    AssignProcessText(sort, SortCounter(base + 1 + static_cast<int>(index) + SortValue(GetFieldText(sort))));
    FlushProcessRow(data);
    ++row;
  });
  return static_cast<int>(distinct.size());
}

}  // namespace prepcore
