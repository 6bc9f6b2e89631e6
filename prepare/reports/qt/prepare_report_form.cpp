/*
 * Lays out the transmission reports as bands and runs them to a preview or a printer. The
 * TrepPrepare constructor builds the bands before any table is open, so their texts are callbacks
 * that read the current row, the run values and the counters at print time. OpenPrepareReport then
 * opens the table, picks the group keys, sets order and filter, and resets the print state. While
 * rows pass, the detail band feeds the counters, and the group footers and the summary read them.
 * The public functions at the end choose the form and report failure to open as false.
 */
#include "prepare/reports/qt/prepare_report_form.h"
#include "prepare/reports/qt/report_drawing.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/gui/report_preview.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/qttext/qttext.h"
#include "reference/parties/lookups/party_lookups.h"

namespace prepare::reports::qt {
namespace {

using platform::reports::Band;
using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;

using drawing::Courier;
using drawing::H;
using drawing::kLine;
using drawing::Label;
using drawing::Px;
using drawing::PxPoint;
using drawing::Q;
using drawing::Text;

constexpr double kPageWidth = 662;
constexpr double kCountLine = 20;  // one count line of a footer or the summary
constexpr double kHiddenLines = 2 * kCountLine;
// With kCountLine at 20 the full footer is 86 high; less kHiddenLines (40) the short one is 46,
// room for the heading line and one count line.
constexpr double kFooter = 4 * kCountLine + 6;  // the heading line and three count lines

// One count line: caption right-aligned, count, "CHARGES:", charges right-aligned.
void CountLine(Band& band, double y, std::function<std::string()> caption, std::function<int()> count,
               std::function<double()> charges, bool bold) {
  // The callbacks are handed on, not evaluated here, because the counters are still empty when the
  // bands are built.
  Text(band, 4, y, 189, std::move(caption), bold, Qt::AlignRight);
  Text(band, 208, y, 48, [count = std::move(count)] { return std::to_string(count()); }, bold);
  Label(band, 260, y, 70, "CHARGES:", bold);
  Text(band, 332, y, 129, [charges = std::move(charges)] { return MoneyText(charges()); }, bold, Qt::AlignRight);
}

// Indexed like the slots of ClaimCounts. Element 0 is a placeholder, as the caption of the
// originals line depends on the footer.
const char* const kKindCaptions[] = {"", "REPLACEMENT COUNT:", "VOID COUNT:"};

}  // namespace

// At the end of the table row_ is left alone, so Row() still gives the last row read.
bool PrepareRowsSource::read() {
  if (table_.Eof() || !table_.ValidRecord()) return false;
  row_ = ReadPrepareReportRow(table_);
  return true;
}

bool PrepareRowsSource::first() {
  // The hook runs before the first row is read, so each pass over the table, such as a print from
  // the preview, starts with cleared counters and flags.
  if (OnFirst) OnFirst();
  table_.GoTop();
  return read();
}

bool PrepareRowsSource::next() {
  table_.Skip(1);
  return read();
}

// Reads the table's current record, not row_, and keeps the stored text untrimmed. A closed table,
// an unknown field or the end of the table gives blank text.
std::string PrepareRowsSource::fieldText(std::string_view field) const {
  const std::string name(field);
  if (!table_.IsOpen() || table_.FieldNo(name) <= 0 || table_.Eof()) return "";
  return table_.FieldAsStringRaw(name);
}

// Leaves the table closed under a default alias that OpenPrepareReport replaces. The band
// callbacks and OnFirst capture this, so the object must stay at one address; MakePrepareReport
// hands it out by unique_ptr.
TrepPrepare::TrepPrepare(const PrepareReportForm& form)
    : Form(form), PrepareDate(platform::delphi::Now()), source_(ProcessTableSet) {
  ProcessTableSet.DataBaseName = kPrivateDatabaseName;
  ProcessTableSet.SetFileAlias(form.institutional ? "BCPREPPR" : "BSPREPPR");
  auto& page = Report.page();
  // Margins are counted at 72 to the inch: 57.6 at the top and sides, 36 at the bottom.
  page.leftMargin = page.rightMargin = page.topMargin = 0.8 * 72;
  page.bottomMargin = 0.5 * 72;
  Report.setDataSource(&source_);
  source_.OnFirst = [this] { ReportBeforePrint(); };
  buildPageBands(kPageWidth);
  buildGroups(kPageWidth);
  buildDetail();
  buildSummary(kPageWidth);
  // The table is still closed here, so this call leaves FrequencyAvailable false;
  // OpenPrepareReport repeats it once the fields are known.
  ReportBeforePrint();
}

TrepPrepare::~TrepPrepare() {
  try {
    // Closing may throw, and an exception leaving a destructor would end the program, so it is
    // swallowed.
    if (ProcessTableSet.IsOpen()) ProcessTableSet.Close();
  } catch (...) {
  }
}

// Needs the open table, since it asks which fields exist. The group callbacks look up keys_ at
// each evaluation, so setting it after the groups were built is enough.
void TrepPrepare::ConfigureGroupBreaks() {
  fields_ = PrepareTableFields::Of(ProcessTableSet);
  keys_ = GroupKeysFor(Form.institutional, fields_.subBreak);
}

// Puts the object back to the state before the first row. It runs in the constructor, after
// opening and at the start of each pass, so it must not depend on an open table.
void TrepPrepare::ReportBeforePrint() {
  ReportTitle = PrepareReportTitle(core::core().settings.ProductName, Form.errors);
  Report.setTitle(Q(ReportTitle));
  const core::Settings& s = core::core().settings;
  pageBreaks_ = Form.institutional ? s.PrepareUB92ForceLobPayerPageBreak : s.Prepare1500ForceLobPayerPageBreak;
  breakArmed_ = true;
  groupOpen_ = headingPending_ = false;
  // Assigned in place: the summary callbacks hold a reference to Counters.report, which stays
  // valid and sees the cleared values.
  Counters = {};
  FrequencyAvailable =
      !Form.institutional && ProcessTableSet.IsOpen() && ProcessTableSet.FieldNo("C_FREQTYPE") > 0;
  // When each LOB/payer group starts a page of its own, the report totals do too.
  Report.band(BandType::summary).forceNewPage = pageBreaks_;
}

std::string TrepPrepare::groupKey(const std::vector<std::string>& fields) const {
  std::string key;
  // The separator keeps different field splits apart: "AB" with "C" and "A" with "BC" would both
  // join to "ABC" without it.
  for (const std::string& f : fields) key += source_.fieldText(f) + '\x1f';
  return key;
}

// Joins ID and description, for example "A1 - STATE PLAN". The heading calls it once per printing
// and keeps the result in payerShown_, so continuation headings and footers need no further
// lookup.
std::string TrepPrepare::payerText(const PrepareReportRow& row) const {
  reference::parties::TPayerSelection payer;
  try {
    if (reference::parties::RetrievePayer(row.payer, row.lob, Form.institutional, !Form.institutional, payer) &&
        payer.Found)
      return row.payer + " - " + std::string(common::TrimRightView(payer.Description));
  } catch (...) {
    // The bare ID serves when the payers cannot be read.
  }
  return row.payer;
}

void TrepPrepare::buildPageBands(double width) {
  auto& header = Report.band(BandType::pageHeader, H(48));
  header.addExpression(Px(0, 0, width, 24), [this](const DataSource&) { return Q(ReportTitle); })
      .withFont(Courier(14, true))
      .align(Qt::AlignHCenter | Qt::AlignTop);
  // Date, archive and format are read when the heading prints, because OpenPrepareReport fills
  // them in after the bands are built.
  Text(header, 68, 28, 220,
       [this] { return "Prepare Date: " + platform::delphi::FormatDateTime("mm/dd/yyyy", PrepareDate); });
  Text(header, 292, 28, 204, [this] { return "Archive: " + ArchiveFileName; });
  Text(header, 500, 28, width - 500, [this] { return "Format: " + OutputFormatText(OutputFormatCode); });

  const bool inst = Form.institutional;
  // The error form has a third caption line for code and description; the band height and the
  // closing rule below both follow from this count.
  const double lines = Form.errors ? 3 : 2;
  auto& columns = Report.band(BandType::columnHeader, H(6 + lines * kLine + 4));
  columns.addLine(PxPoint(0, 1), PxPoint(width, 1));
  Label(columns, 8, 4, 200, "PROV # / NPI", true);
  if (inst) {
    Label(columns, 220, 4, 160, "PCN", true);
    Label(columns, 388, 4, 150, "PATIENT NAME", true);
    Label(columns, 548, 4, 52, "STATUS", true);
    Label(columns, 604, 4, 56, "SERIAL", true);
    Label(columns, 16, 4 + kLine, 130, "HIC", true);
    Label(columns, 160, 4 + kLine, 160, "SERVICE DATES", true);
    Label(columns, 336, 4 + kLine, 110, "CHARGES", true);
    Label(columns, 492, 4 + kLine, 40, "TOB", true);
    Label(columns, 548, 4 + kLine, 56, "ATTACH", true);
    Label(columns, 616, 4 + kLine, 46, "BATCH", true);
  } else {
    Label(columns, 236, 4, 160, "PCN", true);
    Label(columns, 408, 4, 180, "PATIENT NAME", true);
    Label(columns, 600, 4, 56, "STATUS", true);
    Label(columns, Form.errors ? 20 : 16, 4 + kLine, 170, "SUBSCRIBER ID", true);
    Label(columns, 196, 4 + kLine, 160, "SERVICE DATES", true);
    Label(columns, 368, 4 + kLine, 110, "CHARGES", true);
    // A callback rather than a fixed label, as the presence of C_FREQTYPE is known only once the
    // table is open.
    Text(columns, 540, 4 + kLine, 40, [this] { return std::string(FrequencyAvailable ? "FREQ" : ""); }, true);
    Label(columns, 600, 4 + kLine, 56, "SERIAL", true);
  }
  if (Form.errors) {
    Label(columns, 16, 4 + 2 * kLine, 120, "ERROR CODE", true);
    Label(columns, 144, 4 + 2 * kLine, 200, "ERROR DESCRIPTION", true);
  }
  columns.addLine(PxPoint(0, 6 + lines * kLine + 2), PxPoint(width, 6 + lines * kLine + 2));

  // The LOB/payer heading again at the top of a page that continues its group.
  auto& repeated = columns.addChild(H(22));
  repeated.addRectangle(Px(0, 1, width, 19), 0).brush = QBrush(QColor(192, 192, 192));
  Label(repeated, 4, 3, 40, "LOB:");
  Text(repeated, 44, 3, 60, [this] { return lob_; }, true);
  Label(repeated, 112, 3, 56, "PAYER:");
  Text(repeated, 168, 3, inst ? width - 168 : 340, [this] { return payerShown_; }, true);
  if (!inst) Text(repeated, 512, 3, width - 512, [this] { return report_; }, true);
  // Suppressed between groups, and while a group's own heading is still to be printed; otherwise a
  // page begun by that heading would show LOB and payer twice.
  repeated.beforePrint = [this](const DataSource&) { return groupOpen_ && !headingPending_; };

  auto& footer = Report.band(BandType::pageFooter, H(20));
  footer.addSystemData(Px(4, 4, 300), SystemData::dateTime, QStringLiteral("Printed: ")).withFont(Courier());
  footer.addSystemData(Px(580, 4, width - 580), SystemData::pageNumber, QStringLiteral("Page ")).withFont(Courier());
}

void TrepPrepare::buildGroups(double width) {
  const bool inst = Form.institutional;
  // Both groups of a pair share one key function, so they open and close on the same row.
  const auto lobPayerKey = [this](const DataSource&) { return groupKey(keys_.lobPayer); };
  const auto providerKey = [this](const DataSource&) { return groupKey(keys_.provider); };

  // Each footer exists twice over the same key, with its replacement and void
  // lines and 40 pixels shorter without them; only one of the two prints.
  auto& lobPayer = Report.addGroup(lobPayerKey, H(22), H(kFooter));
  auto& lobPayerShort = Report.addGroup(lobPayerKey, 0, H(kFooter - kHiddenLines));
  auto& provider = Report.addGroup(providerKey, 0, H(kFooter));
  // Added last, this is the innermost group. Its footer must decide before the handler of
  // provider.footer clears the counters that both look at.
  auto& providerShort = Report.addGroup(providerKey, 0, H(kFooter - kHiddenLines));
  lobPayer_ = &lobPayer;

  auto& heading = lobPayer.header;
  heading.addRectangle(Px(0, 1, width, 19), 0).brush = QBrush(QColor(192, 192, 192));
  Label(heading, 4, 3, 40, "LOB:");
  Text(heading, 44, 3, 60, [this] { return lob_; }, true);
  Label(heading, 112, 3, 56, "PAYER:");
  Text(heading, 168, 3, inst ? width - 168 : 340, [this] { return payerShown_; }, true);
  if (!inst) Text(heading, 512, 3, width - 512, [this] { return report_; }, true);
  heading.beforePrint = [this](const DataSource&) {
    // The values are copied because the continuation heading and the footers use them later, when
    // the source may already stand on the next group's first row.
    const PrepareReportRow& row = source_.Row();
    lob_ = row.lob;
    payerShown_ = payerText(row);
    report_ = row.report;
    // Armed at the start and by each footer; once printed the heading is
    // disarmed, so its repetition on a continuation page forces nothing.
    lobPayer_->header.forceNewPage = pageBreaks_ && breakArmed_;
    breakArmed_ = false;
    groupOpen_ = headingPending_ = true;
    return true;
  };
  // Right after the heading has printed: a page that starts now continues the group.
  heading.addChild(0).beforePrint = [this](const DataSource&) {
    // This child never prints; it serves only as a signal that the heading is out, which lets the
    // column header repeat it from the next page on.
    headingPending_ = false;
    return false;
  };

  // The pointer to member lets one builder serve both the provider and the LOB/payer counters. The
  // short footer stops after its first line.
  const auto footerLines = [this](Band& band, bool full, ClaimCounts PrepareReportCounters::*set, bool bold) {
    const auto counts = [this, set] { return &(Counters.*set); };
    CountLine(band, kCountLine + 4, [full] { return std::string(full ? "ORIGINAL COUNT:" : "COUNT:"); },
              [counts] { return counts()->count[0]; }, [counts] { return counts()->charges[0]; }, bold);
    if (!full) return;
    // Lines for replacements and voids sit at 20 * (k + 1) + 4, that is 44 and 64, below the first
    // count line at 24.
    for (std::size_t k = 1; k < kClaimKinds; ++k)
      CountLine(band, kCountLine * static_cast<double>(k + 1) + 4, [k] { return std::string(kKindCaptions[k]); },
                [counts, k] { return counts()->count[k]; }, [counts, k] { return counts()->charges[k]; }, bold);
  };

  for (Band* band : {&provider.footer, &providerShort.footer}) {
    const bool full = band == &provider.footer;
    // The shading and the lower rule must use the height of their own footer, 86 or 46, or they
    // would run past the short band.
    const double height = full ? kFooter : kFooter - kHiddenLines;
    band->addRectangle(Px(0, 0, width, height), 0).brush = QBrush(QColor(0xDF, 0xDF, 0xDF));
    band->addLine(PxPoint(0, 0), PxPoint(width, 0), 0.25);
    band->addLine(PxPoint(0, height - 1), PxPoint(width, height - 1), 0.25);
    Label(*band, 4, 3, 150, "PROVIDER TOTAL:");
    band->addField(Px(160, 3, 200), "C_BILLPROV").withFont(Courier());
    footerLines(*band, full, &PrepareReportCounters::provider, false);
  }
  // Only a provider with claims counted gets a footer; its counters start again after it.
  providerShort.footer.beforePrint = [this](const DataSource&) {
    // Five originals and nothing else print this footer. A provider with attachments only has a
    // total of 0, because Count keeps attachments out of the claim counts, and gets none.
    return Counters.provider.Total() > 0 && !Counters.provider.HasReplacementOrVoid();
  };
  provider.footer.beforePrint = [this](const DataSource&) {
    const bool print = Counters.provider.Total() > 0 && Counters.provider.HasReplacementOrVoid();
    Counters.provider = {};
    return print;
  };

  for (Band* band : {&lobPayer.footer, &lobPayerShort.footer}) {
    const bool full = band == &lobPayer.footer;
    Label(*band, 4, 3, 150, "LOB/PAYER TOTAL:", true);
    Text(*band, 160, 3, width - 160, [this] { return lob_ + " / " + payerShown_; }, true);
    footerLines(*band, full, &PrepareReportCounters::lobPayer, true);
  }
  // Unlike the provider footer there is no test for a total above 0, so a group of attachments
  // alone still prints its footer with a count of 0.
  lobPayerShort.footer.beforePrint = [this](const DataSource&) { return !Counters.lobPayer.HasReplacementOrVoid(); };
  lobPayer.footer.beforePrint = [this](const DataSource&) {
    const bool print = Counters.lobPayer.HasReplacementOrVoid();
    Counters.lobPayer = {};
    // Arms the page break for the next heading, and closing the group keeps a page that starts now
    // from repeating the heading of the finished one. Both happen whether or not this footer
    // prints.
    breakArmed_ = true;
    groupOpen_ = false;
    return print;
  };
}

void TrepPrepare::buildDetail() {
  const bool inst = Form.institutional;
  auto& detail = Report.band(BandType::detail, H(2 * kLine + 4));
  // Fetches the row anew at each call, so the column callbacks follow the source from record to
  // record.
  const auto row = [this]() -> const PrepareReportRow& { return source_.Row(); };
  const double l2 = kLine;
  Text(detail, 8, 0, inst ? 109 : 125, [row] { return row().billingProvider; });
  Text(detail, inst ? 124 : 140, 0, 89, [this, row] { return fields_.npi ? row().npi : std::string(); });
  Text(detail, inst ? 220 : 236, 0, 169, [row] { return row().pcn; });
  Text(detail, inst ? 392 : 408, 0, inst ? 153 : 189, [row, inst] { return PatientNameText(row(), inst); });
  Text(detail, inst ? 548 : 600, 0, 49, [row] { return StatusText(row().status); }, false, Qt::AlignHCenter);
  if (inst) {
    Text(detail, 604, 0, 53, [row] { return row().serial; });
    Text(detail, 16, l2, 133, [row] { return row().certificate; });
    Text(detail, 160, l2, 157, [row] { return ServiceDatesText(row().serviceFrom, row().serviceThru); });
    Text(detail, 332, l2, 117, [row] { return MoneyText(row().charges); }, false, Qt::AlignRight);
    Text(detail, 492, l2, 41, [row] { return TypeOfBillText(row().typeOfBill); });
    Text(detail, 548, l2, 45, [row] { return AttachmentKindText(row().inpatientOutpatient); });
    Text(detail, 620, l2, 37, [row] { return BatchText(row().batch); });
  } else {
    Text(detail, 16, l2, 173, [row] { return row().subscriberID; });
    Text(detail, 196, l2, 165, [row] { return ServiceDatesText(row().serviceFrom, row().serviceThru); });
    Text(detail, 368, l2, 117, [row] { return MoneyText(row().charges); }, false, Qt::AlignRight);
    Text(detail, 540, l2, 33, [this, row] { return FrequencyText(FrequencyAvailable, row().frequency); }, false,
         Qt::AlignHCenter);
    Text(detail, 600, l2, 53, [row] { return row().serial; });
  }
  if (Form.errors) {
    // The error form needs room for a third line; the description may stretch the band further
    // when it wraps.
    detail.setHeight(H(3 * kLine + 4));
    Text(detail, 16, 2 * kLine, 89, [row] { return std::to_string(row().errorCode); });
    detail.addExpression(Px(140, 2 * kLine, 517), [row](const DataSource&) { return Q(row().errorText); })
        .withFont(Courier())
        .stretch();
  }
  detail.beforePrint = [this](const DataSource&) {
    // Counting hangs on the detail band, so when a group ends the counters hold the rows printed
    // up to then. The handler must run once per row, since each call adds to the totals.
    Counters.Count(Form, FrequencyAvailable, source_.Row());
    return true;
  };
}

void TrepPrepare::buildSummary(double width) {
  const bool inst = Form.institutional;
  // Institutional reports take 4 * 20 + 10 = 90 for the title and three count lines, at 30, 50 and
  // 70; professional ones take 50 for the title and one line.
  auto& summary = Report.band(BandType::summary, H((inst ? 4 : 2) * kCountLine + 10));
  summary.addLine(PxPoint(0, 2), PxPoint(width, 2));
  summary.addLine(PxPoint(0, 5), PxPoint(width, 5));
  Label(summary, 4, 10, 200, "REPORT TOTALS:", true);
  // Switches the captions to the originals wording. With 10 originals and 2 replacements the total
  // line reads "TOTAL ORIG CLAIMS:" and 10, not 12; the replacements have their own line.
  const auto rv = [this] { return Counters.report.claims.HasReplacementOrVoid(); };
  // Names the member itself, not a copy, so the callbacks that capture it remain valid after this
  // function returns and show the totals at print time.
  const PrepareReportTotals& t = Counters.report;
  double y = kCountLine + 10;
  if (inst) {
    CountLine(summary, y, [rv] { return std::string(rv() ? "INPATIENT ORIG CLAIMS:" : "INPATIENT CLAIMS:"); },
              [&t] { return t.inpatientCount; }, [&t] { return t.inpatientCharges; }, false);
    y += kCountLine;
    CountLine(summary, y, [rv] { return std::string(rv() ? "OUTPATIENT ORIG CLAIMS:" : "OUTPATIENT CLAIMS:"); },
              [&t] { return t.outpatientCount; }, [&t] { return t.outpatientCharges; }, false);
    y += kCountLine;
  }
  CountLine(summary, y, [rv] { return std::string(rv() ? "TOTAL ORIG CLAIMS:" : "TOTAL CLAIMS:"); },
            [&t] { return t.claims.count[0]; }, [&t] { return t.claims.charges[0]; }, true);

  // The replacement and void lines take their 40 pixels only when the run has such claims.
  auto& kinds = summary.addChild(H(kHiddenLines));
  // Blanks the texts when there are no replacements or voids, so that nothing is drawn over the
  // next lines once the band has shrunk to height 0.
  const auto shown = [rv](std::function<std::string()> text) {
    return [rv, text = std::move(text)] { return rv() ? text() : std::string(); };
  };
  for (std::size_t k = 1; k < kClaimKinds; ++k) {
    const double ky = kCountLine * static_cast<double>(k - 1);
    Text(kinds, 4, ky, 189, shown([k] { return std::string(k == 1 ? "REPLACEMENT CLAIMS:" : "VOID CLAIMS:"); }),
         false, Qt::AlignRight);
    Text(kinds, 208, ky, 48, shown([&t, k] { return std::to_string(t.claims.count[k]); }));
    Text(kinds, 260, ky, 70, shown([] { return std::string("CHARGES:"); }));
    Text(kinds, 332, ky, 129, shown([&t, k] { return MoneyText(t.claims.charges[k]); }), false, Qt::AlignRight);
  }
  kinds.beforePrint = [&kinds, rv](const DataSource&) {
    // Set on each printing, in both directions, since a later pass may count differently. The band
    // itself stays, because the attachments line hangs below it as a child.
    kinds.setHeight(rv() ? H(kHiddenLines) : 0);
    return true;
  };
  // Professional rows are never classed as attachments, so their summary ends here.
  if (!inst) return;
  auto& attachments = kinds.addChild(H(kCountLine));
  Text(attachments, 4, 0, 189, [] { return std::string("TOTAL ATTACHMENTS:"); }, false, Qt::AlignRight);
  Text(attachments, 208, 0, 48, [&t] { return std::to_string(t.attachments); });
  Text(attachments, 260, 0, width - 260, [&t] { return AttachmentKindsText(t); });
}

// The report comes back with its bands built but its table closed; OpenPrepareReport does the
// rest.
std::unique_ptr<TrepPrepare> MakePrepareReport(const PrepareReportForm& form) {
  if (form.institutional) {
    if (form.errors) return std::make_unique<TrepPrepareUB92Errors>();
    return std::make_unique<TrepPrepareUB92>();
  }
  if (form.errors) return std::make_unique<TrepPrepare1500Errors>();
  return std::make_unique<TrepPrepare1500>();
}

// The order matters: database and alias before Open, and group keys, tag and filter only on the
// open table. Exceptions pass to the caller, and the unique_ptr then destroys the report, which
// closes the table.
std::unique_ptr<TrepPrepare> OpenPrepareReport(const PrepareReportForm& form, const std::string& database,
                                               const std::string& table, const PrepareReportRun& run) {
  auto report = MakePrepareReport(form);
  dbaccess::TCBTable& set = report->ProcessTableSet;
  set.DataBaseName = database;
  set.SetFileAlias(table);
  set.Open();
  report->ConfigureGroupBreaks();
  set.SetTag("CLIST");
  // Matches the test at the top of Count, so the rows that pass the filter are also those the form
  // counts.
  set.SetFilter(form.errors ? ".NOT.PREPARED" : "PREPARED");
  // A date of 0 keeps the current time that the constructor stored.
  if (run.PrepareDate != 0) report->PrepareDate = run.PrepareDate;
  report->ArchiveFileName = run.ArchiveFileName;
  report->OutputFormatCode = run.OutputFormatCode;
  // The page heading comes before the first row: it shows the start's values.
  report->ReportBeforePrint();
  return report;
}

// One set of hooks for the whole process, created at first use. An empty hook leaves the normal
// printer path in force.
PrepareReportHooks& prepareReportHooks() {
  static PrepareReportHooks hooks;
  return hooks;
}

// A blank result stands for the default printer, both when nothing is set and when the name is not
// in the list. The comparison is exact, so case and blanks count.
std::string PrepareReportPrinterName(bool institutional) {
  const core::Settings& s = core::core().settings;
  const std::string& wanted = institutional ? s.PrepareReportPrinter : s.PrepareReportPrinter1500;
  if (wanted.empty()) return "";
  std::vector<std::string> printers;
  if (prepareReportHooks().Printers) {
    printers = prepareReportHooks().Printers();
  } else {
    // Names are converted to ANSI so that they compare with the text held in the settings.
    for (const QString& name : QPrinterInfo::availablePrinterNames()) printers.push_back(platform::toAnsi(name));
  }
  return std::find(printers.begin(), printers.end(), wanted) != printers.end() ? wanted : std::string();
}

bool PrintLaidOutReport(platform::reports::Report& report, bool institutional) {
  // Laid out before the hook is consulted, so a Print hook also receives a finished report.
  report.prepare();
  const std::string printerName = PrepareReportPrinterName(institutional);
  if (prepareReportHooks().Print) return prepareReportHooks().Print(report, printerName);
  QPrinter printer;
  // A blank name leaves QPrinter on the default printer it was constructed with.
  if (!printerName.empty()) printer.setPrinterName(Q(printerName));
  printer.setDocName(report.title());
  return report.print(printer);
}

// Takes a function instead of a report so that nothing is opened until the printer check has
// passed. The opened report belongs to the caller and must outlive this call.
bool PreviewLaidOutReport(bool institutional, const std::function<platform::reports::Report&()>& open) {
  const PrepareReportHooks& hooks = prepareReportHooks();
  if (!(hooks.CheckPrinter ? hooks.CheckPrinter(true) : core::CheckDefaultPrinter(true))) return false;
  core::gui::RestorePreviewGeometry(0);
  // Saved on every way out, a report that fails too.
  struct Geometry {
    // Declared before the window, so it is destroyed after it: the geometry is saved once the
    // window is gone.
    ~Geometry() { core::gui::SavePreviewGeometry(0); }
  } geometry;
  platform::reports::Report* report = nullptr;
  try {
    report = &open();
  } catch (...) {
    // Covers any exception from opening the table or setting up the report; no window has been
    // created at this point.
    return false;
  }
  // The window goes before the report, on every way out.
  struct Window {
    // QPointer turns null if the window is deleted elsewhere first, and deleting null does
    // nothing, so it is not deleted twice.
    QPointer<core::gui::TFrmReportPreview> preview = new core::gui::TFrmReportPreview;
    ~Window() { delete preview.data(); }
  } window;
  // Captures the claim type by value; a print from the window goes through the same printer choice
  // as a direct one.
  window.preview->printReport = [institutional](platform::reports::Report& r) {
    return PrintLaidOutReport(r, institutional);
  };
  window.preview->printerReady = [] { return core::ReportPrinter::Ready(true); };
  window.preview->setReport(report);
  core::gui::RunPreviewUntilClosed(window.preview, hooks.Previewing);
  // True says that the preview was shown, not that anything was printed.
  return true;
}

namespace {

bool PrintReport(const PrepareReportForm& form, const std::string& table, const PrepareReportRun& run) {
  try {
    // Opening, layout and printing share one try block, so a failure in any of them gives false,
    // and the report closes its table on the way out.
    const auto report = OpenPrepareReport(form, kPrivateDatabaseName, table, run);
    return PrintLaidOutReport(report->Report, form.institutional);
  } catch (...) {
    return false;
  }
}

bool PreviewReport(const PrepareReportForm& form, const std::string& table, const PrepareReportRun& run) {
  // Declared outside the callback because it owns the report for as long as the preview shows it;
  // the callback returns only a reference.
  std::unique_ptr<TrepPrepare> report;
  return PreviewLaidOutReport(form.institutional, [&]() -> platform::reports::Report& {
    report = OpenPrepareReport(form, kPrivateDatabaseName, table, run);
    return report->Report;
  });
}

}  // namespace

}  // namespace prepare::reports::qt

namespace prepare::reports {

// The second value of the form is its errors flag; it alone separates the detail functions from
// the error ones, deciding layout, title and filter.
bool PreviewPrepareDetailReport(bool institutional, const std::string& table, const PrepareReportRun& run) {
  return qt::PreviewReport({institutional, false}, table, run);
}
bool PreviewPrepareErrorReport(bool institutional, const std::string& table, const PrepareReportRun& run) {
  return qt::PreviewReport({institutional, true}, table, run);
}
bool PrintPrepareDetailReport(bool institutional, const std::string& table, const PrepareReportRun& run) {
  return qt::PrintReport({institutional, false}, table, run);
}
bool PrintPrepareErrorReport(bool institutional, const std::string& table, const PrepareReportRun& run) {
  return qt::PrintReport({institutional, true}, table, run);
}

}  // namespace prepare::reports
