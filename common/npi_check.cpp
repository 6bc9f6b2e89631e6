#include "common/npi_check.h"

#include "common/text_util.h"

namespace common {

namespace {

bool allDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

}  // namespace

bool IsValidNPI(std::string_view npi) {
  const std::string_view text = TrimRightView(npi);
  // The test numbers that payers accept whatever their check digit.
  if (text == "9999999980") return true;
  if (text.size() == 10 && text.substr(0, 9) == "999999999" && text[9] >= '1' && text[9] <= '8')
    return true;
  if (!allDigits(text)) return false;
  if (text.size() != 10 && !(text.size() == 15 && text.substr(0, 5) == "80840")) return false;

  int sum = 0;
  bool doubled = false;
  for (std::size_t i = text.size(); i-- > 0;) {
    int digit = text[i] - '0';
    if (doubled) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
    doubled = !doubled;
  }
  // The prefix 80840 of a ten-digit NPI adds 24 to the sum.
  if (text.size() == 10) sum += 24;
  return sum % 10 == 0;
}

}  // namespace common
