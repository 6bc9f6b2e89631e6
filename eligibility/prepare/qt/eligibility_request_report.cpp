/*
 * Lays out and shows the printed list of requests from a prepare run, or of those skipped with
 * errors. A data source walks the process table and passes on only rows of the wanted kind; the
 * bands built once in build() pull their text from it through callbacks as rows print. The total
 * and two group flags live in the report object, are changed by band callbacks during printing,
 * and are reset whenever the source goes back to its first row. The display function ties this to
 * the name lookups, the printer and the preview.
 */
#include "eligibility/prepare/qt/eligibility_request_report.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPrinter>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/gui/report_preview.h"
#include "eligibility/library/process_table.h"
#include "platform/delphi/format_date_time.h"
#include "platform/paths/paths.h"
#include "platform/qttext/qttext.h"
#include "reference/parties/lookups/party_lookups.h"

namespace eligibility::qt {

using platform::reports::Band;
using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;

// The rows of the process table on ELIST that the report shows.
class ProcessRowsSource : public DataSource {
 public:
  ProcessRowsSource(CODE4 session, const std::string& table, bool requested) : session_(session), requested_(requested) {
    // Automatic index opening is switched on just for this open, because the tag selected below
    // must come with the table; the session's former setting is then put back.
    const int autoOpen = code4autoOpen(session, 1);
    data_ = d4open(session, (table + ".DBF").c_str());
    code4autoOpen(session, autoOpen);
    if (data_ != 0) d4tagSelect(data_, d4tag(data_, kEligibilityProcessTag));
    // A CodeBase session refuses most work while an error code is set, so a failed open is cleared
    // here and shows only as a zero handle.
    code4errorCode(session, 0);
  }
  ~ProcessRowsSource() override {
    if (data_ != 0) d4close(data_);
  }
  bool IsOpen() const { return data_ != 0; }
  std::function<void()> OnFirst;

  bool first() override {
    // Called before the handle is tested, so the report's counters restart even when there is no
    // table to read.
    if (OnFirst) OnFirst();
    if (data_ == 0) return false;
    return settle(d4top(data_));
  }
  bool next() override { return data_ != 0 && settle(d4skip(data_, 1)); }
  std::string fieldText(std::string_view field) const override {
    const FIELD4 f = data_ != 0 ? d4field(data_, std::string(field).c_str()) : 0;
    // Past the last row, or for a field the table lacks, the text is empty rather than left over
    // from some row.
    return f != 0 && !d4eof(data_) ? common::Trim(f4str(f)) : std::string();
  }

 private:
  // On to the first row of the report's kind from the row reached.
  bool settle(int rc) {
    // REQUESTED is compared with the wanted kind row by row. With flags F, F, T and requested rows
    // wanted, d4top lands on the first, two skips reach the third, and the result is true. Any
    // nonzero return code, end of file included, ends the search with false.
    const FIELD4 requested = d4field(data_, "REQUESTED");
    while (rc == 0 && (f4true(requested) != 0) != requested_) rc = d4skip(data_, 1);
    return rc == 0;
  }

  CODE4 session_;
  DATA4 data_ = 0;
  bool requested_;
};

namespace {

constexpr double kPt = 0.75;  // design pixels (96 an inch) to points
// 720 design pixels are 540 points, or 7.5 inches: the width letter paper leaves between the
// half-inch margins set below.
constexpr double kWidth = 720;
constexpr double kLine = 16;

QRectF Px(double x, double y, double w, double h = kLine) { return QRectF(x * kPt, y * kPt, w * kPt, h * kPt); }

QFont Arial(int points, bool bold = false) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSize(points);
  f.setBold(bold);
  return f;
}

void Label(Band& band, double x, double y, double w, const char* text, bool bold = true) {
  band.addLabel(Px(x, y, w), QString::fromLatin1(text)).withFont(Arial(8, bold));
}

// The callback runs for each printed row, and its ANSI result is converted to a QString only then,
// so callers can work in plain std::string.
void Text(Band& band, double x, double y, double w, std::function<std::string(const DataSource&)> text,
          bool bold = false) {
  band.addExpression(Px(x, y, w), [text = std::move(text)](const DataSource& d) { return platform::fromAnsi(text(d)); })
      .withFont(Arial(8, bold));
}

std::string field(const DataSource& d, const char* name) { return d.fieldText(name); }

}  // namespace

// The error report is the same layout with setup.errors set: that flag picks the title, turns the
// row filter round and adds the error lines. The source receives the opposite of it, as it asks
// for requested rows.
TrepEligibilityRequest::TrepEligibilityRequest(CODE4 session, const std::string& table,
                                               const EligibilityReportSetup& setup, const std::string& productName,
                                               PayerNameLookup payerName, ProviderNameLookup providerName)
    : setup_(setup),
      title_(EligibilityReportTitle(productName, setup.errors)),
      payerName_(std::move(payerName)),
      providerName_(std::move(providerName)),
      source_(std::make_unique<ProcessRowsSource>(session, table, !setup.errors)) {
  Report.setTitle(platform::fromAnsi(title_));
  auto& page = Report.page();
  page.leftMargin = page.rightMargin = 0.5 * 72;
  page.topMargin = page.bottomMargin = 0.5 * 72;
  Report.setDataSource(source_.get());
  // This callback and those in build() hold a pointer to this object, which is why the class
  // cannot be copied.
  source_->OnFirst = [this] {
    total_ = 0;
    groupOpen_ = headingPending_ = false;
  };
  build();
}

TrepEligibilityRequest::~TrepEligibilityRequest() = default;

bool TrepEligibilityRequest::IsOpen() const { return source_->IsOpen(); }

void TrepEligibilityRequest::build() {
  const bool errors = setup_.errors;
  Band& header = Report.band(BandType::pageHeader, 46 * kPt);
  header.addLabel(Px(0, 0, kWidth, 24), platform::fromAnsi(title_))
      .withFont(Arial(14, true))
      .align(Qt::AlignHCenter | Qt::AlignTop);
  Label(header, 0, 28, 100, "Request Date:");
  // The date is formatted once, while the layout is built, so it is the run's date on every page
  // and not the day of printing.
  const std::string date = platform::delphi::FormatDateTime("mm/dd/yyyy", setup_.runDate);
  header.addLabel(Px(104, 28, 120), platform::fromAnsi(date)).withFont(Arial(8));

  // The error report puts the error under each row, with its own heading line.
  const double columnsHeight = errors ? 38 : 22;
  Band& columns = Report.band(BandType::columnHeader, columnsHeight * kPt);
  columns.addLine(QPointF(0, 1 * kPt), QPointF(kWidth * kPt, 1 * kPt));
  Label(columns, 0, 4, 150, "PATIENT NAME/");
  Label(columns, 150, 4, 110, "PCN/");
  Label(columns, 260, 4, 110, "SERVICE DATES");
  Label(columns, 370, 4, 110, "SUBSCRIBER ID");
  Label(columns, 480, 4, 90, "PATIENT DOB");
  Label(columns, 572, 4, 50, "GENDER");
  if (errors) {
    Label(columns, 20, 20, 90, "ERROR CODE");
    Label(columns, 110, 20, 200, "ERROR DESCRIPTION");
  }
  columns.addLine(QPointF(0, (columnsHeight - 2) * kPt), QPointF(kWidth * kPt, (columnsHeight - 2) * kPt));
  // The source group goes on at the top of a new page.
  Band& repeated = columns.addChild(20 * kPt);
  repeated.addRectangle(Px(0, 1, kWidth, 18), 0).brush = QBrush(QColor(192, 192, 192));
  const auto lob = [](const DataSource& d) { return field(d, "E_LOB"); };
  const auto source = [this](const DataSource& d) {
    // The LOB goes along with the ID fields so that the payer lookup can search by both.
    return ReportSourceText(field(d, "E_ISIDCD"), field(d, "E_ISIDQ01"), field(d, "E_ISID01"), field(d, "E_LOB"),
                            payerName_);
  };
  Label(repeated, 4, 3, 30, "LOB:");
  Text(repeated, 36, 3, 40, lob, true);
  Label(repeated, 90, 3, 100, "INFO SOURCE:");
  Text(repeated, 194, 3, kWidth - 194, source, true);
  // On the first page no group is open yet, so only the heading itself prints. A later page that
  // continues a group has groupOpen_ true and headingPending_ false, and the line repeats.
  repeated.beforePrint = [this](const DataSource&) { return groupOpen_ && !headingPending_; };

  // The bars keep neighbouring fields apart: LOB "A" with ID "BC" and LOB "AB" with ID "C" would
  // otherwise give one equal key and run together as a single group.
  auto& outer = Report.addGroup(
      [](const DataSource& d) { return field(d, "E_LOB") + "|" + field(d, "E_ISID01") + "|" + field(d, "SUBBRK"); },
      20 * kPt, 0);
  outer.header.addRectangle(Px(0, 1, kWidth, 18), 0).brush = QBrush(QColor(192, 192, 192));
  Label(outer.header, 4, 3, 30, "LOB:");
  Text(outer.header, 36, 3, 40, lob, true);
  Label(outer.header, 90, 3, 100, "INFO SOURCE:");
  Text(outer.header, 194, 3, kWidth - 194, source, true);
  // Pending until the heading has printed: a page that breaks before it
  // does not repeat the group the heading ends.
  outer.header.beforePrint = [this](const DataSource&) {
    groupOpen_ = headingPending_ = true;
    return true;
  };
  // A child of no height serves purely as a hook: its callback clears the pending flag once the
  // heading's turn has passed, and returning false keeps it from printing.
  outer.header.addChild(0).beforePrint = [this](const DataSource&) {
    headingPending_ = false;
    return false;
  };

  auto& inner = Report.addGroup(
      [](const DataSource& d) {
        // The outer key is repeated in front, so a change of source or submitter break also
        // changes this key, even when the receiver stays the same.
        return field(d, "E_LOB") + "|" + field(d, "E_ISID01") + "|" + field(d, "SUBBRK") + "|" +
               field(d, "E_IRID01") + "|" + field(d, "E_IRIDSEQ");
      },
      20 * kPt, 0);
  inner.header.addRectangle(Px(0, 1, kWidth, 18), 0).brush = QBrush(QColor(223, 223, 223));
  Label(inner.header, 14, 3, 110, "INFO RECEIVER:");
  Text(inner.header, 128, 3, kWidth - 128, [this](const DataSource& d) {
    // The sequence is stored as text; atol turns an empty field into 0.
    return ReportReceiverText(field(d, "E_IRID01"), std::atol(field(d, "E_IRIDSEQ").c_str()), providerName_);
  });

  Band& detail = Report.band(BandType::detail, 18 * kPt);
  Text(detail, 0, 2, 150, [](const DataSource& d) {
    return ReportPatientName(field(d, "E_PTLNAME"), field(d, "E_PTFNAME"), field(d, "E_PTMI"));
  });
  Text(detail, 150, 2, 110, [](const DataSource& d) { return field(d, "E_PCN"); });
  Text(detail, 260, 2, 110,
       [](const DataSource& d) { return ReportServiceDates(field(d, "E_SERVFROM"), field(d, "E_SERVTHRU")); });
  Text(detail, 370, 2, 110, [](const DataSource& d) { return field(d, "E_SBID01"); });
  Text(detail, 480, 2, 80, [](const DataSource& d) { return ReportLongDate(field(d, "E_PTDOB")); });
  Text(detail, 572, 2, 38, [](const DataSource& d) { return field(d, "E_PTGEN"); });
  if (errors) {
    Band& error = detail.addChild(16 * kPt);
    Text(error, 20, 0, 90, [](const DataSource& d) { return field(d, "ERRCODE"); });
    // Error descriptions vary in length, so this cell may grow downward, unlike the fixed one-line
    // cells above.
    error.addExpression(Px(110, 0, kWidth - 110), [](const DataSource& d) {
      return platform::fromAnsi(field(d, "ERRTEXT"));
    }).withFont(Arial(8)).stretch();
  }
  // Counting happens as each detail row is about to print, so the total covers the rows that
  // passed the source's filter.
  detail.beforePrint = [this](const DataSource&) {
    ++total_;
    return true;
  };

  Band& summary = Report.band(BandType::summary, 24 * kPt);
  summary.addLine(QPointF(0, 2 * kPt), QPointF(kWidth * kPt, 2 * kPt));
  Label(summary, 0, 6, 110, "TOTAL REQUESTS:");
  // The total is read inside the callback; taken while the layout is built it would be 0.
  Text(summary, 112, 6, 80, [this](const DataSource&) { return std::to_string(total_); }, true);

  Band& footer = Report.band(BandType::pageFooter, 18 * kPt);
  footer.addSystemData(Px(0, 2, 100), SystemData::pageNumber, QStringLiteral("Page ")).withFont(Arial(8));
  footer.addSystemData(Px(kWidth - 220, 2, 220), SystemData::dateTime, QStringLiteral("Printed: "))
      .withFont(Arial(8))
      .align(Qt::AlignRight | Qt::AlignTop);
}

// The claim type is captured by value, so the returned lookup stays usable after this call ends. A
// payer that cannot be retrieved or found gives an empty name.
PayerNameLookup ProgramPayerNames(bool institutional) {
  return [institutional](const std::string& id, const std::string& lob) {
    reference::parties::TPayerSelection payer;
    if (reference::parties::RetrievePayer(id, lob, institutional, !institutional, payer) && payer.Found)
      return payer.Description;
    return std::string();
  };
}

// Institutional providers have a single name. Professional ones of type "G" give the group name;
// others give "Last, First Middle" when both last and first name are filled, and the group name
// otherwise. Failures give an empty string.
ProviderNameLookup ProgramProviderNames(bool institutional) {
  return [institutional](long sequence) -> std::string {
    if (institutional) {
      reference::parties::TProviderSelection p;
      if (reference::parties::RetrieveProviderUB92(static_cast<std::int32_t>(sequence), "", "", "", false, p) &&
          p.Found)
        return p.Name;
      return {};
    }
    reference::parties::TProvider1500RetrievalOptions options;
    options.RecSeq = static_cast<std::int32_t>(sequence);
    reference::parties::TProvider1500Selection p;
    if (!reference::parties::RetrieveProvider1500(options, p) || !p.Found) return {};
    if (p.ProviderType == "G") return p.GroupName;
    if (!p.LastName.empty() && !p.FirstName.empty()) return p.LastName + ", " + p.FirstName + " " + p.MiddleName;
    return p.GroupName;
  };
}

void ShowEligibilityRequestReport(const EligibilityReportSetup& setup) {
  core::Core& core = core::core();
  // Without a usable default printer nothing is opened or built.
  if (!core::CheckDefaultPrinter(true)) return;
  const bool institutional = setup.institutional;
  const PayerNameLookup payerName = ProgramPayerNames(institutional);
  const ProviderNameLookup providerName = ProgramProviderNames(institutional);
  const std::string table = platform::folderPath(core.folders.InstallDir) + "private/" +
                            EligibilityProcessTableName(institutional);
  std::unique_ptr<TrepEligibilityRequest> report;
  // The derived class adds no behaviour of its own; what makes it the error report is the flag
  // inside setup, passed to both.
  if (setup.errors)
    report = std::make_unique<TrepEligibilityRequestErrors>(core.CodeBaseSession, table, setup,
                                                            core.settings.ProductName, payerName, providerName);
  else
    report = std::make_unique<TrepEligibilityRequest>(core.CodeBaseSession, table, setup, core.settings.ProductName,
                                                      payerName, providerName);
  core::gui::RestorePreviewGeometry(0);
  // Locals are destroyed in reverse order: the preview window goes first, then the geometry is
  // saved, and the report the preview points to goes last. Keep the declarations in this order, or
  // the window could outlive its report.
  struct Geometry {
    ~Geometry() { core::gui::SavePreviewGeometry(0); }
  } geometry;
  struct Window {
    // The QPointer turns null if the window is deleted elsewhere, and the delete in the destructor
    // then does nothing.
    QPointer<core::gui::TFrmReportPreview> preview = new core::gui::TFrmReportPreview;
    ~Window() { delete preview.data(); }
  } window;
  const std::string printerName = core.settings.PrepareReportPrinter;
  // The printer name is captured by value. When it is empty, QPrinter keeps the system's default
  // printer.
  window.preview->printReport = [printerName](platform::reports::Report& r) {
    r.prepare();
    QPrinter printer;
    if (!printerName.empty()) printer.setPrinterName(platform::fromAnsi(printerName));
    printer.setDocName(r.title());
    return r.print(printer);
  };
  window.preview->printerReady = [] { return core::CheckDefaultPrinter(true); };
  window.preview->setReport(&report->Report);
  core::gui::RunPreviewUntilClosed(window.preview);
}

}  // namespace eligibility::qt
