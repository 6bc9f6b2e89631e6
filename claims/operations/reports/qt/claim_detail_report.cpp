/*
 * Builds and previews the claim detail report. PrintClaimDetailReport marks the list busy, opens
 * the payment table if wanted, creates the report and runs the preview, while a local guard
 * restores the list on the way out. TrepClaimDetail lays out its bands once, in its constructor,
 * with callbacks that read the current row or the members at print time. Starting the rows resets
 * Totals and opens the line table if lines are counted; the claim band's hook then fills units_
 * and Totals, and the payment band's hook fills sums_.
 */
#include "claims/operations/reports/qt/claim_detail_report.h"

#include <QApplication>
#include <QPointer>

#include "core/core_state.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/gui/report_preview.h"
#include "core/settings.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::reports {

namespace {

using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;

QString Q(const std::string& s) { return platform::fromAnsi(s); }

// Trailing blanks and control characters go, because callers compare whole texts ("PD") or need an
// exact length (an eight-character date). The unsigned cast keeps characters above 127 from
// counting as negative and being cut off.
std::string Field(const DataSource& row, const char* name) {
  std::string t = row.fieldText(name);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) t.pop_back();
  return t;
}
double Number(const DataSource& row, const char* name) { return ClaimDetailNumberOf(Field(row, name)); }

QFont Font(double points, bool bold = false) {
  QFont f(QStringLiteral("Helvetica"));
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;

// One column of the claim band: heading, content, where.
struct Column {
  int line;  // 0 or 1
  double x, width;
  const char* heading;
  Qt::Alignment alignment;
  std::function<std::string(const DataSource&)> text;
};

}  // namespace

// The dataset as the report walks it: every generation (preview, print)
// starts from fresh totals.
class TrepClaimDetail::Rows : public DataSource {
 public:
  Rows(DataSource& inner, TrepClaimDetail& report) : inner_(inner), report_(report) {}
  bool first() override {
    report_.ReportBeforePrint();
    const bool any = inner_.first();
    // With no row there is no later end to reach, so a line table opened above is closed at once.
    if (!any) report_.ReportAfterPrint();
    return any;
  }
  bool next() override {
    const bool more = inner_.next();
    if (!more) report_.ReportAfterPrint();
    return more;
  }
  std::string fieldText(std::string_view field) const override { return inner_.fieldText(field); }

 private:
  DataSource& inner_;
  TrepClaimDetail& report_;
};

TrepClaimDetail::TrepClaimDetail(DataSource& dataset, ClaimDetailTables& tables, ClaimDetailOptions options,
                                 bool professional)
    : tables_(tables), options_(std::move(options)), professional_(professional),
      rows_(std::make_unique<Rows>(dataset, *this)) {
  if (!options_.npiRequired)
    options_.npiRequired = [professional](const std::string& lob, const std::string& payer) {
      return ClaimDetailNpiRequired(professional, lob, payer);
    };
  Report.setTitle(professional ? "Professional Claim Detail Report" : "Institutional Claim Detail Report");
  Report.setDataSource(rows_.get());
  Build();
}

TrepClaimDetail::~TrepClaimDetail() {
  try {
    // A generation that stopped midway has not reached ReportAfterPrint, so the line table may
    // still be open. The tables object must therefore outlive the report.
    tables_.CloseLineTable();
  } catch (...) {
    // Best effort at destruction.
  }
}

void TrepClaimDetail::ReportBeforePrint() {
  Totals = ClaimDetailTotals{};
  if (options_.lineCount) tables_.OpenLineTable();
}

void TrepClaimDetail::ReportAfterPrint() {
  if (options_.lineCount) tables_.CloseLineTable();
}

// Filters and adds up in one step: a claim left out by the check list returns before AddClaim, so
// it counts in no total. It must run once per claim in a generation, or the claim would be added
// twice.
bool TrepClaimDetail::QRBand1BeforePrint(const DataSource& row) {
  const long claim = static_cast<long>(Number(row, "CLAIM"));
  if (!ClaimDetailPrints(options_.checkList, claim)) return false;
  const double units = Number(row, "C_TOTUNITS");
  Totals.AddClaim(Number(row, "C_TOTCHGS"), Number(row, "C_PAIDAMT"), units);
  units_ = FormatClaimDetailUnits(units, professional_);
  if (options_.lineCount) {
    // The lines are counted once here and used for both the claim's text and the total; 3 units on
    // 12 lines read "3/12".
    const long lines = tables_.LineCount(claim);
    Totals.lines += lines;
    units_ += "/" + std::to_string(lines);
  }
  return true;
}

bool TrepClaimDetail::QRSubDetail1BeforePrint(const DataSource& row) {
  // Returning here keeps unpaid claims, and runs without a payment table, from costing a payment
  // lookup.
  if (!tables_.HasPaymentTable() || Field(row, "LOCATION") != "PD") return false;
  sums_ = tables_.Payments(static_cast<long>(Number(row, "CLAIM")));
  return true;
}

void TrepClaimDetail::Build() {
  auto& page = Report.page();
  page.orientation = platform::reports::Orientation::portrait;
  // The title and the ruled lines span this width, but the columns below use fixed positions that
  // end at 540, so changed margins do not resize them.
  const double width = page.pageSize().width() - page.leftMargin - page.rightMargin;
  const QFont text = Font(7.5), heading = Font(7, true);
  const bool pro = professional_;

  auto& title = Report.band(BandType::title, 40);
  title.addExpression(QRectF(0, 0, width, 18), [this](const DataSource&) {
        return Q(options_.productName + " CLAIM DETAIL REPORT");
      }).withFont(Font(14, true)).align(kCentre);
  title.addExpression(QRectF(0, 22, width, 12), [](const DataSource&) {
        return Q("Report Date: " + platform::delphi::FormatDateTime("mm/dd/yyyy", platform::delphi::Date()));
      }).withFont(text);

  // The NPI rule is asked again for each claim as it prints, since LOB and payer can differ from
  // row to row.
  auto provider = [this](const DataSource& r) {
    return ClaimDetailBillingProvider(Field(r, "C_BILLPROV"), Field(r, "C_BILLNPI"),
                                      options_.npiRequired(Field(r, "C_LOB"), Field(r, "C_PAYER_I")));
  };
  auto field = [](const char* name) { return [name](const DataSource& r) { return Field(r, name); }; };
  auto amount = [](const char* name) {
    return [name](const DataSource& r) { return FormatClaimDetailAmount(Number(r, name)); };
  };
  auto serviceDates = [](const DataSource& r) {
    return FormatClaimDetailServiceDates(ClaimDetailDateOf(Field(r, "C_SERVFROM")),
                                         ClaimDetailDateOf(Field(r, "C_SERVTHRU")));
  };
  auto xmitDate = [](const DataSource& r) { return FormatClaimDetailDate(ClaimDetailDateOf(Field(r, "C_PROCDATE"))); };
  // Takes the text QRBand1BeforePrint prepared for this claim instead of working it out again,
  // which would count the lines twice.
  auto units = [this](const DataSource&) { return units_; };

  std::vector<Column> columns;
  if (!pro) {
    columns = {{0, 0, 90, "PROV # / NPI", kLeft, provider},   {0, 95, 100, "PCN", kLeft, field("C_PCN")},
               {0, 200, 110, "PATIENT LAST", kLeft, field("C_PATLNAME")},
               {0, 315, 90, "FIRST", kLeft, field("C_PATFNAME")}, {0, 410, 35, "LOB", kLeft, field("C_LOB")},
               {0, 450, 30, "TOB", kLeft, field("C_TOB")},       {0, 485, 55, "STATUS", kCentre, field("STATUS")},
               {1, 0, 120, "HIC", kLeft, field("C_CERT")}};
  } else {
    columns = {{0, 0, 35, "LOB", kLeft, field("C_LOB")},       {0, 40, 55, "PAYER", kLeft, field("C_PAYER_I")},
               {0, 100, 95, "PCN", kLeft, field("C_PCN")},       {0, 200, 110, "PATIENT LAST", kLeft, field("C_PATLNAME")},
               {0, 315, 85, "FIRST", kLeft, field("C_PATFNAME")},
               {0, 405, 45, "TYPE", kLeft, [](const DataSource& r) { return ClaimDetailProviderType(Field(r, "C_BILLTYPE")); }},
               {0, 485, 55, "STATUS", kCentre, field("STATUS")},
               {1, 0, 120, "BILL PROVIDER", kLeft, provider}};
  }
  const std::vector<Column> second = {{1, 125, 90, "SERVICE DATES", kLeft, serviceDates},
                                      {1, 220, 60, "UNITS", kCentre, units},
                                      {1, 285, 80, "CHARGES", kRight, amount("C_TOTCHGS")},
                                      {1, 380, 55, "XMIT DATE", kLeft, xmitDate},
                                      {1, 445, 95, "AMOUNT PAID", kRight, amount("C_PAIDAMT")}};
  columns.insert(columns.end(), second.begin(), second.end());

  auto& header = Report.band(BandType::columnHeader, 26);
  auto& detail = Report.band(BandType::detail, 24);
  for (const Column& c : columns) {
    // Converted to std::string because comparing two char pointers would compare addresses, not
    // texts.
    const std::string head = std::string(c.heading) == "UNITS" && options_.lineCount ? "UNITS/LINES" : c.heading;
    header.addLabel(QRectF(c.x, c.line * 10, c.width, 10), Q(head)).withFont(heading).align(c.alignment);
    // Copied into the callback, since columns is gone once Build returns and the text is still
    // needed at print time.
    auto textOf = c.text;
    detail.addExpression(QRectF(c.x, c.line * 10, c.width, 10), [textOf](const DataSource& r) { return Q(textOf(r)); })
        .withFont(text)
        .align(c.alignment);
  }
  header.addLine(QPointF(0, 23), QPointF(width, 23));
  detail.beforePrint = [this](const DataSource& r) { return QRBand1BeforePrint(r); };

  // The payment summary of a paid claim.
  auto& summary = detail.addChild(30);
  // Loads sums_ for the claim; the expressions below read that member when they are drawn, so it
  // has to be filled first.
  summary.beforePrint = [this](const DataSource& r) { return QRSubDetail1BeforePrint(r); };
  summary.addLabel(QRectF(20, 0, 200, 10), "Claim Payment History Summary:").withFont(heading);
  struct Sum {
    int row;
    const char* label;
    std::function<std::string(const ClaimPaymentSums&)> text;
  };
  // The member pointer lets one formatter serve each dollar sum: money(&ClaimPaymentSums::paid)
  // gives a callback that formats s.paid.
  auto money = [](double ClaimPaymentSums::*m) {
    return [m](const ClaimPaymentSums& s) { return FormatClaimDetailAmount(s.*m); };
  };
  std::vector<Sum> sums = {{0, "Total Paid:", money(&ClaimPaymentSums::paid)},
                           {0, "Deductible:", money(&ClaimPaymentSums::deductible)},
                           {0, "Coinsurance:", money(&ClaimPaymentSums::coinsurance)}};
  if (!pro) {
    sums.push_back({1, "Contractual:", money(&ClaimPaymentSums::contractual)});
    sums.push_back({1, "Non-Covered:", money(&ClaimPaymentSums::nonCovered)});
    sums.push_back({1, "Disallowed:", money(&ClaimPaymentSums::disallowed)});
  } else {
    sums.push_back({1, "Disallowed:", money(&ClaimPaymentSums::disallowed)});
    sums.push_back({1, "Disallowed Units:", [](const ClaimPaymentSums& s) {
                      return platform::delphi::FormatFloat("#,##0.00;(#,##0.00)", s.disallowedUnits);
                    }});
  }
  int inRow[2] = {0, 0};
  for (const Sum& s : sums) {
    // Each row has its own counter, so its entries start at 40, 210 and 380, and the third value
    // ends at 380 + 75 + 80 = 535, inside the columns' 540. A fourth entry would start at 550,
    // past that edge.
    const double x = 40 + 170 * inRow[s.row]++;
    const double y = 10 + 10 * s.row;
    summary.addLabel(QRectF(x, y, 75, 10), s.label).withFont(text);
    auto textOf = s.text;
    summary.addExpression(QRectF(x + 75, y, 80, 10), [this, textOf](const DataSource&) { return Q(textOf(sums_)); })
        .withFont(text)
        .align(kRight);
  }

  auto& totals = Report.band(BandType::summary, 36);
  totals.addLine(QPointF(0, 2), QPointF(width, 2));
  totals.addLabel(QRectF(0, 6, 90, 10), "REPORT TOTALS:").withFont(heading);
  struct Total {
    double x, valueWidth;
    const char* label;
    std::function<std::string()> text;
  };
  // These read Totals through this when the band prints; values taken here would all be zero, as
  // Build runs before any row is walked.
  const std::vector<Total> list = {
      {95, 35, "CLAIMS:", [this] { return std::to_string(Totals.claims); }},
      {185, 70, "CHARGES:", [this] { return FormatClaimDetailAmount(Totals.charges); }},
      {310, 70, "AMT PAID:", [this] { return FormatClaimDetailAmount(Totals.paid); }},
      {435, 60, "AMT DUE:", [this] { return FormatClaimDetailAmount(Totals.due); }},
  };
  for (const Total& t : list) {
    totals.addLabel(QRectF(t.x, 6, 45, 10), t.label).withFont(heading);
    auto textOf = t.text;
    totals.addExpression(QRectF(t.x + 45, 6, t.valueWidth, 10), [textOf](const DataSource&) { return Q(textOf()); })
        .withFont(text)
        .align(kRight);
  }
  totals.addLabel(QRectF(95, 20, 70, 10), options_.lineCount ? "UNITS/LINES:" : "UNITS:").withFont(heading);
  totals.addExpression(QRectF(165, 20, 100, 10), [this](const DataSource&) {
        std::string u = FormatClaimDetailUnits(Totals.units, professional_);
        if (options_.lineCount) u += "/" + std::to_string(Totals.lines);
        return Q(u);
      }).withFont(text);

  auto& footer = Report.band(BandType::pageFooter, 16);
  footer.addLine(QPointF(0, 1), QPointF(width, 1));
  footer.addSystemData(QRectF(0, 4, 100, 10), SystemData::pageNumber, "Page ").withFont(text);
  footer.addSystemData(QRectF(width - 200, 4, 200, 10), SystemData::dateTime, "Printed: ").withFont(text).align(kRight);
}

bool PrintClaimDetailReport(ClaimDetailReportRun& run) {
  // Both flags are references into the caller, so a second start while the preview is up is turned
  // away here.
  if (run.listBusy || run.reportRunning) return false;
  // Asked before anything is changed, so a refusal can return without restoring the list.
  if (!(run.checkPrinter ? run.checkPrinter() : core::CheckDefaultPrinter(true))) return false;
  run.listBusy = run.reportRunning = true;
  if (run.suspendDisplay) run.suspendDisplay();
  core::gui::RestorePreviewGeometry(0);
  bool paymentsOpened = false;
  // The list comes back on every way out, a failed report included.
  struct Restore {
    ClaimDetailReportRun& run;
    bool& paymentsOpened;
    ~Restore() {
      // An exception leaving a destructor would end the program, so failures stop here. A step
      // that throws skips the ones after it in this block.
      try {
        if (paymentsOpened && run.workTable && run.workTable->IsOpen()) run.workTable->Close();
        core::gui::SavePreviewGeometry(0);
        if (run.resumeDisplay) run.resumeDisplay();
        if (run.datasetToFirstRow) run.datasetToFirstRow();
      } catch (...) {
        // The flags below must still be cleared.
      }
      run.listBusy = run.reportRunning = false;
    }
  } restore{run, paymentsOpened};

  const core::Settings& s = core::core().settings;
  const bool summarySetting = run.professional ? static_cast<bool>(s.Include1500PaymentSummaryInClaimDetailReport)
                                               : static_cast<bool>(s.IncludeUB92PaymentSummaryInClaimDetailReport);
  // Left null, it makes HasPaymentTable false, and no claim gets a payment summary.
  dbaccess::TCBTable* payments = nullptr;
  if (run.workTable && ClaimDetailPaymentsIncluded(run.locationFilterText, summarySetting)) {
    run.workTable->SetFileAlias(run.professional ? "BSCPYMNT" : "BCCPYMNT");
    run.workTable->Open();
    // Set right after Open succeeds, so the guard closes the table even if setting the tag or the
    // position fails.
    paymentsOpened = true;
    run.workTable->SetTag("CY_CLAIM");
    run.workTable->GoTop();
    payments = run.workTable;
  }
  // The order of these locals matters. They are destroyed in reverse, so the report goes first and
  // can still call CloseLineTable on tables, then tables goes, and the guard closes the payment
  // table last.
  ClaimDetailDatabaseTables tables(run.professional, run.databaseName, payments);
  ClaimDetailOptions options;
  options.productName = s.ProductName;
  options.lineCount = run.professional ? static_cast<bool>(s.Include1500ClaimDetailLineCount)
                                       : static_cast<bool>(s.IncludeUB92ClaimDetailLineCount);
  options.checkList = run.checkList;
  std::unique_ptr<TrepClaimDetail> report =
      run.professional ? std::make_unique<TrepClaimDetail1500>(run.dataset, tables, options)
                       : std::make_unique<TrepClaimDetail>(run.dataset, tables, options);
  if (run.preview) {
    // A caller's preview must be done with the report before it returns, since the report is
    // destroyed at the end of this function.
    run.preview(report->Report);
  } else {
    QPointer<core::gui::TFrmReportPreview> preview = new core::gui::TFrmReportPreview;
    preview->setReport(&report->Report);
    core::gui::RunPreviewUntilClosed(preview);
  }
  // True means that the preview step ran, not that pages were printed.
  return true;
}

}  // namespace claims::operations::reports
