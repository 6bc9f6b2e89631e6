// The stored forms of codes the code lists order or seek by.
#pragma once

#include <string>
#include <string_view>

namespace reference::codes {

inline constexpr int kReasonSortKeyWidth = 10;    // CARC_SORT, RARC_SORT
inline constexpr int kResponseSortKeyWidth = 16;  // SRC_SORT

// The sort key of a code: its letter prefix, then its numeric part
// right-aligned within width (2 before 10, A2 before A10). A code without
// digits is padded; a code wider than the key gets no blanks.
std::string CodeSortKey(std::string_view code, int width);

// An eligibility service type as stored: a one-character code with a
// leading blank (" 1"), longer codes as they are.
std::string StoredServiceTypeCode(std::string_view code);

}  // namespace reference::codes
