/*
 * Lays out the claims report of a processing run, fills it from the run record, and prints or
 * previews it. The constructor fixes the bands once; their expressions read the object's members
 * later, when a page is built. SetUpProcessReport copies the criteria and points the report at the
 * run's claims, and ReportBeforePrint turns these into rows, error lines and totals. The report
 * then walks the rows through first, next and fieldText. The claims are referenced, not copied, so
 * the run record has to outlive the report.
 */
#include "claims/operations/processing/qt/process_report.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/gui/report_preview.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::processing::qt {

namespace {

using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;

// A Courier glyph is 0.6 of its point size wide, 8 * 0.6 = 4.8, so positions can be counted in
// characters. Text in another size does not line up with them.
constexpr double kCharWidth = 4.8;  // Courier New at 8 points
constexpr double kRowHeight = 10;

QFont Courier(int points, bool bold = false) {
  QFont f(QStringLiteral("Courier New"));
  // If Courier New is missing, the hint asks Qt for another typewriter face; a proportional one
  // would break the character columns.
  f.setStyleHint(QFont::Courier);
  f.setPointSize(points);
  f.setBold(bold);
  return f;
}

// Turns character positions into a rectangle: Columns(5, 15) starts at 24 and is 72 wide. The
// default height is one less than the row, which leaves a gap between rows.
QRectF Columns(double fromChar, double chars, double y = 0, double height = kRowHeight - 1) {
  return QRectF(fromChar * kCharWidth, y, chars * kCharWidth, height);
}

// Position and width count characters. The field name has to be one that fieldText answers, since
// it returns blank for an unknown one.
struct Column {
  const char* title;
  const char* field;
  double at, width;
  bool right;
};

// Headings and detail are both built from this list, so they stay aligned. Without TOB the later
// columns keep their places: PATIENT CTRL starts at 26 for both kinds.
std::vector<Column> ColumnsOf(const ProcessingKind& kind) {
  std::vector<Column> c{{"LOB", "LOB", 0, 4, false}, {"PROVIDER", "PROVIDER", 5, 15, false}};
  if (kind.Institutional) c.push_back({"TOB", "TOB", 21, 3, false});
  c.push_back({"PATIENT CTRL", "PCN", 26, 20, false});
  c.push_back({"PATIENT NAME", "NAME", 47, 26, false});
  c.push_back({"SERVICE DATES", "DATES", 74, 17, false});
  c.push_back({"CHARGES", "CHARGES", 92, 16, true});
  return c;
}

QString Text(const std::string& ansi) { return platform::fromAnsi(ansi); }

}  // namespace

TrepProcessReport::TrepProcessReport(const ProcessingKind& kind) : kind_(kind) {
  RunTime = platform::delphi::Now();
  Report.setTitle(Text(kind.ReportCaption));
  // The report refers back to this object, and the expressions below capture it too, so it must
  // stay where it was built.
  Report.setDataSource(this);
  const double width = Report.pageSize().width() - Report.page().leftMargin - Report.page().rightMargin;

  auto& header = Report.band(BandType::pageHeader, 69);
  // An expression rather than a label, because the title is still empty here and depends on the
  // mode set later.
  header.addExpression(QRectF(0, 0, width, 16), [this](const DataSource&) { return Text(ReportTitle); })
      .withFont(Courier(11, true))
      .align(Qt::AlignHCenter | Qt::AlignTop);
  header.addLabel(QRectF(0, 24, 110, 12), QStringLiteral("Process Date/Time:")).withFont(Courier(8, true));
  header.addExpression(QRectF(110, 24, 200, 12), [this](const DataSource&) {
          return Text(platform::delphi::FormatDateTime("mm/dd/yyyy hh:nn:ss", RunTime));
        })
      .withFont(Courier(8));
  header.addExpression(QRectF(0, 40, width, 12), [this](const DataSource&) { return Text(CriteriaLine); })
      .withFont(Courier(8));

  auto& columns = Report.band(BandType::columnHeader, 18);
  columns.addLine(QPointF(0, 1), QPointF(width, 1));
  for (const Column& c : ColumnsOf(kind))
    columns.addLabel(Columns(c.at, c.width, 4, 10), QString::fromLatin1(c.title))
        .withFont(Courier(8, true))
        .align((c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  columns.addLine(QPointF(0, 16), QPointF(width, 16));

  // A claim row and its error lines share the detail band: each item shows
  // only for its kind of row.
  auto& detail = Report.band(BandType::detail, kRowHeight);
  // Left-aligned fields get one more character, up to the gap before the next column.
  // Right-aligned charges keep the exact width, so their right edge matches the heading's.
  for (const Column& c : ColumnsOf(kind))
    detail.addField(Columns(c.at, c.width + (c.right ? 0 : 1)), c.field)
        .withFont(Courier(8))
        .align((c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  detail.addField(Columns(5, kReportLineWidth + 5), "ERROR").withFont(Courier(8));

  auto& summary = Report.band(BandType::summary, 20 + 12 * kSummaryRows + 6);
  summary.addLine(QPointF(0, 2), QPointF(width, 2));
  summary.addLabel(Columns(0, 20, 6, 11), QStringLiteral("REPORT TOTALS:")).withFont(Courier(8, true));
  summary.addLabel(Columns(30, 10, 6, 11), QStringLiteral("CLAIMS")).withFont(Courier(8, true)).align(Qt::AlignRight);
  summary.addLabel(Columns(44, 20, 6, 11), QStringLiteral("BILLED CHARGES"))
      .withFont(Courier(8, true))
      .align(Qt::AlignRight);
  const auto labels = ReportSummaryLabels(kind);
  for (std::size_t row = 0; row < kSummaryRows; ++row) {
    // Rows are 12 apart from 20 down; the last is pushed 6 further to make room for the rule 3
    // above it. The extra 6 in the band height covers this shift.
    const double y = 20 + 12 * static_cast<double>(row) + (row + 1 == kSummaryRows ? 6 : 0);
    if (row + 1 == kSummaryRows) summary.addLine(QPointF(0, y - 3), QPointF(64 * kCharWidth, y - 3));
    summary.addLabel(Columns(2, 26, y, 11), Text(labels[row])).withFont(Courier(8));
    // The row number is captured by value because the expression runs after this loop has ended.
    summary.addExpression(Columns(30, 10, y, 11), [this, row](const DataSource&) {
             return QString::number(Summary.Counts[row]);
           })
        .withFont(Courier(8))
        .align(Qt::AlignRight);
    summary.addExpression(Columns(44, 20, y, 11), [this, row](const DataSource&) {
             return Text(ReportSummaryCharges(Summary.Charges[row]));
           })
        .withFont(Courier(8))
        .align(Qt::AlignRight);
  }

  auto& footer = Report.band(BandType::pageFooter, 16);
  footer.addSystemData(QRectF(0, 4, 220, 10), SystemData::dateTime, QStringLiteral("Printed: ")).withFont(Courier(7));
  footer.addSystemData(QRectF(width - 120, 4, 120, 10), SystemData::pageNumber, QStringLiteral("Page "))
      .withFont(Courier(7))
      .align(Qt::AlignRight | Qt::AlignTop);
}

// Rebuilds everything from scratch, so laying the report out repeatedly does not add to the totals
// twice. Without claims it still sets the title and criteria and leaves the rows empty.
void TrepProcessReport::ReportBeforePrint() {
  ReportTitle = ProcessReportTitle(core::core().settings.ProductName, Mode);
  Report.setTitle(Text(ReportTitle));
  CriteriaLine = ProcessReportCriteria(kind_, Lob, Tob, Provider);
  // Without criteria the header gives up the 18 units that their line takes.
  Report.band(BandType::pageHeader).setHeight(CriteriaLine.empty() ? 51 : 69);
  Summary = ReportSummary{};
  Rows.clear();
  lines_.clear();
  if (!Claims) return;
  // Sized for all claims of the run, not just those reported, so that one index serves both the
  // claims and their error lines.
  lines_.resize(Claims->size());
  for (std::size_t i = 0; i < Claims->size(); ++i) {
    const TProcessClaimRecord& claim = (*Claims)[i];
    if (!ClaimInReport(claim, Mode)) continue;
    Summary.Add(claim, kind_);
    if (claim.HasErrorList) lines_[i] = LimitProcessErrorLines(ProcessErrorLines(claim.Errors), MessageLimit, Mode);
    // The claim's own row comes before its error lines: claim 3 with two lines gives {3, -1}, {3,
    // 0}, {3, 1}.
    Rows.push_back({i, -1});
    for (std::size_t l = 0; l < lines_[i].size(); ++l) Rows.push_back({i, static_cast<int>(l)});
  }
}

bool TrepProcessReport::first() {
  ReportBeforePrint();
  current_ = 0;
  return !Rows.empty();
}

// With three rows this returns true, true, false. The position then lies past the end, which
// fieldText answers with blanks.
bool TrepProcessReport::next() { return ++current_ < Rows.size(); }

std::string TrepProcessReport::fieldText(std::string_view field) const {
  if (current_ >= Rows.size()) return {};
  const ProcessReportRow& row = Rows[current_];
  // An error row answers just ERROR, and a claim row leaves ERROR blank, so the overlapping items
  // of the detail band never print over each other.
  if (row.Line >= 0) return field == "ERROR" ? lines_[row.Claim][static_cast<std::size_t>(row.Line)] : std::string();
  const TProcessClaimRecord& claim = (*Claims)[row.Claim];
  if (field == "LOB") return claim.Lob;
  if (field == "PROVIDER") return claim.BillingProvider;
  if (field == "TOB") return claim.TypeOfBill;
  if (field == "PCN") return claim.PatientControlNumber;
  if (field == "NAME") return ReportPatientName(claim);
  if (field == "DATES") return ReportServiceDates(claim);
  if (field == "CHARGES") return ReportCharges(claim.TotalCharges);
  return {};
}

ProcessReportHooks& processReportHooks() {
  static ProcessReportHooks hooks;
  return hooks;
}

void SetUpProcessReport(TrepProcessReport& report, int mode, const TProcessClaimsInfo& info, const std::string& lob,
                        const std::string& tob, const std::string& provider) {
  const ProcessingKind& kind = report.Kind();
  report.Mode = mode;
  // The kind holds a pointer to a settings member, so each kind reads its own limit through the
  // same line.
  report.MessageLimit = core::core().settings.*kind.MaxErrorsReported;
  report.RunTime = info.RunTime;
  report.Lob = lob;
  report.Tob = kind.Institutional ? tob : std::string();
  report.Provider = ReportProviderText(provider);
  report.Claims = &info.Claims;
  report.ReportBeforePrint();
}

// Uses the filters stored with the run, whereas the preview takes its criteria texts from the
// caller.
bool PrintProcessReport(const ProcessingKind& kind, int mode, const TProcessClaimsInfo& info) {
  TrepProcessReport report(kind);
  SetUpProcessReport(report, mode, info, info.LobFilter, info.TobFilter, info.ProviderFilter);
  const std::string& wanted = core::core().settings.*kind.ReportPrinter;
  // The name must match an installed printer exactly; otherwise it is passed on empty and QPrinter
  // stays on the default printer.
  const bool installed = !wanted.empty() && QPrinterInfo::availablePrinterNames().contains(Text(wanted));
  const std::string printerName = installed ? wanted : std::string();
  report.Report.prepare();
  if (processReportHooks().Print) return processReportHooks().Print(report.Report, printerName);
  QPrinter printer;
  if (installed) printer.setPrinterName(Text(printerName));
  printer.setDocName(report.Report.title());
  return report.Report.print(printer);
}

bool ProcessReportPrinterReady(bool showError) {
  const ProcessReportHooks& hooks = processReportHooks();
  return hooks.CheckPrinter ? hooks.CheckPrinter(showError) : core::CheckDefaultPrinter(showError);
}

void AutoPrintProcessReports(const ProcessingKind& kind, const TProcessClaimsInfo& info,
                             const std::function<void(const std::string&)>& progress, bool showError) {
  // Unprocessed claims count as errors here: 0 clean and 2 unprocessed still go on to both
  // reports, while a run with no claims at all stops before the printer check.
  const int errors = info.NonFatalCount + info.FatalCount + info.UnprocessedCount;
  if (info.CleanCount + errors == 0) return;
  if (!ProcessReportPrinterReady(showError)) {
    // Without its dialog the run shows no box: the log says why nothing printed.
    if (!showError)
      core::WriteActivityLog(kind.ActivityLog, "Unable to print the claim processing reports: no default printer.");
    return;
  }
  core::WriteActivityLog(kind.ActivityLog, std::string("Auto-printing ") + kind.Word + " claim processing reports");
  if (progress) progress("Printing processed claims report ...");
  PrintProcessReport(kind, kCleanClaimsReport, info);
  if (core::core().settings.*kind.PrintErrorReport || errors > 0) {
    if (progress) progress("Printing error claims report ...");
    PrintProcessReport(kind, kErrorClaimsReport, info);
  }
}

void PreviewProcessReport(const ProcessingKind& kind, int mode, const TProcessClaimsInfo& info,
                          const std::string& lob, const std::string& tob, const std::string& provider) {
  const ProcessReportHooks& hooks = processReportHooks();
  core::gui::RestorePreviewGeometry(0);
  // Saves the geometry on every way out of the function. Declared before the report, it is
  // destroyed after it, once the preview loop has returned.
  struct Geometry {
    ~Geometry() { core::gui::SavePreviewGeometry(0); }
  } geometry;
  TrepProcessReport report(kind);
  SetUpProcessReport(report, mode, info, lob, tob, provider);
  // The pointer turns null by itself if the window is deleted.
  QPointer<core::gui::TFrmReportPreview> preview = new core::gui::TFrmReportPreview;
  // The hooks are a static object, so the captured reference stays valid, and the check looks them
  // up each time it is called.
  preview->printerReady = [&hooks] {
    return hooks.CheckPrinter ? hooks.CheckPrinter(true) : core::ReportPrinter::Ready(true);
  };
  if (hooks.Print)
    preview->printReport = [&hooks](platform::reports::Report& r) { return hooks.Print(r, std::string()); };
  preview->setReport(&report.Report);
  // The report lives until the preview has closed.
  core::gui::RunPreviewUntilClosed(preview, hooks.Previewing);
}

}  // namespace claims::operations::processing::qt
