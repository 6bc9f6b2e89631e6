/*
 * Converts amount and diagnosis fields between shown text and values; CodeWithLetter and PoaLetter
 * must agree on where the letter stands.
 */
#include "claims/institutional/lookups/code_text.h"

#include <cstdio>
#include <cstdlib>

#include "common/text_util.h"

namespace claims::institutional::lookups {

double AmountOfText(std::string_view text) {
  std::string digits;
  for (char ch : text)
    if (ch != ',' && ch != ' ') digits.push_back(ch);
  return digits.empty() ? 0 : std::strtod(digits.c_str(), nullptr);
}

std::string AmountText(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string CodeWithLetter(std::string_view code, char letter) {
  if (letter == ' ' || letter == '\0') return common::Trim(code);
  char buffer[16];
  // "25000" with Y gives "25000  Y": the padding puts the letter at index 7, where PoaLetter reads
  // it.
  std::snprintf(buffer, sizeof buffer, "%-7.7s%c", std::string(code).c_str(), letter);
  return common::Trim(buffer);
}

char PoaLetter(std::string_view text) { return text.size() >= 8 ? text[7] : ' '; }

}  // namespace claims::institutional::lookups
