// Three-letter counters of base 26 ("AAA" = 0, "AAB" = 1, "ABA" = 26), the
// order keys of the prepare runs. Values from 0 to 17,575 ("ZZZ") are meant.
#pragma once

#include <string>
#include <string_view>

namespace prepcore {

inline constexpr int kAlphaCounterLast = 17575;  // "ZZZ"

int AlphaCounterValue(std::string_view counter);
std::string AlphaCounterText(int value);

// An empty or blank counter starts as "AAA".
void AddToAlphaCounter(std::string& counter, int n);
// An empty other, or "000", counts as "AAA".
void AddAlphaCounters(std::string& counter, std::string_view other);

}  // namespace prepcore
