/*
 * Keeps the shared code list and searches it by halves, so codes are found only while it stays
 * sorted by CompareTextAscii.
 */
#include "core/noc_codes.h"

#include <algorithm>

#include "common/text_util.h"

namespace core {

NocCodeList& NocCodes() {
  static NocCodeList list;
  return list;
}

bool IsNocCode(std::string_view code) {
  const NocCodeList& list = NocCodes();
  return std::binary_search(list.begin(), list.end(), code, [](std::string_view a, std::string_view b) {
    return common::CompareTextAscii(a, b) < 0;
  });
}

}  // namespace core
