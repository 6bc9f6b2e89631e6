/*
 * Spreads key codes over 11 vectors by first character and finds one by binary search within its
 * vector. Entries arrive in load order, so Sort must run before Find can be relied on, and both
 * must keep using the same case-blind comparison.
 */
#include "edits/ncci/ncci_data.h"

#include <algorithm>

#include "common/text_util.h"

namespace edits {

int NcciData::ListOf(std::string_view code) {
  if (!code.empty() && code[0] >= '0' && code[0] <= '9') return code[0] - '0';
  return kNcciCodeListCount - 1;
}

void NcciData::Sort() {
  for (auto& list : NcciCodeLists) {
    // Stable, so of duplicate keys the one loaded first stays first, and lower_bound in Find lands
    // on it.
    std::stable_sort(list.begin(), list.end(), [](const TNcciCodeEntry& a, const TNcciCodeEntry& b) {
      return common::CompareTextAscii(a.Code, b.Code) < 0;
    });
  }
}

const TNcciEditItem* NcciData::Find(std::string_view code) const {
  const auto& list = NcciCodeLists[static_cast<std::size_t>(ListOf(code))];
  const auto it = std::lower_bound(list.begin(), list.end(), code, [](const TNcciCodeEntry& e, std::string_view c) {
    return common::CompareTextAscii(e.Code, c) < 0;
  });
  if (it == list.end() || common::CompareTextAscii(it->Code, code) != 0) return nullptr;
  return &it->Item;
}

std::size_t NcciData::PairCount() const {
  std::size_t n = 0;
  for (const auto& list : NcciCodeLists)
    for (const TNcciCodeEntry& e : list) n += e.Item.DetailIndexes.size();
  return n;
}

void NcciData::Clear() {
  NcciRationaleTexts.clear();
  NcciDates.clear();
  NcciEditDetails.clear();
  for (auto& list : NcciCodeLists) list.clear();
}

}  // namespace edits
