/*
 * Decides which claims the detail report prints and turns their stored values into the texts and
 * sums it shows. Dataset text is parsed into dates and numbers, with 0 standing for unusable
 * input, and the formatters work on those values. The functions keep no state between calls; the
 * running sums live in the caller's ClaimDetailTotals.
 */
#include "claims/operations/reports/claim_detail_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/dated_rules.h"
#include "core/sharedtables/global_lists.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"

namespace claims::operations::reports {

// Claim 1234 gives "0000001234"; a number longer than ten digits keeps all of them.
std::string ClaimCheckKey(long claim) {
  char text[32];
  std::snprintf(text, sizeof text, "%010ld", claim);
  return text;
}

bool ClaimDetailPrints(const std::vector<std::string>& checkList, long claim) {
  if (checkList.empty()) return true;
  // The comparison is on text, so a list entry without its leading zeros matches no claim.
  return std::find(checkList.begin(), checkList.end(), ClaimCheckKey(claim)) != checkList.end();
}

bool ClaimDetailPaymentsIncluded(std::string_view locationFilterText, bool summarySetting) {
  return summarySetting &&
         (locationFilterText == "TR/PD -- transmitted + paid" || locationFilterText == "PD -- paid only");
}

std::string FormatClaimDetailAmount(double amount) {
  return platform::delphi::FormatFloat("$#,##0.00;($#,##0.00)", amount);
}

std::string FormatClaimDetailUnits(double units, bool professional) {
  // 3 prints as "3", while 2.5 prints as "2.5" on the institutional report and "2.50" on the
  // professional one.
  if (units == std::trunc(units)) return platform::delphi::FormatFloat("#,##0;(#,##0)", units);
  return platform::delphi::FormatFloat(professional ? "#,##0.00;(#,##0.00)" : "#,##0.0;(#,##0.0)", units);
}

std::string FormatClaimDetailDate(platform::delphi::TDateTime date) {
  if (date == 0) return {};
  try {
    return platform::delphi::FormatDateTime("mm/dd/yy", date);
  } catch (...) {
    // A date that cannot be formatted prints as blank instead of ending the report.
    return {};
  }
}

std::string FormatClaimDetailServiceDates(platform::delphi::TDateTime from, platform::delphi::TDateTime thru) {
  std::string text = FormatClaimDetailDate(from);
  if (thru != 0) text += " " + FormatClaimDetailDate(thru);
  return text;
}

std::string ClaimDetailBillingProvider(std::string_view billProv, std::string_view billNpi, bool npiRuleRequires) {
  return std::string(!billNpi.empty() && npiRuleRequires ? billNpi : billProv);
}

std::string ClaimDetailProviderType(std::string_view code) {
  if (code == "G") return "GROUP";
  if (code == "I") return "INDIV";
  if (code == "S") return "SOLO";
  return std::string(code);
}

void ClaimDetailTotals::AddClaim(double claimCharges, double claimPaid, double claimUnits) {
  ++claims;
  charges += claimCharges;
  paid += claimPaid;
  // Worked out per claim: charges of 100 with 30 paid add 70, then 100 with 120 paid add nothing,
  // so due is 70 although total charges less total paid is 50.
  if (claimCharges > claimPaid) due += claimCharges - claimPaid;
  units += claimUnits;
}

}  // namespace claims::operations::reports

namespace claims::operations::reports {

platform::delphi::TDateTime ClaimDetailDateOf(std::string_view text) {
  if (text.size() != 8) return 0;
  int parts[3] = {0, 0, 0};
  const std::size_t widths[3] = {4, 2, 2};
  std::size_t at = 0;
  for (int p = 0; p < 3; ++p) {
    for (std::size_t i = 0; i < widths[p]; ++i, ++at) {
      const char c = text[at];
      if (c < '0' || c > '9') return 0;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  }
  // "20240315" arrives here as 2024, 3 and 15; digits that form no real date, such as month 13,
  // end as 0 too.
  return platform::delphi::TryEncodeDate(parts[0], parts[1], parts[2]).value_or(0);
}

double ClaimDetailNumberOf(std::string_view text) {
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12abc" gives 12; an end still at the
  // start means no number was read.
  return end == s.c_str() ? 0 : v;
}

}  // namespace claims::operations::reports

namespace claims::operations::reports {

bool ClaimDetailNpiRequired(bool professional, std::string_view lob, std::string_view payerId) {
  const auto& lists = core::globalLists();
  bool flagSet = false;
  const auto& list = professional ? lists.Master1500MandateNPIControlList : lists.MasterUB92MandateNPIControlList;
  // The lookup must stay left of the && because it fills flagSet, which counts only when a rule
  // was found.
  return common::FindMandatedNPIControl(list, kClaimDetailNpiFlag, lob, payerId, platform::delphi::Date(), flagSet) &&
         flagSet;
}

}  // namespace claims::operations::reports
