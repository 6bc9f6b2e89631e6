/*
 * Lays out the post report, feeds it rows from a posting table and previews it.
 * PreviewClaimStatusPostReport copies the archived detail into the private folder, and
 * OpenResponsePostReport opens that copy and sets the heading values. During a pass PostRowsSource
 * moves through the table and keeps the current record as one PostReportRow, which the cell
 * expressions and the band callbacks read. The counters are shared state too: they are reset when
 * a pass starts, raised per detail and printed in the summary.
 */
#include "responses/reports/qt/response_post_report.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

#include <filesystem>

#include "core/core_state.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/gui/report_preview.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"
#include "platform/qttext/qttext.h"
#include "responses/archives/response_archive.h"
#include "responses/reports/qt/report_printer.h"

namespace responses::reports::qt {
namespace {

using platform::reports::Band;
using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;

// The layout is drawn in design pixels, 96 to the inch, from the band's left edge.
constexpr double kPt = 0.75;
// 662 pixels are 496.5 points, which just fits the 496.8 points left on a 612-point letter page
// between two margins of 57.6.
constexpr double kWidth = 662;
constexpr double kLine = 16;
// Must name the database whose data path is the private folder: the copy is written by file path
// but opened through this name.
constexpr const char* kPrivateDatabase = "cdbPrivate";

QRectF Px(double x, double y, double w, double h = kLine) { return QRectF(x * kPt, y * kPt, w * kPt, h * kPt); }
QPointF PxPoint(double x, double y) { return QPointF(x * kPt, y * kPt); }
constexpr double H(double px) { return px * kPt; }

// Courier New of 13 pixels; the title's 19.
QFont Courier(double pixels = 13, bool bold = false) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::TypeWriter);
  // 13 pixels become 9.75 points and the title's 19 become 14.25.
  f.setPointSizeF(pixels * kPt);
  f.setBold(bold);
  return f;
}

QString Q(const std::string& text) { return platform::fromAnsi(text); }

}  // namespace

// On false row_ is left as it was, so after the last record Row() still returns the last row read.
bool PostRowsSource::read() {
  if (table_.Eof() || !table_.ValidRecord()) return false;
  row_ = ReadPostReportRow(table_);
  return true;
}

bool PostRowsSource::first() {
  // Runs at the start of each pass, before the first row is read. Without this reset a second pass
  // over the same report, such as printing after the preview, would add to the old totals: 3
  // posted would become 6.
  if (OnFirst) OnFirst();
  table_.GoTop();
  return read();
}

bool PostRowsSource::next() {
  table_.Skip(1);
  return read();
}

std::string PostRowsSource::fieldText(std::string_view field) const {
  const std::string name(field);
  // Reads the table's current record, not row_. IsOpen is tested first so that a closed table is
  // not asked for its fields; an unknown field or the end of the table gives "" as well.
  if (!table_.IsOpen() || table_.FieldNo(name) <= 0 || table_.Eof()) return "";
  return table_.FieldAsStringRaw(name);
}

// source_ refers to ProcessTableSet, which is declared earlier and so already exists here. Report
// keeps a pointer to source_ and the callbacks capture this, so a copied object would still lead
// to the original; the class forbids copying.
TrepResponsePost::TrepResponsePost(bool institutional) : Institutional(institutional), source_(ProcessTableSet) {
  // Only starting values: OpenResponsePostReport replaces the database and the table before it
  // opens the set.
  ProcessTableSet.DataBaseName = kPrivateDatabase;
  ProcessTableSet.SetFileAlias(institutional ? "BCA277PR" : "BSA277PR");
  Report.page().leftMargin = Report.page().rightMargin = 0.8 * 72;
  Report.setDataSource(&source_);
  source_.OnFirst = [this] { ReportBeforePrint(); };
  ReportBeforePrint();
  build();
}

// ReportTitle is the heading drawn on the page, while the title given to Report becomes the print
// job's document name.
void TrepResponsePost::ReportBeforePrint() {
  ReportTitle = core::core().settings.ProductName + " CLAIM STATUS RESPONSE POST REPORT";
  Report.setTitle(Q(Institutional ? "Institutional Claim Status Response Post Report"
                                  : "Professional Claim Status Response Post Report"));
  Counters = {};
}

namespace {

// What an item of the layout shows: a label's own text, or one of these.
enum class Value {
  label, title, createdDate, createdTime, fileName, filterLine, number, posted, patient, serviceDates, charges,
  typeOfBill, trace, status, error, postedCount, skippedCount
};

// The error line, a band of its own below every detail.
constexpr BandType kErrorLine = BandType::child;

// The optional members come last so that a plain entry can stop after its text. The text is used
// for labels only; value items leave it "".
struct LayoutItem {
  BandType band;
  double x, y, width;
  Value value;
  const char* text;
  Qt::Alignment align = Qt::AlignLeft;
  bool bold = false;
  // Set for the "TOB" heading alone. The detail item for the type of bill does not carry it, so
  // the professional report prints the value without a heading.
  bool institutionalOnly = false;
};

// The layout of the form, in design pixels from the band's left edge.
const LayoutItem kLayout[] = {
    {BandType::pageHeader, 0, 8, kWidth, Value::title, "", Qt::AlignHCenter, true},
    {BandType::pageHeader, 48, 36, 184, Value::label, "Response File Created:"},
    {BandType::pageHeader, 232, 36, 90, Value::createdDate, ""},
    {BandType::pageHeader, 324, 36, 60, Value::createdTime, ""},
    {BandType::pageHeader, 392, 36, 120, Value::label, "Response File:"},
    {BandType::pageHeader, 512, 36, 150, Value::fileName, ""},
    {BandType::pageHeader, 48, 56, 561, Value::filterLine, "", Qt::AlignHCenter},
    {BandType::columnHeader, 4, 8, 46, Value::label, "RESP#"},
    {BandType::columnHeader, 52, 8, 48, Value::label, "POST?"},
    {BandType::columnHeader, 102, 8, 200, Value::label, "PATIENT NAME"},
    {BandType::columnHeader, 308, 8, 180, Value::label, "SERVICE DATES"},
    {BandType::columnHeader, 544, 8, 70, Value::label, "CHARGES"},
    {BandType::columnHeader, 620, 8, 40, Value::label, "TOB", Qt::AlignLeft, false, true},
    {BandType::columnHeader, 116, 28, 200, Value::label, "CLAIM TRACE #"},
    {BandType::columnHeader, 340, 28, 300, Value::label, "RESPONSE #1-#2-#3"},
    {BandType::detail, 4, 4, 41, Value::number, ""},
    {BandType::detail, 48, 4, 41, Value::posted, "", Qt::AlignHCenter},
    {BandType::detail, 102, 4, 201, Value::patient, ""},
    {BandType::detail, 308, 4, 181, Value::serviceDates, ""},
    {BandType::detail, 492, 4, 109, Value::charges, "", Qt::AlignRight},
    {BandType::detail, 616, 4, 33, Value::typeOfBill, ""},
    {BandType::detail, 116, 24, 209, Value::trace, ""},
    {BandType::detail, 340, 24, 313, Value::status, ""},
    {kErrorLine, 48, 4, 50, Value::label, "ERROR:"},
    {kErrorLine, 100, 4, 557, Value::error, ""},
    {BandType::summary, 4, 16, 200, Value::label, "REPORT TOTALS:", Qt::AlignLeft, true},
    {BandType::summary, 93, 16, 200, Value::label, "Posted Responses:", Qt::AlignRight},
    {BandType::summary, 324, 16, 49, Value::postedCount, "", Qt::AlignRight},
    {BandType::summary, 93, 34, 200, Value::label, "Skipped Responses:", Qt::AlignRight},
    {BandType::summary, 324, 34, 49, Value::skippedCount, "", Qt::AlignRight},
    {BandType::pageFooter, 4, 8, 72, Value::label, "Printed:"},
    {BandType::pageFooter, 580, 8, 40, Value::label, "Page"},
};

}  // namespace

// Runs once, from the constructor. Bands, lines and labels are fixed here, while values are only
// registered as functions and worked out when a cell is drawn. That is why the heading values may
// be assigned after construction.
void TrepResponsePost::build() {
  auto& heading = Report.band(BandType::pageHeader, H(96));
  auto& columns = Report.band(BandType::columnHeader, H(60));
  columns.addLine(PxPoint(0, 2), PxPoint(kWidth, 2));
  columns.addLine(PxPoint(0, 56), PxPoint(kWidth, 56));
  // The second text line starts at 24 and is 16 high, so it ends at 40, inside the 44. Moving an
  // item down means checking its band's height too.
  auto& detail = Report.band(BandType::detail, H(44));
  auto& error = detail.addChild(H(24));
  auto& summary = Report.band(BandType::summary, H(68));
  summary.addLine(PxPoint(0, 4), PxPoint(kWidth, 4));
  summary.addLine(PxPoint(0, 62), PxPoint(kWidth, 62));
  auto& footer = Report.band(BandType::pageFooter, H(40));
  footer.addSystemData(Px(76, 8, 300), SystemData::dateTime).withFont(Courier());
  footer.addSystemData(Px(620, 8, 42), SystemData::pageNumber).withFont(Courier());

  // The explicit Band& makes callers add to the report's own band. A layout item with a band type
  // not listed here lands in the footer.
  const auto bandOf = [&](BandType type) -> Band& {
    switch (type) {
      case BandType::pageHeader: return heading;
      case BandType::columnHeader: return columns;
      case BandType::detail: return detail;
      case kErrorLine: return error;
      case BandType::summary: return summary;
      default: return footer;
    }
  };
  // Each expression keeps its own copy of this lambda after build() has returned, so it captures
  // only this and no local of build(). Row() is asked at every call and so gives the row current
  // at that moment.
  const auto valueOf = [this](Value value) -> std::string {
    const PostReportRow& row = source_.Row();
    switch (value) {
      case Value::title: return ReportTitle;
      case Value::createdDate: return PostReportCreatedDate(ResponseCreateDate);
      case Value::createdTime: return PostReportCreatedTime(ResponseCreateTime);
      case Value::fileName: return ResponseFileName;
      case Value::filterLine: return PostReportFilterLine(ResponseFilterMode);
      case Value::number: return row.number;
      case Value::posted: return row.posted;
      case Value::patient: return row.patient;
      case Value::serviceDates: return row.serviceDates;
      case Value::charges: return row.charges;
      case Value::typeOfBill: return row.typeOfBill;
      case Value::trace: return row.trace;
      case Value::status: return row.status;
      case Value::error: return row.error;
      case Value::postedCount: return std::to_string(Counters.posted);
      case Value::skippedCount: return std::to_string(Counters.skipped);
      default: return {};
    }
  };
  for (const LayoutItem& item : kLayout) {
    if (item.institutionalOnly && !Institutional) continue;
    Band& band = bandOf(item.band);
    const bool title = item.value == Value::title;
    const QFont font = Courier(title ? 19 : 13, item.bold);
    const QRectF rect = Px(item.x, item.y, item.width, title ? 24 : kLine);
    if (item.value == Value::label) {
      band.addLabel(rect, QString::fromLatin1(item.text)).withFont(font).align(item.align | Qt::AlignTop);
      continue;
    }
    // The value is captured by copy. Only the error cell is set to stretch, as its text can be
    // longer than one line.
    band.addExpression(rect, [valueOf, value = item.value](const DataSource&) { return Q(valueOf(value)); })
        .withFont(font)
        .align(item.align | Qt::AlignTop)
        .stretch(item.value == Value::error);
  }
  // Counts a row as its detail band is about to print, so the totals are complete when the summary
  // is drawn. Returning true lets the band print.
  detail.beforePrint = [this](const DataSource&) {
    Counters.Count(source_.Row());
    return true;
  };
  // Returning false leaves the band out, so a row without error text takes no extra line.
  error.beforePrint = [this](const DataSource&) { return !source_.Row().error.empty(); };
}

std::unique_ptr<TrepResponsePost> OpenResponsePostReport(bool institutional, const std::string& database,
                                                         const std::string& table, PostReportMode mode,
                                                         const std::string& createDate, const std::string& createTime,
                                                         const std::string& fileName) {
  std::unique_ptr<TrepResponsePost> report;
  if (institutional)
    report = std::make_unique<TrepResponsePostUB92>();
  else
    report = std::make_unique<TrepResponsePost1500>();
  dbaccess::TCBTable& set = report->ProcessTableSet;
  set.DataBaseName = database;
  set.SetFileAlias(table);
  set.Open();
  const std::string filter = PostReportFilter(mode);
  // The mode "all" has an empty filter and leaves the table unfiltered.
  if (!filter.empty()) set.SetFilter(filter);
  report->ResponseFilterMode = mode;
  report->ResponseCreateDate = createDate;
  report->ResponseCreateTime = createTime;
  report->ResponseFileName = fileName;
  return report;
}

bool PreviewClaimStatusPostReport(bool institutional, const std::string& archiveName, const std::string& createDate,
                                  const std::string& createTime, PostReportMode mode) {
  // Checked before anything else, so a refusal leaves the preview geometry and the private folder
  // untouched.
  if (!core::CheckDefaultPrinter(true)) return false;
  core::gui::RestorePreviewGeometry(0);
  // Saves the geometry on every return after this point, also when nothing was shown.
  struct Geometry {
    ~Geometry() { core::gui::SavePreviewGeometry(0); }
  } geometry;
  const core::Core& c = core::core();
  const std::string table = institutional ? "BCA277PR" : "BSA277PR";
  const std::string copy = c.folders.PrivateDir + table + ".DBF";
  // The private copy goes on every way out.
  struct Copy {
    std::string path;
    // Locals are destroyed in reverse order, so the report and its table, declared later, are gone
    // before the file is removed. The error_code form keeps a failed or needless removal from
    // throwing out of the destructor.
    ~Copy() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } privateCopy{copy};
  const ResponseArchive archive(ResponseKind::ClaimStatus277, institutional);
  // The detail has its own name beside the archived file's: "RU240604.001" leads to
  // "RU240604.D01".
  const std::string detail = archive.DetailFolder() + PostingDetailName(archiveName);
  // The private folder is shared with whoever signs on here: the copy
  // replaces whatever stands at its name, never writing through a link.
  if (!platform::isPlainFileName(archiveName) || !platform::fileExists(detail) ||
      !platform::CopyRegularFile(detail, copy))
    return false;
  std::unique_ptr<TrepResponsePost> report;
  try {
    report = OpenResponsePostReport(institutional, kPrivateDatabase, table, mode, createDate, createTime, archiveName);
  } catch (...) {
    // A copy that does not open as a table counts as nothing to show; privateCopy still removes
    // it.
    return false;
  }
  // Returns only when the window is closed. The report and the copied file are locals of this
  // function and must outlast the window.
  PreviewOnClaimTypePrinter(report->Report, institutional);
  report->ProcessTableSet.Close();
  return true;
}

}  // namespace responses::reports::qt
