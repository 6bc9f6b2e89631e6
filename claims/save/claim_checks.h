// The save's own checks of a claim that the rule base does not make: the
// payer presence, the dates a claim may carry, and the line sums against
// the claim totals. Both claim kinds word them alike.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace claims::save {

// Whether a payer slot has a stored row, holds data, and has its payer ID.
struct PayerPresence {
  bool hasRow = false;
  bool present = false;
  bool idEmpty = true;
};

struct PayerFinding {
  int slot = 0;  // 0-2: the payer ID control the finding shows on
  std::string message;
};

inline constexpr const char* kPrimaryPayerRequired = "Payer 01 - Primary Payer Is Required";

// No primary payer, then every present payer without an ID. Each is fatal.
std::vector<PayerFinding> CheckClaimPayers(const std::array<PayerPresence, 3>& payers);

// A date that lies after today (day numbers; 0 is no date).
bool IsFutureDate(double date, double today);
// A date before 01/01/1880 other than 07/04/1776, which the old systems
// stored for an unknown date.
bool IsAncientDate(double date);

// "#,##0.00;(#,##0.00)" and "$#,##0.00;($#,##0.00)".
std::string FormatAmount(double amount, bool dollar);
// The message when the line sum does not read as the total, "" when it does.
std::string LineSumMismatch(double lineSum, double total, const char* label);

}  // namespace claims::save
