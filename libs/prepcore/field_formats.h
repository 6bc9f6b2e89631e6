// The record fields of dates, zip codes and phone numbers, written in
// place: what FormatDateOrBlank and FormatDateField (width 8),
// FormatNineDigitZip and ZeroFillPhoneNumber give, without a string each.
#pragma once

#include <string_view>

#include "common/text_util.h"
#include "libs/prepcore/flat_file_writer.h"

namespace prepcore {

// The date as the record takes it, or empty for none.
inline std::string_view DateOrBlankView(std::string_view date) {
  const std::string_view text = common::TrimView(date);
  return text.size() == 8 && text != "00000000" && text != "18991230" ? text : std::string_view();
}
// The date's text when it has eight characters, else zeros.
inline std::string_view DateOrZerosView(std::string_view date) {
  const std::string_view text = common::TrimView(date);
  return text.size() == 8 ? text : std::string_view("00000000");
}
// A count of 0 or more that fits its width, zero-filled in place: what
// ZeroFillNumericText, the counters' digits and an overpunched integer give
// for it. False, writing nothing, for any other.
inline bool WriteZeroFilledCount(FlatRecord& r, long long count, int width) {
  if (count < 0 || width <= 0 || width > 18) return false;
  long long limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  if (count >= limit) return false;
  r.Integer(count, width, false);
  return true;
}
inline void WriteDate(FlatRecord& r, std::string_view date) { r.Text(DateOrBlankView(date), 8); }  // D
inline void WriteZip(FlatRecord& r, std::string_view zip, bool zeroFill) {                        // Z
  std::string_view text = common::TrimRightView(zip);
  // A row saved with the zip mask's hyphen ("78664-", "     -") sends its
  // digits; a foreign postal code (any other character) stays as it is.
  char digits[16];
  if (text.find('-') != std::string_view::npos && text.size() <= sizeof digits &&
      text.find_first_not_of("0123456789- ") == std::string_view::npos) {
    std::size_t n = 0;
    for (const char c : text)
      if (c >= '0' && c <= '9') digits[n++] = c;
    text = std::string_view(digits, n);
  }
  if (text == "00000" || text == "000000000") text = {};
  if (zeroFill && text.empty()) r.Text("000000000", 9);
  else if (zeroFill && text.size() == 5) r.Text(text, 5).Text("0000", 4);
  else r.Text(text, 9);
}
inline void WritePhone(FlatRecord& r, std::string_view phone) {  // P
  const std::string_view text = common::TrimRightView(phone);
  if (common::TrimView(text).empty()) r.Blank(10);
  else if (text.size() >= 10) r.Text(text, 10);
  else r.Text(text, static_cast<int>(text.size())).Text("0000000000", static_cast<int>(10 - text.size()));
}

}  // namespace prepcore
