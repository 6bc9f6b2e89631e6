/*
 * Builds a patient control number by pure arithmetic, so the same input gives the same number
 * again; nothing is stored or looked up.
 */
#include "libs/roster/patient_control_number.h"

#include <cstdio>

#include "common/flatfile/text_fields.h"

namespace roster {

std::string RosterPatientControlNumber(int lineNumber, int rosterNumber, std::string_view providerId,
                                       platform::delphi::TDateTime serviceDate) {
  if (lineNumber <= 0 || rosterNumber <= 0 || providerId.empty() || serviceDate == 0) return {};
  const auto parts = platform::delphi::TryDecodeDate(serviceDate);
  if (!parts) return {};
  // Every month counts as 31 days: n runs from 1 to 3,720 over ten years.
  const long n = (parts->year % 10) * 372L + (parts->month - 1) * 31L + parts->day;
  // At most 3,720 * 451 + 999 = 1,678,719, below 36^4 = 1,679,616, so four base-36 digits suffice
  // and the first index stays under 36. For March 15, 2024 and roster 12, n is 1,565, v is 705,827
  // and the code is F4MB.
  long v = n * 451 + rosterNumber % 1000;
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  char code[5];
  code[0] = kDigits[v / 46656];
  v %= 46656;
  code[1] = kDigits[v / 1296];
  v %= 1296;
  code[2] = kDigits[v / 36];
  code[3] = kDigits[v % 36];
  code[4] = '\0';
  char date[16];
  std::snprintf(date, sizeof date, "%02d%02d%d", parts->month, parts->day, parts->year % 10);
  char line[16];
  std::snprintf(line, sizeof line, "%2.2d", lineNumber);
  std::string number = common::flatfile::PadOrCutText(providerId, 6) + date + code + line;
  if (number.size() > 20) number.resize(20);
  return number;
}

}  // namespace roster
