// The claim detail report's rules below its bands: which claims print, the
// totals, the texts of the claim and summary lines, and when the payment
// summary is offered. Institutional and professional reports share them;
// `professional` picks the twin's formats.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace claims::operations::reports {

// A claim number as the check list holds it: 10 digits with leading zeros.
std::string ClaimCheckKey(long claim);
// With no check marks every claim prints, else only the checked ones.
bool ClaimDetailPrints(const std::vector<std::string>& checkList, long claim);

// Payments are summarised only under the two paid location filters, and
// when the setting of the kind allows it.
bool ClaimDetailPaymentsIncluded(std::string_view locationFilterText, bool summarySetting);

// "$#,##0.00;($#,##0.00)".
std::string FormatClaimDetailAmount(double amount);
// Whole units as a whole number, else one decimal (professional two).
std::string FormatClaimDetailUnits(double units, bool professional);
// "mm/dd/yy", then a blank and the through date when it is set.
std::string FormatClaimDetailServiceDates(platform::delphi::TDateTime from, platform::delphi::TDateTime thru);
// "mm/dd/yy"; empty for no date.
std::string FormatClaimDetailDate(platform::delphi::TDateTime date);
// The NPI replaces the provider number when it is set and the claim's NPI
// rule asks for it.
std::string ClaimDetailBillingProvider(std::string_view billProv, std::string_view billNpi, bool npiRuleRequires);
// "G" GROUP, "I" INDIV, "S" SOLO, anything else as stored.
std::string ClaimDetailProviderType(std::string_view code);

// The flag of the mandated-NPI rule that puts the NPI in the report.
inline constexpr int kClaimDetailNpiFlag = 4096;

struct ClaimDetailTotals {
  long claims = 0;
  double charges = 0, paid = 0, due = 0, units = 0;
  long lines = 0;
  // An overpaid claim adds nothing to the due total: it never goes down.
  void AddClaim(double claimCharges, double claimPaid, double claimUnits);
};

// The sums of a paid claim's payment history.
struct ClaimPaymentSums {
  double paid = 0, deductible = 0, coinsurance = 0;
  double contractual = 0, nonCovered = 0, disallowed = 0;  // institutional
  double disallowedUnits = 0;                               // professional
};

}  // namespace claims::operations::reports

namespace claims::operations::reports {

// A field's text as the dataset gives it: a date ("YYYYMMDD", 0 when blank
// or invalid) and a number (0 when blank or not numeric).
platform::delphi::TDateTime ClaimDetailDateOf(std::string_view yyyymmdd);
double ClaimDetailNumberOf(std::string_view text);

}  // namespace claims::operations::reports

namespace claims::operations::reports {

// Whether the claim's mandated-NPI rule in force today (on the program's
// rule list of the kind) sets the report's NPI flag.
bool ClaimDetailNpiRequired(bool professional, std::string_view lob, std::string_view payerId);

}  // namespace claims::operations::reports
