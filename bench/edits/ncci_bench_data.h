// The generated NCCI text of the benchmarks, with a fixed seed: 20,000 keys
// of 100 pairs each (2,000,000 pairs), 500 details, 50 dates, 100 rationale
// texts; every tenth pair line is a 6-character repeat. The codes 99200 to
// 99214 (the lines of the edit-run benchmark's claims) are keys too, paired
// with each other by professional-only details, so an institutional check
// walks every line and finds nothing.
#pragma once

#include <cstdio>
#include <random>
#include <string>

namespace editsbench {

inline constexpr int kNcciKeys = 20000;
inline constexpr int kNcciPairsPerKey = 100;

inline std::string GenerateNcciText() {
  std::mt19937 random(130);
  std::string t = "NCCI PTP EDITS (generated)\r\n";
  for (int i = 0; i < 100; ++i) t += "Rationale text number " + std::to_string(i) + "\r\n";
  t += "[Dates]\r\n";
  for (int i = 0; i < 50; ++i) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", 1996 + i / 2, 1 + i % 12, 1 + i % 28);
    t += date;
    t += "\r\n";
  }
  t += "[Details]\r\n";
  const char* indicators = "019ABJ";
  for (int i = 0; i < 500; ++i) {
    t += std::to_string(random() % 51) + "\t" + std::to_string(random() % 3 == 0 ? random() % 51 : 0) + "\t" +
         indicators[random() % 6] + "\t" + std::to_string(random() % 100) + "\t" + (i == 499 ? "H" : "B") + "\r\n";
  }
  t += "[Edits]\r\n";
  t.reserve(t.size() + static_cast<std::size_t>(kNcciKeys + 15) * (kNcciPairsPerKey * 11 + 7));
  for (int key = 0; key < kNcciKeys; ++key) {
    t += std::to_string(10000 + key * 3) + "\r\n";
    for (int p = 0; p < kNcciPairsPerKey; ++p) {
      t += std::to_string(10000 + static_cast<int>(random() % 80000));
      t += p % 10 == 9 ? "*\r\n" : "\t" + std::to_string(random() % 499) + "\r\n";
    }
  }
  for (int key = 99200; key < 99215; ++key) {
    t += std::to_string(key) + "\r\n";
    for (int other = 99200; other < 99215; ++other)
      if (other != key) t += std::to_string(other) + "\t499\r\n";
  }
  return t;
}

}  // namespace editsbench
