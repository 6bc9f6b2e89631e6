/*
 * Prints or previews the claim report of one roster. ShowRosterClaimReport opens a cursor over the
 * roster's lines, reads its header and has TrepRoster1500 lay both out as bands, then hands the
 * report to the caller's callback or to a preview window. The layout pulls line values from the
 * cursor only when the report is rendered, so the cursor must outlive the report. Printing from
 * the preview uses the configured printer when it is installed and the device's own choice
 * otherwise.
 */
#include "roster/qt/roster_claim_report.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>

#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/gui/report_preview.h"
#include "core/sharedtables/shared_tables.h"
#include "roster/document/roster_document.h"
#include "roster/lines/roster_line_fields.h"

namespace rosterbilling::qt {

namespace {

using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QFont sized(int points, bool bold = false) {
  QFont f(QStringLiteral("Helvetica"));
  f.setPointSize(points);
  f.setBold(bold);
  return f;
}

// Right-aligns the number in ten characters, so 42 becomes eight blanks and "42" and shorter
// numbers sort before longer ones as text.
std::string key10(long roster) {
  char text[16];
  std::snprintf(text, sizeof text, "%10ld", roster);
  return text;
}

}  // namespace

// The tag is chosen before the scope, whose bounds are keys of that tag. For roster 42 the range
// runs from the padded "42" to the same text followed by "99999", which takes in keys with a line
// number after the roster.
RosterLineRows::RosterLineRows(const std::string& database, long roster, bool rejects) {
  table_.DataBaseName = database;
  table_.SetFileAlias("BSROSTLN");
  table_.Open();
  table_.SetTag(kTagLinesByLine);
  // The roster's key range first, so the filter reads only its rows.
  table_.SetScope(key10(roster), key10(roster) + "99999");
  table_.SetFilter(RosterReportFilter(roster, rejects));
}

RosterLineRows::~RosterLineRows() { table_.Close(); }

// False when no line passes the scope and filter.
bool RosterLineRows::first() {
  table_.GoTop();
  return !table_.Eof();
}

bool RosterLineRows::next() {
  table_.Skip(1);
  return !table_.Eof();
}

// Only the birth date is reformatted; other fields are shown as stored, without surrounding
// blanks.
std::string RosterLineRows::fieldText(std::string_view field) const {
  const std::string name(field);
  if (name == "RL_DOB") return RosterReportDate(TrimText(table_.FieldAsString(name)));
  return TrimText(table_.FieldAsString(name));
}

// Builds the whole layout up front. The header values are fixed into labels here, while the detail
// bands read from rows later, so rows has to stay alive as long as Report is used.
TrepRoster1500::TrepRoster1500(const RosterReportHeader& header, DataSource& rows, bool rejects,
                               const std::string& productName)
    : header_(header) {
  const RosterReportHeader& h = header_;
  const double width = Report.pageSize().width() - Report.page().leftMargin - Report.page().rightMargin;
  const QFont text = sized(8), bold = sized(8, true);
  const QString title = Q(RosterReportTitle(productName, rejects));
  Report.setTitle(title);
  Report.setDataSource(&rows);

  // The title on every page; the child bands under it on the first only.
  auto& band = Report.band(BandType::pageHeader, 64);
  band.addLabel(QRectF(0, 0, width, 14), title).withFont(sized(11, true)).align(Qt::AlignHCenter | Qt::AlignTop);
  const struct {
    double x, y;
    const char* caption;
    std::string value;
  } items[] = {
      {0, 20, "Process Date:", RosterReportDate(h.process)}, {135, 20, "Payer:", h.payerId},
      {270, 20, "LOB:", h.lob},                               {405, 20, "Provider:", h.providerId},
      {0, 32, "POS:", h.pos},                                 {135, 32, "Service Date:", RosterReportDate(h.serviceDate)},
      {270, 32, "Status:", h.status},                         {405, 32, "HCPCS:", h.hcpcs},
      {0, 44, "Type:", RosterTypeName(h.type)},               {135, 44, "ID/Type:", RosterReferringIdAndType(h)},
      {270, 44, "Vaccine:", RosterReportMoney(h.vaccine)},    {405, 44, "Admin:", RosterReportMoney(h.admin)},
  };
  // Each pair takes 64 for the caption and 69 for the value, 133 of the 135 between columns, so
  // neighbours do not touch.
  for (const auto& i : items) {
    band.addLabel(QRectF(i.x, i.y, 64, 10), QString::fromLatin1(i.caption)).withFont(bold);
    band.addLabel(QRectF(i.x + 64, i.y, 69, 10), Q(i.value)).withFont(text);
  }
  // The child bands, first page only, each only with content.
  platform::reports::Band* parent = &Report.band(BandType::title, 0);
  std::string lastGroup;
  for (const RosterReportBand& b : RosterReportChildBands(h)) {
    platform::reports::Band& child = parent->addChild(12);
    const std::string group = b.name.rfind("physician", 0) == 0 ? "Physician Info:" : b.name.rfind("facility", 0) == 0 ? "Facility Info:" : "";
    // The group caption goes only on the first band of a run, so two physician bands in a row show
    // "Physician Info:" once.
    if (group != lastGroup && !group.empty()) child.addLabel(QRectF(0, 0, 70, 10), Q(group)).withFont(bold);
    lastGroup = group;
    double x = 72;
    for (const auto& [caption, value] : b.items) {
      if (!caption.empty()) {
        // Estimates the caption's width from its length: "State:" has 6 characters and gets 36, so
        // starting at 72 its value begins at 108.
        const double w = 5.0 * static_cast<double>(caption.size()) + 6;
        child.addLabel(QRectF(x, 0, w, 10), Q(caption)).withFont(bold);
        x += w;
      }
      // The first match decides. A description takes the rest of the line, short address parts get
      // fixed widths, and other values get less room when the band holds more than two items.
      const double vw = b.name == "procedure description" ? width - x
                        : caption == "State:" || caption == "Type:" ? 22.0
                        : caption == "Zip:"                         ? 55.0
                        : caption == "City:"                        ? 60.0
                        : b.items.size() > 2                        ? 85.0
                                                                    : 150.0;
      child.addLabel(QRectF(x, 0, vw, 10), Q(value)).withFont(text);
      x += vw + 4;
    }
    // The next band hangs under this one and not under the title, which stacks them in order.
    parent = &child;
  }

  auto& heading = Report.band(BandType::columnHeader, 14);
  const struct {
    double x, w;
    const char* caption;
    const char* field;
  } columns[] = {{0, 110, "PATIENT CONTROL", "RL_PCN"}, {112, 90, "HIC", "RL_HIC"},
                 {204, 110, "LAST NAME", "RL_LNAME"},    {316, 90, "FIRST NAME", "RL_FNAME"},
                 {408, 30, "MI", "RL_INIT"},             {440, 70, "DOB", "RL_DOB"}};
  auto& detail = Report.band(BandType::detail, 11);
  for (const auto& c : columns) {
    heading.addLabel(QRectF(c.x, 2, c.w, 10), QString::fromLatin1(c.caption)).withFont(bold);
    // Copied and captured by value, because the expression runs at rendering time, when the loop
    // and its array are gone.
    const std::string field = c.field;
    detail.addExpression(QRectF(c.x, 0, c.w, 10), [field](const DataSource& r) { return Q(r.fieldText(field)); })
        .withFont(text);
  }
  heading.addLine(QPointF(0, 13), QPointF(width, 13));
  if (rejects) {
    // The reject's message gets its own line under the patient and may stretch when it is long.
    auto& reason = detail.addChild(11);
    reason.addExpression(QRectF(20, 0, width - 20, 10), [](const DataSource& r) {
      return Q(r.fieldText("RL_ERRMSG"));
    }).withFont(text).stretch();
  } else {
    // The totals come from the roster header and are not counted from the printed lines, so the
    // reject report leaves them out.
    auto& summary = Report.band(BandType::summary, 30);
    summary.addLine(QPointF(0, 2), QPointF(width, 2));
    summary.addLabel(QRectF(0, 6, 100, 10), QStringLiteral("REPORT TOTALS:")).withFont(bold);
    summary.addLabel(QRectF(110, 6, 60, 10), QStringLiteral("Claim Count:")).withFont(bold);
    summary.addLabel(QRectF(172, 6, 60, 10), QString::number(h.totalCount)).withFont(text);
    summary.addLabel(QRectF(240, 6, 70, 10), QStringLiteral("Total Charges:")).withFont(bold);
    summary.addLabel(QRectF(312, 6, 90, 10), Q(RosterReportMoney(h.totalCharge))).withFont(text);
  }
  auto& footer = Report.band(BandType::pageFooter, 16);
  footer.addLine(QPointF(0, 1), QPointF(width, 1));
  footer.addSystemData(QRectF(0, 4, 100, 10), SystemData::pageNumber, QStringLiteral("Page ")).withFont(text);
  footer.addSystemData(QRectF(width - 200, 4, 200, 10), SystemData::dateTime, QStringLiteral("Printed: "))
      .withFont(text)
      .align(Qt::AlignRight | Qt::AlignTop);
}

// Empty when no printer is configured or the configured one is not installed; the caller then
// leaves the device unchanged.
QString RosterReportPrinterName(const QStringList& installed) {
  const QString wanted = Q(core::core().settings.ImportReportPrinter1500);
  return !wanted.isEmpty() && installed.contains(wanted) ? wanted : QString();
}

bool PrintRosterClaimReport(platform::reports::Report& report, QPrinter& device) {
  const QString name = RosterReportPrinterName(QPrinterInfo::availablePrinterNames());
  if (!name.isEmpty()) device.setPrinterName(name);
  return report.print(device);
}

// A given preview callback replaces both the printer check and the window. Returns false when the
// check fails or the roster header cannot be read.
bool ShowRosterClaimReport(long roster, bool rejects, const std::function<void(platform::reports::Report&)>& preview) {
  if (!preview && !core::CheckDefaultPrinter(true)) return false;
  core::gui::RestorePreviewGeometry(0);
  // Saves the geometry on every way out from here, including the failed header read.
  struct Geometry {
    ~Geometry() { core::gui::SavePreviewGeometry(0); }
  } geometry;
  // Declared before the report, so it is destroyed after it.
  RosterLineRows rows(core::kMainDataBaseName, roster, rejects);
  RosterReportHeader header;
  if (!ReadRosterReportHeader(core::kMainDataBaseName, roster, header)) {
    core::LogAndShowDatabaseError("Unable to locate roster billing record.");
    return false;
  }
  TrepRoster1500 report(header, rows, rejects, core::core().settings.ProductName);
  if (preview) {
    preview(report.Report);
    return true;
  }
  // The QPointer turns null if the window is deleted while it runs.
  QPointer<core::gui::TFrmReportPreview> window = new core::gui::TFrmReportPreview;
  window->printReport = [](platform::reports::Report& r) {
    QPrinter device;
    return PrintRosterClaimReport(r, device);
  };
  // The window gets a pointer to a local report, so this function must not return before the
  // window has closed.
  window->setReport(&report.Report);
  core::gui::RunPreviewUntilClosed(window);
  return true;
}

}  // namespace rosterbilling::qt
