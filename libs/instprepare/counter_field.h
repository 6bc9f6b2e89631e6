// A record sequence or line number written in place: the text CounterDigits
// gives it, without a string for every record.
#pragma once

#include <string_view>

#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/flat_file_writer.h"

namespace instprepare {

inline void WriteCounter(prepcore::FlatRecord& r, long long count, int width) {
  constexpr int kMost = 20;
  if (count < 0 || width <= 0 || width > kMost) {
    r.Text(CounterDigits(count, width), width);
    return;
  }
  char digits[kMost];
  for (int at = width - 1; at >= 0; --at, count /= 10) digits[at] = static_cast<char>('0' + count % 10);
  r.Text(std::string_view(digits, static_cast<std::size_t>(width)), width);
}

}  // namespace instprepare
