/*
 * Checks a claim's payers, dates and line totals from plain values and answers with findings or
 * text; no claim data is kept between calls. Amounts are compared as the text a user reads, so the
 * mismatch message depends on the amount formatting.
 */
#include "claims/save/claim_checks.h"

#include <cmath>
#include <cstdio>

#include "platform/delphi/date_time.h"

namespace claims::save {

std::vector<PayerFinding> CheckClaimPayers(const std::array<PayerPresence, 3>& payers) {
  std::vector<PayerFinding> out;
  if (!payers[0].hasRow || !payers[0].present) out.push_back({0, kPrimaryPayerRequired});
  for (int slot = 0; slot < 3; ++slot) {
    const PayerPresence& p = payers[static_cast<std::size_t>(slot)];
    if (p.present && p.idEmpty)
      out.push_back({slot, "Payer 0" + std::to_string(slot + 1) + " - Payer ID Is Required (Unless Payer Is Cleared)"});
  }
  return out;
}

// The time of day is dropped on both sides, so a moment later today is not in the future.
bool IsFutureDate(double date, double today) { return date != 0 && std::floor(date) > std::floor(today); }

bool IsAncientDate(double date) {
  if (date == 0) return false;
  static const double floor1880 = platform::delphi::EncodeDate(1880, 1, 1);
  static const double independence = platform::delphi::EncodeDate(1776, 7, 4);
  return std::floor(date) < floor1880 && std::floor(date) != independence;
}

std::string FormatAmount(double amount, bool dollar) {
  const bool negative = amount < 0;
  const long long cents = std::llround(std::fabs(amount) * 100.0);
  std::string whole = std::to_string(cents / 100);
  // Commas go in from the right so that the positions still to come stay valid: 1234567 becomes
  // 1234,567, then 1,234,567.
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
  char frac[4];
  std::snprintf(frac, sizeof frac, "%02lld", cents % 100);
  std::string text = (dollar ? "$" : "") + whole + "." + frac;
  // An amount such as -0.004 rounds to 0 cents and reads 0.00, without parentheses.
  return negative && cents != 0 ? "(" + text + ")" : text;
}

std::string LineSumMismatch(double lineSum, double total, const char* label) {
  if (FormatAmount(lineSum, false) == FormatAmount(total, false)) return {};
  return std::string("Line \"") + label + "\" Sum Is " + FormatAmount(lineSum, true);
}

}  // namespace claims::save
