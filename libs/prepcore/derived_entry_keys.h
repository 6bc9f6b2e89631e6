// Keys of the entries a record writer derives and adds to a loaded list
// (a deductible adjustment, a paid amount). Never does a derived entry
// replace a loaded one.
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

// Adds the entry under the key after the highest one present, so that it
// follows them in key order, and gives that key.
template <class Entry>
std::string AddEntryAfterLast(std::map<std::string, Entry>& list, Entry entry) {
  std::string key = NextDerivedEntryKey(list);
  list.emplace(key, std::move(entry));
  return key;
}

// Adds the entry under "%-5.5d" of the list's entry count + 1, as the
// payers' adjudication lists number their derived entries; when a loaded
// entry holds that key (its sequences have a gap) nothing is added.
template <class Entry>
bool AddEntryUnderCountKey(std::map<std::string, Entry>& list, Entry entry) {
  return list.try_emplace(SequenceKey(static_cast<int>(list.size()) + 1), std::move(entry)).second;
}

}  // namespace prepcore
