#include "libs/prepcore/line_item_control.h"

#include <bit>
#include <cstdint>
#include <cstdio>

namespace prepcore {

namespace {

// The digits of value, zero-filled to width: what "%0*d" gives for a value
// that has no more digits than that.
void putDigits(char* at, long long value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

// The run's date as month, day and year (0 for none): one run date for
// every line of the run, decoded once.
struct RunDateParts {
  std::uint64_t bits = 0;
  bool known = false;
  int month = 0, day = 0, year = 0;
};

const RunDateParts& runDateParts(platform::delphi::TDateTime runDate) {
  thread_local RunDateParts kept;
  const auto bits = std::bit_cast<std::uint64_t>(runDate);
  if (!kept.known || kept.bits != bits) {
    const auto date = platform::delphi::TryDecodeDate(runDate);
    kept = {bits, true, date ? date->month : 0, date ? date->day : 0, date ? date->year : 0};
  }
  return kept;
}

}  // namespace

std::string BuildLineItemControlNumber(int line, char letter, double claim, platform::delphi::TDateTime runDate) {
  const RunDateParts& date = runDateParts(runDate);
  const int month = date.month, day = date.day, year = date.year;
  const auto number = static_cast<long long>(claim);
  // Every field at its own width (one per line of every claim): built
  // without printf's parsing.
  if (line >= 0 && line <= 999 && number >= 0 && number <= 9'999'999'999LL && year >= 0 && year <= 9999 &&
      month >= 0 && month <= 99 && day >= 0 && day <= 99) {
    std::string text(22, '0');
    putDigits(text.data(), line, 3);
    text[3] = letter;
    putDigits(text.data() + 4, number, 10);
    putDigits(text.data() + 14, month, 2);
    putDigits(text.data() + 16, day, 2);
    putDigits(text.data() + 18, year, 4);
    return text;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%-3.3d%c%-10.10lld%02d%02d%04d", line, letter, number, month, day, year);
  return text;
}

}  // namespace prepcore
