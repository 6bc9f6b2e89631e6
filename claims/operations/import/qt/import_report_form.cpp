/*
 * Builds the bands of the import report once, in a constructor, and lets their callbacks fill them
 * while the report engine walks the table's rows. The callbacks share counters and flags on the
 * report object: a group header clears its counters, a counted detail row raises them, and a
 * footer reads them as it prints. Each pass starts at the row source's first(), which resets the
 * report totals so that a second rendering does not add to the first. The table has to be opened
 * before the report is made, because the setup that comes from opening it fixes the layout.
 */
#include "claims/operations/import/qt/import_report_form.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

#include "claims/operations/import/import_kind.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/gui/report_preview.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "platform/delphi/format_date_time.h"
#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::operations::import::qt {
namespace {

using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;

QFont Sized(int points, bool bold = false) {
  QFont f(QStringLiteral("Helvetica"));
  f.setPointSize(points);
  f.setBold(bold);
  return f;
}

// Text from the tables and settings is taken as ANSI bytes. QString::fromStdString would read the
// same bytes as UTF-8 and spoil accented names.
QString Q(const std::string& text) { return platform::fromAnsi(text); }

// Returns an owned copy because fieldText yields a temporary string; a view into it would dangle
// once the statement ends.
std::string trimmed(const DataSource& row, std::string_view field) {
  return std::string(common::TrimRightView(row.fieldText(field)));
}

// Columns: LOB, provider, TOB, patient control, patient name, service dates, charges.
constexpr double kX[] = {0, 34, 116, 146, 256, 392, 470};
// Start plus width leaves a gap of 2 before the next column, for example 34 + 80 = 114 against
// 116. The last column ends at 470 + 70 = 540. Header and detail both index these arrays, so a
// change here moves titles and values together.
constexpr double kW[] = {32, 80, 28, 108, 134, 76, 70};

}  // namespace

// The reset runs before the table moves, so no row can be counted ahead of it. An empty table, or
// a filter that lets nothing through, gives false.
bool ProcessRowsSource::first() {
  if (OnFirst) OnFirst();
  table_.GoTop();
  return !table_.Eof() && table_.ValidRecord();
}

bool ProcessRowsSource::next() {
  table_.Skip(1);
  return !table_.Eof() && table_.ValidRecord();
}

// Gives one text form per field type, so that group keys and printed fields can be compared and
// joined as strings. A field the table lacks reads as empty, as does a zero date; 46029 becomes
// 20260107. Character fields are returned untrimmed, and callers that need the bare value go
// through trimmed().
std::string ProcessRowsSource::fieldText(std::string_view field) const {
  const std::string name(field);
  if (table_.FieldNo(name) <= 0) return "";
  switch (table_.FieldType(name)) {
    case 'D': {
      const auto date = table_.FieldAsDate(name);
      return date == 0 ? "" : platform::delphi::FormatDateTime("yyyymmdd", date);
    }
    case 'L': return table_.FieldAsBoolean(name) ? "T" : "F";
    default: return table_.FieldAsString(name);
  }
}

// The kind and the table are held by reference and must outlive the report, while setup and run
// are copied. The bands capture this object, so the layout is built only here and is never rebuilt
// between passes.
TrepImport::TrepImport(const ClaimImportKind& kind, dbaccess::TCBTable& table, const ImportReportSetup& setup,
                       const ImportReportRun& run)
    : Setup(setup), Run(run), kind_(kind), source_(table) {
  Report.setTitle(QString::fromLatin1(kind.Institutional ? "Institutional Claim Import Report"
                                                        : "Professional Claim Import Report"));
  Report.setDataSource(&source_);
  // Puts the state in order before any pass has begun; the hook below repeats it at the start of
  // each one.
  ReportBeforePrint();
  source_.OnFirst = [this] { ReportBeforePrint(); };
  const double width = Report.pageSize().width() - Report.page().leftMargin - Report.page().rightMargin;
  buildHeader(width);
  // Without groups no header or footer callbacks exist, and the group counters that the detail
  // raises are simply never shown.
  if (Setup.sorted) buildGroups(width);
  buildDetail();
  buildSummary(width);
  auto& footer = Report.band(BandType::pageFooter, 18);
  footer.addSystemData(QRectF(0, 4, 120, 12), SystemData::pageNumber, QStringLiteral("Page ")).withFont(Sized(8));
  footer.addSystemData(QRectF(width - 220, 4, 220, 12), SystemData::dateTime, QStringLiteral("Printed: "))
      .withFont(Sized(8))
      .align(Qt::AlignRight | Qt::AlignTop);
}

TrepImport::~TrepImport() = default;

// Arms the page break for the first group and marks no group as open, so the first page's column
// header does not repeat a group left over from an earlier pass. The group counters are not
// touched here, because their own headers clear them.
void TrepImport::ReportBeforePrint() {
  Totals = {};
  breakArmed_ = true;
  groupOpen_ = false;
}

// Decides which rows enter the totals: imported ones in detail mode, the others in reject mode.
// With rejects true, a row whose IMPORTED is true gives true != true, so it does not count.
bool TrepImport::counts() const {
  return source_.Table().FieldAsBoolean("IMPORTED") != Setup.rejects;
}

void TrepImport::buildHeader(double width) {
  auto& header = Report.band(BandType::pageHeader, 44);
  const std::string title = ImportReportTitle(core::core(), Setup.rejects);
  header.addLabel(QRectF(0, 0, width, 20), Q(title)).withFont(Sized(14, true)).align(Qt::AlignHCenter | Qt::AlignTop);
  header.addLabel(QRectF(0, 24, 240, 14),
                  QStringLiteral("Import Date: ") +
                      Q(platform::delphi::FormatDateTime("mm/dd/yyyy", Run.runDate)))
      .withFont(Sized(9));
  header.addLabel(QRectF(240, 24, width - 240, 14), QStringLiteral("Source: ") + Q(Run.source)).withFont(Sized(9));

  auto& columns = Report.band(BandType::columnHeader, 20);
  columns.addLine(QPointF(0, 1), QPointF(width, 1));
  const char* titles[] = {"LOB", "PROVIDER", "TOB", "PATIENT CTRL", "PATIENT NAME", "SERVICE DATES", "CHARGES"};
  for (int i = 0; i < 7; ++i) {
    // The professional form has no TOB column. Its place from 116 to 144 stays blank, so the later
    // columns keep the same positions in both kinds.
    if (i == 2 && !kind_.Institutional) continue;
    // In a sorted report the LOB stands in the group header, so the column keeps its place but
    // loses its title; the detail leaves its value blank to match.
    const QString text = i == 0 && Setup.sorted ? QString() : QString::fromLatin1(titles[i]);
    columns.addLabel(QRectF(kX[i], 4, kW[i], 12), text)
        .withFont(Sized(8, true))
        .align((i == 6 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  }
  columns.addLine(QPointF(0, 18), QPointF(width, 18));
  if (!Setup.sorted) return;
  // The LOB/payer header again at the top of a page that continues its group.
  auto& repeated = columns.addChild(16);
  repeated.addRectangle(QRectF(0, 1, width, 14), 0).brush = QBrush(QColor(192, 192, 192));
  repeated.addExpression(QRectF(4, 2, width - 8, 12), [this](const DataSource&) {
            return QStringLiteral("LOB: ") + Q(payerKey_.substr(0, 3)) + QStringLiteral("    PAYER: ") + Q(payerShown_);
          })
      .withFont(Sized(9, true));
  // Prints only in the middle of a group. When the group header itself opens a page,
  // headerPending_ is still true and this copy stays away, which avoids two equal headers in a
  // row. After the footer groupOpen_ is false, so the summary page carries none either.
  repeated.beforePrint = [this](const DataSource&) { return groupOpen_ && !headerPending_; };
}

// Turns 11111 into "11111 - MEDICARE PART A OF THE STATE" when the lookup finds the payer. A payer
// not found, or a lookup that throws, leaves the ID alone, so a failed lookup cannot stop the
// report.
std::string TrepImport::payerText(const std::string& payerID, const std::string& lob) {
  reference::parties::TPayerSelection payer;
  try {
    if (reference::parties::RetrievePayer(payerID, lob, kind_.Institutional, !kind_.Institutional, payer) &&
        payer.Found)
      return payerID + " - " + std::string(common::TrimRightView(payer.Description));
  } catch (...) {
    // The bare ID serves when the payers cannot be read.
  }
  return payerID;
}

void TrepImport::buildGroups(double width) {
  // A group ends when this key changes from one row to the next, so the table must already be
  // ordered by LOB and payer. Rows out of order would open the same group several times.
  auto& lobPayer = Report.addGroup([](const DataSource& row) { return row.fieldText("C_LOB") + row.fieldText("C_PAYER_I"); },
                                   16, 18);
  lobPayer_ = &lobPayer;
  lobPayer.header.addRectangle(QRectF(0, 1, width, 14), 0).brush = QBrush(QColor(192, 192, 192));
  lobPayer.header.addExpression(QRectF(4, 2, width - 8, 12), [this](const DataSource&) {
                    return QStringLiteral("LOB: ") + Q(payerKey_.substr(0, 3)) + QStringLiteral("    PAYER: ") +
                           Q(payerShown_);
                  })
      .withFont(Sized(9, true));
  // Runs before the header prints and prepares all that the group needs: the shown texts, zeroed
  // counters and the page break. The payer is looked up once here and kept in payerShown_, so
  // repeated headers on later pages need no further lookup.
  lobPayer.header.beforePrint = [this](const DataSource& row) {
    const std::string lob = row.fieldText("C_LOB"), payer = trimmed(row, "C_PAYER_I");
    payerKey_ = lob + payer;
    payerShown_ = payerText(payer, std::string(common::TrimRightView(lob)));
    lobPayerCount_ = 0;
    lobPayerCharges_ = 0;
    // Armed at the start and by each footer; the header prints now, so it is
    // disarmed and the repeat on a continuation page breaks nothing.
    lobPayer_->header.forceNewPage = Setup.forcePageBreaks && breakArmed_;
    // Must follow the line above, which still reads the flag. Cleared first, no group would ever
    // start a new page.
    breakArmed_ = false;
    groupOpen_ = headerPending_ = true;
    return true;
  };
  // Right after the header has printed: a page that starts now continues it.
  lobPayer.header.addChild(0).beforePrint = [this](const DataSource&) {
    // This child has no height and never prints; it is there for the moment its callback runs.
    // Returning true would not help, as the only purpose is to clear the flag after the header is
    // out.
    headerPending_ = false;
    return false;
  };
  // Count and charges come in by reference because the expressions read them at print time. Passed
  // by value they would print the zeros they hold while the layout is built, so the arguments must
  // be members that live as long as the report.
  const auto totals = [width](platform::reports::Band& band, const char* title, const int& count,
                              const double& charges) {
    band.addLabel(QRectF(0, 3, 120, 12), QString::fromLatin1(title)).withFont(Sized(9, true));
    band.addLabel(QRectF(300, 3, 50, 12), QStringLiteral("COUNT:")).withFont(Sized(9, true));
    band.addExpression(QRectF(350, 3, 40, 12), [&count](const DataSource&) { return QString::number(count); })
        .withFont(Sized(9, true))
        .align(Qt::AlignRight | Qt::AlignTop);
    band.addLabel(QRectF(400, 3, 60, 12), QStringLiteral("CHARGES:")).withFont(Sized(9, true));
    band.addExpression(QRectF(460, 3, width - 460, 12), [&charges](const DataSource&) { return Q(ChargesText(charges)); })
        .withFont(Sized(9, true))
        .align(Qt::AlignRight | Qt::AlignTop);
  };
  totals(lobPayer.footer, "LOB/PAYER TOTAL:", lobPayerCount_, lobPayerCharges_);
  // Arms the break for the next group and closes this one. This footer prints even with a count of
  // zero, unlike the provider footer.
  lobPayer.footer.beforePrint = [this](const DataSource&) {
    breakArmed_ = true;
    groupOpen_ = false;
    return true;
  };

  // LOB and payer are part of the key so that a provider is totalled anew under each payer: PROV1
  // under 11111 and PROV1 under 22222 give two totals.
  auto& provider = Report.addGroup(
      [](const DataSource& row) { return row.fieldText("C_LOB") + row.fieldText("C_PAYER_I") + row.fieldText("C_BILLPROV"); },
      0, 16);
  // Returns false since providers have no printed header, but the callback is still needed to
  // clear their counters before the first row.
  provider.header.beforePrint = [this](const DataSource&) {
    providerCount_ = 0;
    providerCharges_ = 0;
    return false;
  };
  provider.footer.addRectangle(QRectF(0, 1, width, 14), 0).brush = QBrush(QColor(224, 224, 224));
  totals(provider.footer, "PROVIDER TOTAL:", providerCount_, providerCharges_);
  provider.footer.addField(QRectF(120, 3, 170, 12), "C_BILLPROV").withFont(Sized(9, true));
  // A provider with no counted row gets no total line.
  provider.footer.beforePrint = [this](const DataSource&) { return providerCount_ > 0; };
}

void TrepImport::buildDetail() {
  auto& detail = Report.band(BandType::detail, 13);
  const auto column = [&detail](int i, std::function<QString(const DataSource&)> text, bool right = false) {
    detail.addExpression(QRectF(kX[i], 0, kW[i], 12), std::move(text))
        .withFont(Sized(8))
        .align((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  };
  const bool sorted = Setup.sorted;
  // The lambda keeps its own copy of the flag, because the local variable is gone by the time rows
  // print.
  column(0, [sorted](const DataSource& row) { return sorted ? QString() : Q(row.fieldText("C_LOB")); });
  column(1, [](const DataSource& row) { return Q(row.fieldText("C_BILLPROV")); });
  if (kind_.Institutional) column(2, [](const DataSource& row) { return Q(row.fieldText("C_TOB")); });
  column(3, [](const DataSource& row) { return Q(row.fieldText("C_PCN")); });
  column(4, [](const DataSource& row) { return Q(trimmed(row, "C_PATLNAME") + "," + trimmed(row, "C_PATFNAME")); });
  // Reads the dates from the table instead of through fieldText, because ServiceDatesText takes
  // numbers and not the yyyymmdd text.
  column(5, [this](const DataSource&) {
    dbaccess::TCBTable& t = source_.Table();
    return Q(ServiceDatesText(t.FieldAsDate("C_SERVFROM"), t.FieldAsDate("C_SERVTHRU")));
  });
  column(6, [this](const DataSource&) { return Q(ChargesText(source_.Table().FieldAsFloat("C_TOTCHGS"))); }, true);
  // Adds the row to the report, payer and provider totals just before it prints. A row that does
  // not count is still printed. The callback has to run once per row, since a second run would add
  // the amount twice.
  detail.beforePrint = [this](const DataSource& row) {
    if (!counts()) return true;
    const double amount = source_.Table().FieldAsFloat("C_TOTCHGS");
    // After the check above the row's IMPORTED value equals !Setup.rejects, so the second argument
    // also tells whether this row was imported.
    Totals.Add(Setup.rejects, !Setup.rejects, row.fieldText("C_LOB"), amount, kind_.Institutional);
    ++providerCount_;
    ++lobPayerCount_;
    providerCharges_ += amount;
    lobPayerCharges_ += amount;
    return true;
  };
  // The reject reason on the line below.
  auto& reason = detail.addChild(12);
  reason.addField(QRectF(kX[1], 0, 440, 11), "ERRTEXT").withFont(Sized(8)).stretch();
  // A row without a reason takes no second line, so imported claims stay on one line.
  reason.beforePrint = [](const DataSource& row) { return !trimmed(row, "ERRTEXT").empty(); };
}

void TrepImport::buildSummary(double width) {
  // The height of 128 holds seven lines: the first starts at 26, the seventh at 26 + 6 * 14 = 110
  // and ends at 123. More lines than that, the total included, need a taller band.
  auto& summary = Report.band(BandType::summary, 30 + 14 * 7);
  summary.addLine(QPointF(0, 2), QPointF(width, 2));
  summary.addLabel(QRectF(0, 8, 160, 14), QStringLiteral("REPORT TOTALS:")).withFont(Sized(10, true));
  summary.addLabel(QRectF(220, 8, 80, 14), QStringLiteral("CLAIMS")).withFont(Sized(9, true)).align(Qt::AlignRight | Qt::AlignTop);
  summary.addLabel(QRectF(320, 8, 120, 14), QStringLiteral("BILLED CHARGES"))
      .withFont(Sized(9, true))
      .align(Qt::AlignRight | Qt::AlignTop);
  double y = 26;
  // Takes functions instead of numbers because the totals are still zero when the layout is built.
  // They are copied into the expressions, since the parameters vanish when this lambda returns,
  // and y moves down for the next line.
  const auto line = [&](const QString& label, std::function<int()> count, std::function<double()> charges) {
    summary.addLabel(QRectF(20, y, 200, 13), label).withFont(Sized(9));
    summary.addExpression(QRectF(220, y, 80, 13), [count](const DataSource&) { return QString::number(count()); })
        .withFont(Sized(9))
        .align(Qt::AlignRight | Qt::AlignTop);
    summary.addExpression(QRectF(320, y, 120, 13), [charges](const DataSource&) { return Q(ChargesText(charges())); })
        .withFont(Sized(9))
        .align(Qt::AlignRight | Qt::AlignTop);
    y += 14;
  };
  for (const ImportClass c : kImportClasses) {
    // The class value doubles as the index into the count and charges arrays, and the lambdas keep
    // a copy of it.
    const auto i = static_cast<std::size_t>(c);
    line(QString::fromLatin1(ClassLabel(c, kind_.Institutional)), [this, i] { return Totals.count[i]; },
         [this, i] { return Totals.charges[i]; });
  }
  line(QStringLiteral("TOTAL CLAIMS"), [this] { return Totals.totalCount; }, [this] { return Totals.totalCharges; });
  summary.beforePrint = [this, &summary](const DataSource&) {
    // With page breaks on, the summary starts its own page and does not share the last group's.
    summary.forceNewPage = Setup.forcePageBreaks;
    return true;
  };
}

TrepImportUB92::TrepImportUB92(dbaccess::TCBTable& table, const ImportReportSetup& setup, const ImportReportRun& run)
    : TrepImport(InstitutionalImportKind(), table, setup, run) {}
TrepImport1500::TrepImport1500(dbaccess::TCBTable& table, const ImportReportSetup& setup, const ImportReportRun& run)
    : TrepImport(ProfessionalImportKind(), table, setup, run) {}

// Leaves the table ready for reading and hands back the setup that matches it; pass that same
// setup to MakeImportReport, or the grouping may not fit the row order.
void OpenImportProcessTable(dbaccess::TCBTable& table, const ClaimImportKind& kind, bool rejects,
                            ImportReportSetup& setup) {
  table.DataBaseName = core::kMainDataBaseName;
  table.SetFileAlias(kind.ProcessTable);
  table.Open();
  // The table must be open by now, because the setup depends on whether it has the CLIST tag. An
  // empty tag in the result leaves the table's order alone.
  setup = ImportReportSetupOf(core::core(), kind, rejects, table.TagExists("CLIST"));
  if (!setup.tag.empty()) table.SetTag(setup.tag);
  table.SetFilter(setup.filter);
}

std::unique_ptr<TrepImport> MakeImportReport(const ClaimImportKind& kind, dbaccess::TCBTable& table,
                                             const ImportReportSetup& setup, const ImportReportRun& run) {
  if (kind.Institutional) return std::make_unique<TrepImportUB92>(table, setup, run);
  return std::make_unique<TrepImport1500>(table, setup, run);
}

// One instance serves the whole process, so a hook stays set until somebody assigns an empty
// value.
ImportReportHooks& importReportHooks() {
  static ImportReportHooks hooks;
  return hooks;
}

namespace {

// Prepares the report first, so a Print hook receives finished pages. With a hook set no printer
// is created and the hook's result is returned.
bool printOn(platform::reports::Report& r, const ClaimImportKind& kind) {
  r.prepare();
  if (importReportHooks().Print) return importReportHooks().Print(r);
  const std::unique_ptr<QPrinter> printer = core::ReportPrinter::Make();
  const core::Settings& s = core::core().settings;
  const QString name = Q(kind.Institutional ? s.ImportReportPrinter : s.ImportReportPrinter1500);
  // The configured printer is used only if none has been chosen in the program and the system
  // still lists that name. Otherwise the printer stays as Make() returned it, so a removed printer
  // does not block printing.
  if (!core::ReportPrinter::Chosen() && !name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name))
    printer->setPrinterName(name);
  return r.print(*printer);
}

// The report is declared after the table it reads and is therefore destroyed before it.
bool printReport(const ClaimImportKind& kind, bool rejects, const ImportReportRun& run) {
  dbaccess::TCBTable table;
  ImportReportSetup setup;
  OpenImportProcessTable(table, kind, rejects, setup);
  const auto report = MakeImportReport(kind, table, setup, run);
  return printOn(report->Report, kind);
}

void previewReport(const ClaimImportKind& kind, bool rejects, const ImportReportRun& run) {
  core::gui::RestorePreviewGeometry(0);
  // Saved on every way out, a report that fails too.
  struct Geometry {
    // Being declared first, this runs after the preview window has been deleted, so the geometry
    // saved includes what closing the window recorded.
    ~Geometry() { core::gui::SavePreviewGeometry(0); }
  } geometry;
  dbaccess::TCBTable table;
  ImportReportSetup setup;
  OpenImportProcessTable(table, kind, rejects, setup);
  const auto report = MakeImportReport(kind, table, setup, run);
  // The window goes before the report, on every way out.
  struct Window {
    // The QPointer turns null if the window is deleted elsewhere, and deleting null does nothing,
    // so the window is never deleted twice.
    QPointer<core::gui::TFrmReportPreview> preview = new core::gui::TFrmReportPreview;
    ~Window() { delete preview.data(); }
  } window;
  core::gui::TFrmReportPreview& preview = *window.preview;
  preview.printReport = [&kind](platform::reports::Report& r) { return printOn(r, kind); };
  // Ready(true) is asked only when no printer has been chosen yet.
  preview.printerReady = [] { return core::ReportPrinter::Chosen() || core::ReportPrinter::Ready(true); };
  preview.setReport(&report->Report);
  // Blocks until the window closes. The table, the report and the captured kind are locals or
  // arguments here and must stay alive for that long.
  core::gui::RunPreviewUntilClosed(window.preview, importReportHooks().Previewing);
}

}  // namespace

void InstallImportReportForms() { InstallImportReports({printReport, previewReport}); }

}  // namespace claims::operations::import::qt
