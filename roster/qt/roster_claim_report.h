// TrepRoster1500: the roster claim detail report (the lines that became
// claims, with the roster's totals) and the reject detail report (the
// rejected lines, each with its reason), one layout over the roster's lines.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "dbaccess/cb_table.h"
#include "platform/reports/report.h"
#include "roster/reports/roster_report.h"

class QPrinter;

namespace rosterbilling::qt {

// The report's lines: the roster's rows of BSROSTLN in line order, rejected
// or not; fields as text, the birth date as mm/dd/yyyy.
class RosterLineRows : public platform::reports::DataSource {
 public:
  RosterLineRows(const std::string& database, long roster, bool rejects);
  ~RosterLineRows() override;
  bool first() override;
  bool next() override;
  std::string fieldText(std::string_view field) const override;

 private:
  mutable dbaccess::TCBTable table_;
};

class TrepRoster1500 {
 public:
  TrepRoster1500(const RosterReportHeader& header, platform::reports::DataSource& rows, bool rejects,
                 const std::string& productName);
  platform::reports::Report Report;

 private:
  RosterReportHeader header_;
};

// ImportReportPrinter1500 when it is among the installed printers, else ""
// (the default printer).
QString RosterReportPrinterName(const QStringList& installed);
// The preview's printing: on that printer when it is installed, else on the
// device as given.
bool PrintRosterClaimReport(platform::reports::Report& report, QPrinter& device);

// The dialog's View Results / View Rejects: the report of roster in the
// preview (or handed to preview, for tests); false when nothing was shown.
bool ShowRosterClaimReport(long roster, bool rejects,
                           const std::function<void(platform::reports::Report&)>& preview = {});

}  // namespace rosterbilling::qt
