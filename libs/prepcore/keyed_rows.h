// The rows of one key on the selected tag, visited in tag order with
// seek-next; rows marked deleted are passed over.
#pragma once

#include <cstdio>
#include <string>

#include "platform/engine/include/engine4.h"

namespace prepcore {

template <class Visit>
void ForEachLiveRow(DATA4 data, const std::string& key, Visit&& visit) {
  if (data == 0) return;
  for (int rc = d4seek(data, key.c_str()); rc == 0; rc = d4seekNext(data, key.c_str()))
    if (d4deleted(data) == 0) visit();
}

// Goes to the first live row of the key that `accept` takes; false when
// there is none.
template <class Accept>
bool SeekFirstLiveRow(DATA4 data, const std::string& key, Accept&& accept) {
  if (data == 0) return false;
  for (int rc = d4seek(data, key.c_str()); rc == 0; rc = d4seekNext(data, key.c_str()))
    if (d4deleted(data) == 0 && accept()) return true;
  return false;
}

// The claim number right-justified in 10 characters, the key text of the
// STR(claim,10) tags of the claim's child tables.
inline std::string ClaimKeyRight(double claim) {
  // "%10.10s" of the number's digits: its first ten, blanks in front.
  std::string digits = std::to_string(static_cast<long long>(claim));
  if (digits.size() >= 10) {
    digits.resize(10);
    return digits;
  }
  digits.insert(0, 10 - digits.size(), ' ');
  return digits;
}

}  // namespace prepcore
