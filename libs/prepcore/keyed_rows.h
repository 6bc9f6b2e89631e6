// The rows of one key on the selected tag, visited in tag order with
// seek-next; rows marked deleted are passed over.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/text_util.h"
#include "libs/prepcore/bound_table.h"
#include "platform/engine/include/engine4.h"

namespace prepcore {

template <class Visit>
void ForEachLiveRow(DATA4 data, const std::string& key, Visit&& visit) {
  if (data == 0) return;
  for (int rc = d4seek(data, key.c_str()); rc == 0; rc = d4seekNext(data, key.c_str()))
    if (d4deleted(data) == 0) visit();
}

// The same walk for a visit that does not move the table: after the seek
// the rows are stepped by skips, which cost less than seek-nexts, while the
// key the tag holds for the row matches: its first bytes are the key's, cut
// to the key length, as a seek compares a character key. On a tag that
// gives no key text (not a character key, or none selected) the rows are
// walked by seek-next; so is the rest of the walk from a row whose key text
// the tag does not give.
template <class Visit>
void ForEachLiveRowSkipping(DATA4 data, const std::string& key, Visit&& visit) {
  if (data == 0) return;
  int rc = d4seek(data, key.c_str());
  const TAG4 tag = d4tagSelected(data);
  unsigned size = 0;
  if (rc != 0 || tag == 0 || d4tagKeyCurrent(data, tag, &size) == nullptr) {
    for (; rc == 0; rc = d4seekNext(data, key.c_str()))
      if (d4deleted(data) == 0) visit();
    return;
  }
  while (rc == 0) {
    if (d4deleted(data) == 0) visit();
    if (d4skip(data, 1) != 0) return;
    const char* entry = d4tagKeyCurrent(data, tag, &size);
    if (entry == nullptr) {
      // Back to the row visited, and on by seek-next.
      if (d4skip(data, -1) != 0) return;
      for (rc = d4seekNext(data, key.c_str()); rc == 0; rc = d4seekNext(data, key.c_str()))
        if (d4deleted(data) == 0) visit();
      return;
    }
    if (std::memcmp(entry, key.data(), key.size() < size ? key.size() : size) != 0) return;
  }
}

// Goes to the record unless the table stands on it already: a row the run
// read a moment ago is not read again. 0, or what d4go gives.
inline int GoToRow(DATA4 data, long row) { return d4recNo(data) == row ? 0 : d4go(data, row); }

// Goes to the first live row of the key that `accept` takes; false when
// there is none.
template <class Accept>
bool SeekFirstLiveRow(DATA4 data, const std::string& key, Accept&& accept) {
  if (data == 0) return false;
  for (int rc = d4seek(data, key.c_str()); rc == 0; rc = d4seekNext(data, key.c_str()))
    if (d4deleted(data) == 0 && accept()) return true;
  return false;
}

// Whether the table's selected tag keys `field` alone: its expression is
// the field's name, whatever the case.
inline bool TagKeysFieldAlone(DATA4 data, std::string_view field) {
  const TAG4 tag = data != 0 ? d4tagSelected(data) : 0;
  const char* expression = tag != 0 ? t4exprCB(tag) : nullptr;
  if (expression == nullptr) return false;
  const std::string_view text = common::TrimView(expression);
  if (text.size() != field.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < text.size(); ++i)
    if (lower(text[i]) != lower(field[i])) return false;
  return true;
}

// The live rows of one claim, in tag order, on a tag of the claim's number
// alone (CLAIM, CP_CLAIM): one seek, then skips while the row's number is
// the claim's, which is all the tag's key holds; a skip costs less than a
// seek-next. On any other tag, or for a number ten digits do not hold, the
// rows are walked key by key. `key` is the claim's key text; `visit` must
// not move the table.
template <class Visit>
void ForEachLiveRowOfClaim(const BoundTable& table, std::string_view claimField, double claim, const std::string& key,
                           Visit&& visit) {
  const DATA4 data = table.data();
  if (data == 0) return;
  const auto number = static_cast<long long>(claim);
  if (number < 0 || number >= 10000000000LL || !TagKeysFieldAlone(data, claimField)) {
    ForEachLiveRow(data, key, visit);
    return;
  }
  const BoundField field = table.Bind(claimField);
  const auto wanted = static_cast<double>(number);
  // A row whose stored bytes are the last matching row's holds the same
  // number: compared, not converted.
  char seen[32];
  std::size_t seenSize = 0;
  const auto ofClaim = [&] {
    const std::string_view bytes = field.StoredBytes();
    // A number's few bytes compared in place, without the call.
    if (seenSize != 0 && bytes.size() == seenSize &&
        (seenSize <= 16 ? SameShortName(bytes.data(), seen, seenSize) : std::memcmp(bytes.data(), seen, seenSize) == 0))
      return true;
    if (field.Number() != wanted) return false;
    seenSize = bytes.size() <= sizeof seen ? bytes.size() : 0;
    if (seenSize != 0) std::memcpy(seen, bytes.data(), seenSize);
    return true;
  };
  for (int rc = d4seek(data, key.c_str()); rc == 0 && ofClaim(); rc = d4skip(data, 1))
    if (d4deleted(data) == 0) visit();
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
