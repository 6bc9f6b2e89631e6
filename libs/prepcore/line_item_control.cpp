#include "libs/prepcore/line_item_control.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "libs/prepcore/flat_file_writer.h"

namespace prepcore {

namespace {

// The run's date as month, day and year (0 for none), and their eight
// digits when each fits its width: one run date for every line of the run,
// decoded once.
struct RunDateParts {
  std::uint64_t bits = 0;
  bool known = false;
  int month = 0, day = 0, year = 0;
  bool fits = false;
  char digits[8] = {};
};

const RunDateParts& runDateParts(platform::delphi::TDateTime runDate) {
  thread_local RunDateParts kept;
  const auto bits = std::bit_cast<std::uint64_t>(runDate);
  if (!kept.known || kept.bits != bits) {
    const auto date = platform::delphi::TryDecodeDate(runDate);
    RunDateParts parts;
    parts.bits = bits;
    parts.known = true;
    parts.month = date ? date->month : 0;
    parts.day = date ? date->day : 0;
    parts.year = date ? date->year : 0;
    parts.fits = parts.year >= 0 && parts.year <= 9999 && parts.month >= 0 && parts.month <= 99 &&
                 parts.day >= 0 && parts.day <= 99;
    if (parts.fits) {
      PutZeroFilledDigits(parts.digits, static_cast<std::uint64_t>(parts.month), 2);
      PutZeroFilledDigits(parts.digits + 2, static_cast<std::uint64_t>(parts.day), 2);
      PutZeroFilledDigits(parts.digits + 4, static_cast<std::uint64_t>(parts.year), 4);
    }
    kept = parts;
  }
  return kept;
}

}  // namespace

std::string BuildLineItemControlNumber(int line, char letter, double claim, platform::delphi::TDateTime runDate) {
  const RunDateParts& date = runDateParts(runDate);
  const int month = date.month, day = date.day, year = date.year;
  const auto number = static_cast<long long>(claim);
  // Every field at its own width (one per line of every claim): built
  // without printf's parsing, the date's digits kept from line to line.
  if (line >= 0 && line <= 999 && number >= 0 && number <= 9'999'999'999LL && date.fits) {
    // Every line of a claim has its number: its digits kept for the next.
    thread_local long long keptNumber = -1;
    thread_local char numberDigits[10];
    if (number != keptNumber) {
      PutZeroFilledDigits(numberDigits, static_cast<std::uint64_t>(number), 10);
      keptNumber = number;
    }
    char text[22];
    PutZeroFilledDigits(text, static_cast<std::uint64_t>(line), 3);
    text[3] = letter;
    std::memcpy(text + 4, numberDigits, 10);
    std::memcpy(text + 14, date.digits, 8);
    return std::string(text, sizeof text);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%-3.3d%c%-10.10lld%02d%02d%04d", line, letter, number, month, day, year);
  return text;
}

}  // namespace prepcore
