/*
 * Turns claims into '|' separated lines and back, and decides whether a claim can be accepted.
 * FormatClaimLine and ParseClaimLine share one field order, which is also the member order of
 * ClaimLine. Parsing checks only the tag and the number of fields; RejectReason then judges the
 * contents, using IsDateText and ParseCharges.
 */
#include "outside/claimimport/claim_file_format.h"

#include <cstdlib>

namespace outside::claimimport {
namespace {
// Strips control characters as well as blanks; the unsigned casts keep bytes above 0x7F from
// counting as negative and being stripped too.
std::string trimmed(std::string_view t) {
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  return std::string(t);
}
}  // namespace

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    // Empty fields are kept, so "A||B" gives three fields and an empty line gives one.
    fields.push_back(trimmed(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return fields;
}

std::string FormatClaimLine(const ClaimLine& c) {
  std::string line = "CLM";
  for (const std::string* f : {&c.Lob, &c.PayerID, &c.BillProv, &c.Tob, &c.Pcn, &c.LastName, &c.FirstName,
                               &c.Initial, &c.ServFrom, &c.ServThru, &c.Charges}) {
    line += '|';
    // A bar inside a value becomes a blank, since it would otherwise add a field and make
    // ParseClaimLine refuse the line.
    for (const char ch : *f) line += ch == '|' ? ' ' : ch;
  }
  return line;
}

std::optional<ClaimLine> ParseClaimLine(std::string_view line) {
  const std::vector<std::string> f = SplitFields(line);
  // Twelve is the tag and the eleven members, so a trailing bar already makes a line invalid.
  if (f.size() != 12 || f[0] != "CLM") return std::nullopt;
  return ClaimLine{f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]};
}

bool IsDateText(std::string_view t) {
  if (t.size() != 8) return false;
  for (const char c : t)
    if (c < '0' || c > '9') return false;
  const int y = std::atoi(std::string(t.substr(0, 4)).c_str());
  const int m = std::atoi(std::string(t.substr(4, 2)).c_str());
  const int d = std::atoi(std::string(t.substr(6, 2)).c_str());
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
  // The table allows 29 days in every February, and this takes them back outside leap years:
  // 20000229 passes, 19000229 does not.
  return !(m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0));
}

// Takes digits with at most one point, so "12", ".5" and "5." pass, while a sign, a comma, an
// exponent or a lone "." does not.
std::optional<double> ParseCharges(std::string_view t) {
  if (t.empty() || t.size() > 12) return std::nullopt;
  bool dot = false, digit = false;
  for (const char c : t) {
    if (c == '.' && !dot) {
      dot = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return std::strtod(std::string(t).c_str(), nullptr);
}

std::string RejectReason(const ClaimLine& c, bool institutional) {
  if (c.Lob.empty()) return "Line of business missing";
  if (c.PayerID.empty()) return "Payer ID missing";
  if (c.BillProv.empty()) return "Billing provider missing";
  if (institutional && c.Tob.empty()) return "Type of bill missing";
  if (c.Pcn.empty()) return "Patient control number missing";
  if (c.LastName.empty()) return "Patient last name missing";
  if (!IsDateText(c.ServFrom)) return "Invalid service from date";
  // Both dates are eight digits by now, so comparing them as text orders them by day.
  if (!IsDateText(c.ServThru) || c.ServThru < c.ServFrom) return "Invalid service through date";
  const auto charges = ParseCharges(c.Charges);
  if (!charges || *charges >= 100000000.0) return "Invalid total charges";
  return {};
}

}  // namespace outside::claimimport
