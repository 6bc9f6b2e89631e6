/*
 * Turns claim records into the texts a report prints, with no state kept between calls. Error text
 * passes through ProcessErrorLines, which tags and wraps it, then LimitProcessErrorLines, which
 * relies on the three-blank indent of WrapReportLine to tell a continuation from a new message.
 * ReportCategory picks the summary row: its result indexes the arrays of ReportSummary and the
 * labels, so those orders must agree.
 */
#include "claims/operations/processing/process_report_lines.h"

#include "common/text_util.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"

namespace claims::operations::processing {

namespace dl = platform::delphi;

bool ClaimInReport(const TProcessClaimRecord& claim, int mode) {
  // Any mode but 0 acts as mode 1 here, and unprocessed claims fall under it.
  return mode == kCleanClaimsReport ? claim.Outcome == kOutcomeClean : claim.Outcome != kOutcomeClean;
}

std::vector<std::string> WrapReportLine(std::string_view line, std::size_t width) {
  std::vector<std::string> out;
  std::string rest(line);
  while (rest.size() > width) {
    std::size_t at = std::string::npos;
    // The blank sits at index i - 1, so a piece holds at most width - 1 characters. With width 5,
    // "ab cd ef" gives "ab" and then "   cd ef". The indent's own blanks follow no non-blank, so
    // they are never taken as a break, and that last line stays longer than width.
    for (std::size_t i = std::min(width, rest.size() - 1); i > 0; --i)
      if (rest[i - 1] == ' ' && i >= 2 && rest[i - 2] != ' ') {
        at = i - 1;
        break;
      }
    if (at == std::string::npos) break;
    out.push_back(rest.substr(0, at));
    rest = "   " + common::Trim(std::string_view(rest).substr(at));
  }
  out.push_back(std::move(rest));
  return out;
}

std::vector<std::string> ProcessErrorLines(const std::vector<edits::TEditValidationRecord>& errors) {
  std::vector<std::string> lines;
  for (const edits::TEditValidationRecord& entry : errors) {
    std::string_view text = entry.Messages;
    // k is the message's place in its entry, counted from 0 and over empty messages too, because
    // the fatal list names messages by that number. "A", CR LF, "B" with the list "|1|" gives "A"
    // and "B [FATAL]"; with "|i1|" the second is "B [INFO]".
    for (int k = 0;; ++k) {
      const std::size_t end = text.find("\r\n");
      std::string message(text.substr(0, end));
      const std::string n = std::to_string(k);
      if (entry.FatalList.find("|" + n + "|") != std::string::npos)
        message += " [FATAL]";
      else if (entry.FatalList.find("|i" + n + "|") != std::string::npos)
        message += " [INFO]";
      // The tag is already on the message here, so it counts towards the width.
      for (std::string& piece : WrapReportLine(message))
        if (!common::TrimView(piece).empty()) lines.push_back(std::move(piece));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 2);
    }
  }
  return lines;
}

std::vector<std::string> LimitProcessErrorLines(const std::vector<std::string>& lines, int limit, int mode) {
  std::vector<std::string> shown;
  int messages = 0;
  for (const std::string& line : lines) {
    // With a limit of 2, the lines A, "   a", B, C come out as A, "   a", B and the limit line.
    // Continuations do not raise the count, so a shown message keeps all its lines.
    if (line.rfind("   ", 0) != 0) ++messages;
    if (messages > limit) {
      shown.emplace_back(mode == kErrorClaimsReport ? "<< Report Limit Exceeded ... Additional Errors Exist >>"
                                                    : "<< Report Limit Exceeded ... Additional Info Exists >>");
      break;
    }
    shown.push_back(line);
  }
  return shown;
}

std::string ReportPatientName(const TProcessClaimRecord& claim) {
  return claim.PatientLastName + "," + claim.PatientFirstName;
}

std::string ReportServiceDates(const TProcessClaimRecord& claim) {
  // A missing start date still fills its eight columns, which keeps a through date in its place.
  std::string text = claim.ServiceFrom == 0 ? std::string(8, ' ') : dl::FormatDateTime("mm/dd/yy", claim.ServiceFrom);
  if (claim.ServiceThrough != 0) text += " " + dl::FormatDateTime("mm/dd/yy", claim.ServiceThrough);
  return text;
}

std::string ReportCharges(double charges) { return dl::FormatFloat("0.00;(0.00)", charges); }

std::size_t ReportCategory(std::string_view lob, const ProcessingKind& kind) {
  if (lob == kind.MedicareLob) return 0;
  if (lob == kind.BluesLob || lob == "HMO") return 1;
  if (lob == "MCD") return 2;
  if (lob == "COM") return 3;
  if (lob == "CHA" || lob == "TRI") return 4;
  return 5;
}

void ReportSummary::Add(const TProcessClaimRecord& claim, const ProcessingKind& kind) {
  // Each claim goes in twice, under its category and in the last row, so the last count is the sum
  // of the six before it.
  for (const std::size_t row : {ReportCategory(claim.Lob, kind), kSummaryRows - 1}) {
    ++Counts[row];
    Charges[row] += claim.TotalCharges;
  }
}

std::array<std::string, kSummaryRows> ReportSummaryLabels(const ProcessingKind& kind) {
  return {"MEDICARE CLAIMS", kind.BluesRow, "MEDICAID CLAIMS", "COMMERCIAL CLAIMS", "TRICARE CLAIMS",
          "OTHER CLAIMS", "TOTAL CLAIMS"};
}

std::string ReportSummaryCharges(double charges) { return dl::FormatFloat("$#,##0.00;($#,##0.00)", charges); }

std::string ProcessReportTitle(const std::string& productName, int mode) {
  return productName + (mode == kErrorClaimsReport ? " CLAIM PROCESSING ERRORS DETAIL REPORT"
                                                   : " CLAIM PROCESSING DETAIL REPORT");
}

std::string ProcessReportCriteria(const ProcessingKind& kind, std::string_view lob, std::string_view tob,
                                  std::string_view provider) {
  if (kind.Institutional) {
    if (lob.empty() && tob.empty() && provider.empty()) return {};
    return "Selection Criteria:   LOB: " + (lob.empty() ? std::string("ALL  TOB: ") : std::string(lob) + "  TOB: ") +
           (tob.empty() ? std::string("ALL  Provider: ") : std::string(tob) + "x  Provider: ") +
           (provider.empty() ? std::string("ALL") : std::string(provider));
  }
  if (lob.empty() && provider.empty()) return {};
  return "Selection Criteria:   LOB: " +
         (lob.empty() ? std::string("ALL   Provider: ") : std::string(lob) + "   Provider: ") +
         (provider.empty() ? std::string("ALL") : std::string(provider));
}

std::string ReportProviderText(std::string_view providerFilter) {
  return providerFilter.find(';') != std::string_view::npos ? "Multiple" : std::string(providerFilter);
}

}  // namespace claims::operations::processing
