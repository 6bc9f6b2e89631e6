// Where the response reports of a claim type print and how they are
// previewed: the claim type's report printer when it is installed, else the
// default printer; the shared preview window until it closes.
#pragma once

#include <QStringList>

#include <string>

namespace platform::reports {
class Report;
}

namespace responses::reports::qt {

// The wanted name when it is among the installed ones, else "" (the
// default printer).
std::string ReportPrinterName(const std::string& wanted, const QStringList& installed);
// PrepareReportPrinter or PrepareReportPrinter1500 by that rule.
std::string ClaimTypeReportPrinterName(bool institutional);
// Shows the report in the shared preview window until it closes, printing
// on the claim type's report printer; frees the window afterwards.
void PreviewOnClaimTypePrinter(platform::reports::Report& report, bool institutional);

}  // namespace responses::reports::qt
