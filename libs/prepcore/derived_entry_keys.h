// Keys of the entries a record writer derives and adds to a loaded list
// (a deductible adjustment, a paid amount): the key after the highest one
// present, so a derived entry never replaces a loaded one and still follows
// them in key order.
#pragma once

#include <map>
#include <string>

#include "libs/prepcore/other_payer_lists.h"

namespace prepcore {

// "%-5.5d" of one more than the highest numeric key; "00001" for an empty list.
template <class Entry>
std::string NextDerivedEntryKey(const std::map<std::string, Entry>& list) {
  int highest = 0;
  for (const auto& [key, entry] : list) {
    int value = 0;
    bool digits = !key.empty();
    for (char c : key) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      value = value * 10 + (c - '0');
    }
    if (digits && value > highest) highest = value;
  }
  return SequenceKey(highest + 1);
}

// Adds the entry under the next derived key and gives that key.
template <class Entry>
std::string AddDerivedEntry(std::map<std::string, Entry>& list, Entry entry) {
  std::string key = NextDerivedEntryKey(list);
  list.emplace(key, std::move(entry));
  return key;
}

}  // namespace prepcore
