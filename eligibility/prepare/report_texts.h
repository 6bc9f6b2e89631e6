// The texts of the eligibility request and error reports that do not depend
// on the page: the title, the service dates, the patient name, and the
// information source and receiver with their looked-up names.
#pragma once

#include <functional>
#include <string>

namespace eligibility {

std::string EligibilityReportTitle(const std::string& productName, bool errors);

// "CCYYMMDD" texts: "mm/dd/yy", and " mm/dd/yy" of the thru date when set.
std::string ReportServiceDates(const std::string& from, const std::string& thru);
// "CCYYMMDD" as "mm/dd/yyyy"; "" when empty.
std::string ReportLongDate(const std::string& date);
std::string ReportPatientName(const std::string& last, const std::string& first, const std::string& mi);

// The payer's full description for a payer source (empty when none is found).
using PayerNameLookup = std::function<std::string(const std::string& id, const std::string& lob)>;
// The provider's name for a receiver's record sequence (empty when none).
using ProviderNameLookup = std::function<std::string(long sequence)>;

std::string ReportSourceText(const std::string& entityCode, const std::string& qualifier, const std::string& id,
                             const std::string& lob, const PayerNameLookup& payerName);
std::string ReportReceiverText(const std::string& id, long sequence, const ProviderNameLookup& providerName);

}  // namespace eligibility
