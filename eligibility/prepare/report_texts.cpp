/*
 * Turns raw table fields into the printed texts of both reports, trimming their padding and
 * keeping no state. Dates are cut by position: a text that isn't eight characters long after
 * trimming gives an empty string, and the characters themselves aren't checked. Source and
 * receiver fall back to the bare ID when the lookup is unset or finds no name.
 */
#include "eligibility/prepare/report_texts.h"

#include "common/text_util.h"
#include "eligibility/library/process_table.h"

namespace eligibility {
namespace {

std::string shortDate(const std::string& d) {
  const std::string t = common::Trim(d);
  if (t.size() != 8) return "";
  return t.substr(4, 2) + "/" + t.substr(6, 2) + "/" + t.substr(2, 2);
}

}  // namespace

std::string EligibilityReportTitle(const std::string& productName, bool errors) {
  return productName + (errors ? " ELIGIBILITY/BENEFIT REQUEST ERROR REPORT" : " ELIGIBILITY/BENEFIT REQUEST REPORT");
}

std::string ReportServiceDates(const std::string& from, const std::string& thru) {
  std::string text = shortDate(from);
  // 20231001 and 20231005 give "10/01/23 10/05/23"; a blank thru date adds nothing, not even the
  // space.
  if (const std::string t = shortDate(thru); !t.empty()) text += " " + t;
  return text;
}

std::string ReportLongDate(const std::string& date) {
  const std::string t = common::Trim(date);
  if (t.size() != 8) return "";
  return t.substr(4, 2) + "/" + t.substr(6, 2) + "/" + t.substr(0, 4);
}

std::string ReportPatientName(const std::string& last, const std::string& first, const std::string& mi) {
  return common::Trim(last) + ", " + common::Trim(first) + " " + common::Trim(mi);
}

std::string ReportSourceText(const std::string& entityCode, const std::string& qualifier, const std::string& id,
                             const std::string& lob, const PayerNameLookup& payerName) {
  const std::string source = common::Trim(id);
  if (IsPayerInformationSource(entityCode, qualifier) && payerName) {
    const std::string name = payerName(source, common::Trim(lob));
    if (!name.empty()) return source + " - " + name;
  }
  return source;
}

std::string ReportReceiverText(const std::string& id, long sequence, const ProviderNameLookup& providerName) {
  const std::string receiver = common::Trim(id);
  // Sequence 0 means there is no provider record to look up, as with a hand-keyed receiver.
  // Calling an empty std::function would throw, hence the second test.
  if (sequence != 0 && providerName) {
    const std::string name = providerName(sequence);
    if (!name.empty()) return receiver + " - " + name;
  }
  return receiver;
}

}  // namespace eligibility
