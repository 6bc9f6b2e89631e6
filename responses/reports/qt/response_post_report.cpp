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
#include "platform/qttext/qttext.h"
#include "responses/archives/response_archive.h"

namespace responses::reports::qt {
namespace {

using platform::reports::Band;
using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;

// The layout is drawn in design pixels, 96 to the inch, from the band's left edge.
constexpr double kPt = 0.75;
constexpr double kWidth = 662;
constexpr double kLine = 16;
constexpr const char* kPrivateDatabase = "cdbPrivate";

QRectF Px(double x, double y, double w, double h = kLine) { return QRectF(x * kPt, y * kPt, w * kPt, h * kPt); }
QPointF PxPoint(double x, double y) { return QPointF(x * kPt, y * kPt); }
constexpr double H(double px) { return px * kPt; }

// Courier New of 13 pixels; the title's 19.
QFont Courier(double pixels = 13, bool bold = false) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::TypeWriter);
  f.setPointSizeF(pixels * kPt);
  f.setBold(bold);
  return f;
}

QString Q(const std::string& text) { return platform::fromAnsi(text); }

void Label(Band& band, double x, double y, double w, const char* text, bool bold = false,
           Qt::Alignment align = Qt::AlignLeft) {
  band.addLabel(Px(x, y, w), QString::fromLatin1(text)).withFont(Courier(13, bold)).align(align | Qt::AlignTop);
}

void Text(Band& band, double x, double y, double w, std::function<std::string()> text, bool bold = false,
          Qt::Alignment align = Qt::AlignLeft) {
  band.addExpression(Px(x, y, w), [text = std::move(text)](const DataSource&) { return Q(text()); })
      .withFont(Courier(13, bold))
      .align(align | Qt::AlignTop);
}

}  // namespace

bool PostRowsSource::read() {
  if (table_.Eof() || !table_.ValidRecord()) return false;
  row_ = ReadPostReportRow(table_);
  return true;
}

bool PostRowsSource::first() {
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
  if (!table_.IsOpen() || table_.FieldNo(name) <= 0 || table_.Eof()) return "";
  return table_.FieldAsStringRaw(name);
}

TrepResponsePost::TrepResponsePost(bool institutional) : Institutional(institutional), source_(ProcessTableSet) {
  ProcessTableSet.DataBaseName = kPrivateDatabase;
  ProcessTableSet.SetFileAlias(institutional ? "BCA277PR" : "BSA277PR");
  Report.page().leftMargin = Report.page().rightMargin = 0.8 * 72;
  Report.setDataSource(&source_);
  source_.OnFirst = [this] { ReportBeforePrint(); };
  ReportBeforePrint();
  build();
}

void TrepResponsePost::ReportBeforePrint() {
  ReportTitle = core::core().settings.ProductName + " CLAIM STATUS RESPONSE POST REPORT";
  Report.setTitle(Q(Institutional ? "Institutional Claim Status Response Post Report"
                                  : "Professional Claim Status Response Post Report"));
  Counters = {};
}

void TrepResponsePost::build() {
  auto& heading = Report.band(BandType::pageHeader, H(96));
  heading.addExpression(Px(0, 8, kWidth, 24), [this](const DataSource&) { return Q(ReportTitle); })
      .withFont(Courier(19, true))
      .align(Qt::AlignHCenter | Qt::AlignTop);
  Label(heading, 48, 36, 184, "Response File Created:");
  Text(heading, 232, 36, 90, [this] { return PostReportCreatedDate(ResponseCreateDate); });
  Text(heading, 324, 36, 60, [this] { return PostReportCreatedTime(ResponseCreateTime); });
  Label(heading, 392, 36, 120, "Response File:");
  Text(heading, 512, 36, 150, [this] { return ResponseFileName; });
  Text(heading, 48, 56, 561, [this] { return PostReportFilterLine(ResponseFilterMode); }, false, Qt::AlignHCenter);

  auto& columns = Report.band(BandType::columnHeader, H(60));
  columns.addLine(PxPoint(0, 2), PxPoint(kWidth, 2));
  Label(columns, 4, 8, 46, "RESP#");
  Label(columns, 52, 8, 48, "POST?");
  Label(columns, 102, 8, 200, "PATIENT NAME");
  Label(columns, 308, 8, 180, "SERVICE DATES");
  Label(columns, 544, 8, 70, "CHARGES");
  if (Institutional) Label(columns, 620, 8, 40, "TOB");
  Label(columns, 116, 28, 200, "CLAIM TRACE #");
  Label(columns, 340, 28, 300, "RESPONSE #1-#2-#3");
  columns.addLine(PxPoint(0, 56), PxPoint(kWidth, 56));

  const auto row = [this]() -> const PostReportRow& { return source_.Row(); };
  auto& detail = Report.band(BandType::detail, H(44));
  Text(detail, 4, 4, 41, [row] { return row().number; });
  Text(detail, 48, 4, 41, [row] { return row().posted; }, false, Qt::AlignHCenter);
  Text(detail, 102, 4, 201, [row] { return row().patient; });
  Text(detail, 308, 4, 181, [row] { return row().serviceDates; });
  Text(detail, 492, 4, 109, [row] { return row().charges; }, false, Qt::AlignRight);
  Text(detail, 616, 4, 33, [row] { return row().typeOfBill; });
  Text(detail, 116, 24, 209, [row] { return row().trace; });
  Text(detail, 340, 24, 313, [row] { return row().status; });
  detail.beforePrint = [this](const DataSource&) {
    Counters.Count(source_.Row());
    return true;
  };
  auto& error = detail.addChild(H(24));
  Label(error, 48, 4, 50, "ERROR:");
  error.addExpression(Px(100, 4, 557), [row](const DataSource&) { return Q(row().error); })
      .withFont(Courier())
      .stretch();
  error.beforePrint = [row](const DataSource&) { return !row().error.empty(); };

  auto& summary = Report.band(BandType::summary, H(68));
  summary.addLine(PxPoint(0, 4), PxPoint(kWidth, 4));
  Label(summary, 4, 16, 200, "REPORT TOTALS:", true);
  Label(summary, 93, 16, 200, "Posted Responses:", false, Qt::AlignRight);
  Text(summary, 324, 16, 49, [this] { return std::to_string(Counters.posted); }, false, Qt::AlignRight);
  Label(summary, 93, 34, 200, "Skipped Responses:", false, Qt::AlignRight);
  Text(summary, 324, 34, 49, [this] { return std::to_string(Counters.skipped); }, false, Qt::AlignRight);
  summary.addLine(PxPoint(0, 62), PxPoint(kWidth, 62));

  auto& footer = Report.band(BandType::pageFooter, H(40));
  footer.addLabel(Px(4, 8, 72), QStringLiteral("Printed:")).withFont(Courier());
  footer.addSystemData(Px(76, 8, 300), SystemData::dateTime).withFont(Courier());
  footer.addLabel(Px(580, 8, 40), QStringLiteral("Page")).withFont(Courier());
  footer.addSystemData(Px(620, 8, 42), SystemData::pageNumber).withFont(Courier());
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
  if (!filter.empty()) set.SetFilter(filter);
  report->ResponseFilterMode = mode;
  report->ResponseCreateDate = createDate;
  report->ResponseCreateTime = createTime;
  report->ResponseFileName = fileName;
  return report;
}

namespace {

std::string reportPrinterName(bool institutional) {
  const core::Settings& s = core::core().settings;
  const std::string& wanted = institutional ? s.PrepareReportPrinter : s.PrepareReportPrinter1500;
  if (wanted.empty()) return "";
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    if (platform::toAnsi(name) == wanted) return wanted;
  return "";
}

bool printOn(platform::reports::Report& report, bool institutional) {
  report.prepare();
  QPrinter printer;
  const std::string name = reportPrinterName(institutional);
  if (!name.empty()) printer.setPrinterName(Q(name));
  printer.setDocName(report.title());
  return report.print(printer);
}

}  // namespace

bool PreviewClaimStatusPostReport(bool institutional, const std::string& archiveName, const std::string& createDate,
                                  const std::string& createTime, PostReportMode mode) {
  if (!core::CheckDefaultPrinter(true)) return false;
  core::gui::RestorePreviewGeometry(0);
  struct Geometry {
    ~Geometry() { core::gui::SavePreviewGeometry(0); }
  } geometry;
  const core::Core& c = core::core();
  const std::string table = institutional ? "BCA277PR" : "BSA277PR";
  const std::string copy = c.folders.PrivateDir + table + ".DBF";
  // The private copy goes on every way out.
  struct Copy {
    std::string path;
    ~Copy() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } privateCopy{copy};
  const ResponseArchive archive(ResponseKind::ClaimStatus277, institutional);
  const std::string detail = archive.DetailFolder() + PostingDetailName(archiveName);
  std::error_code ec;
  if (!platform::isPlainFileName(archiveName) || !platform::fileExists(detail) ||
      !std::filesystem::copy_file(detail, copy, std::filesystem::copy_options::overwrite_existing, ec))
    return false;
  std::unique_ptr<TrepResponsePost> report;
  try {
    report = OpenResponsePostReport(institutional, kPrivateDatabase, table, mode, createDate, createTime, archiveName);
  } catch (...) {
    return false;
  }
  struct Window {
    QPointer<core::gui::TFrmReportPreview> preview = new core::gui::TFrmReportPreview;
    ~Window() { delete preview.data(); }
  } window;
  window.preview->printReport = [institutional](platform::reports::Report& r) { return printOn(r, institutional); };
  window.preview->printerReady = [] { return core::ReportPrinter::Ready(true); };
  window.preview->setReport(&report->Report);
  window.preview->show();
  while (window.preview && window.preview->isVisible()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  report->ProcessTableSet.Close();
  return true;
}

}  // namespace responses::reports::qt
