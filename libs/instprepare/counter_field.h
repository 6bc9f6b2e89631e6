// A record sequence or line number written in place: the text CounterDigits
// gives it, without a string for every record.
#pragma once

#include <cstdint>

#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/flat_file_writer.h"

namespace instprepare {

inline void WriteCounter(prepcore::FlatRecord& r, long long count, int width) {
  // A negative count, or one wider than any count, keeps the text's own
  // rules.
  if (count < 0 || width > 20) {
    r.Text(CounterDigits(count, width), width);
    return;
  }
  r.Counter(static_cast<std::uint64_t>(count), width);
}

}  // namespace instprepare
