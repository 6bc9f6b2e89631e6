// What the processing reports print, worked out without the report layer:
// the claims of a mode, the detail row texts, the error lines of a claim
// with their wrap and limit, the seven summary rows, title and criteria.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "claims/operations/processing/process_run_info.h"

namespace claims::operations::processing {

// Mode 0 lists the claims that came out clean, mode 1 all others.
inline constexpr int kCleanClaimsReport = 0;
inline constexpr int kErrorClaimsReport = 1;

inline constexpr std::size_t kReportLineWidth = 70;

bool ClaimInReport(const TProcessClaimRecord& claim, int mode);

// A line longer than width breaks at the last blank at or before position
// width that follows a non-blank; the rest, trimmed, continues after three
// blanks. A line without such a blank stays whole.
std::vector<std::string> WrapReportLine(std::string_view line, std::size_t width = kReportLineWidth);

// Every message of every entry, split at CR LF, with " [FATAL]" or " [INFO]"
// from the entry's fatal list, wrapped; lines empty after trimming dropped.
std::vector<std::string> ProcessErrorLines(const std::vector<edits::TEditValidationRecord>& errors);

// The lines a claim shows: its first `limit` messages with their
// continuation lines and, when it has more, one limit line.
std::vector<std::string> LimitProcessErrorLines(const std::vector<std::string>& lines, int limit, int mode);

// The detail row of a claim.
std::string ReportPatientName(const TProcessClaimRecord& claim);
std::string ReportServiceDates(const TProcessClaimRecord& claim);
std::string ReportCharges(double charges);

// The summary rows: Medicare, Blue Cross / Blue Shield, Medicaid,
// Commercial, TRICARE, Other, then the total.
inline constexpr std::size_t kSummaryRows = 7;
std::size_t ReportCategory(std::string_view lob, const ProcessingKind& kind);
struct ReportSummary {
  std::array<int, kSummaryRows> Counts{};
  std::array<double, kSummaryRows> Charges{};
  void Add(const TProcessClaimRecord& claim, const ProcessingKind& kind);
};
std::array<std::string, kSummaryRows> ReportSummaryLabels(const ProcessingKind& kind);
std::string ReportSummaryCharges(double charges);

// The title after the product name, and the criteria line ("" without criteria).
std::string ProcessReportTitle(const std::string& productName, int mode);
std::string ProcessReportCriteria(const ProcessingKind& kind, std::string_view lob, std::string_view tob,
                                  std::string_view provider);
// The provider text of the criteria: the filter, or "Multiple" for several IDs.
std::string ReportProviderText(std::string_view providerFilter);

}  // namespace claims::operations::processing
