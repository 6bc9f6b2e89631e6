/*
 * Does arithmetic on three-letter counters as base-26 numbers, AAA being 0 and ZZZ 17,575. The
 * adders change the caller's string in place, take a blank one as AAA and wrap past ZZZ.
 */
#include "libs/prepcore/alpha_counters.h"

#include "common/text_util.h"

namespace prepcore {

// ABC gives 0 * 676 + 1 * 26 + 2 = 28; missing characters and non-letters count as A.
int AlphaCounterValue(std::string_view counter) {
  int value = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = i < counter.size() ? common::upperAscii(counter[i]) : 'A';
    value = value * 26 + (c >= 'A' && c <= 'Z' ? c - 'A' : 0);
  }
  return value;
}

// The second remainder brings negatives into range: -1 becomes 17,575, ZZZ.
std::string AlphaCounterText(int value) {
  // Outside 0..17,575 the text is not meant to be used; it stays three letters.
  value = ((value % 17576) + 17576) % 17576;
  std::string text(3, 'A');
  text[0] = static_cast<char>('A' + value / 676);
  text[1] = static_cast<char>('A' + (value % 676) / 26);
  text[2] = static_cast<char>('A' + value % 26);
  return text;
}

void AddToAlphaCounter(std::string& counter, int n) {
  if (common::TrimView(counter).empty()) counter = "AAA";
  counter = AlphaCounterText(AlphaCounterValue(counter) + n);
}

void AddAlphaCounters(std::string& counter, std::string_view other) {
  const int addend = (other.empty() || other == "000") ? 0 : AlphaCounterValue(other);
  if (common::TrimView(counter).empty()) counter = "AAA";
  counter = AlphaCounterText(AlphaCounterValue(counter) + addend);
}

}  // namespace prepcore
