// A record sequence or line number written in place: the text CounterDigits
// gives it, without a string for every record.
#pragma once

#include <cstdint>

#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/flat_file_writer.h"

namespace instprepare {

// A negative count, or one wider than any count, keeps the text's own
// rules.
[[gnu::noinline, gnu::cold]] inline void WriteCounterText(prepcore::FlatRecord& r, long long count, int width) {
  r.Text(CounterDigits(count, width), width);
}

// Every record of a line writes one: inline, the rare text apart.
[[gnu::always_inline]] inline void WriteCounter(prepcore::FlatRecord& r, long long count, int width) {
  if (count < 0 || width > 20) [[unlikely]] {
    WriteCounterText(r, count, width);
    return;
  }
  r.Counter(static_cast<std::uint64_t>(count), width);
}

}  // namespace instprepare
