// The import reports rendered to PDF and read back with pdftotext: both
// modes over a run with rejects only, the summary's classes of both kinds,
// the payer in the group header, the service dates, the page breaks of a
// sorted report, and claim order for a table without its sort tag.
#include "claims/operations/import/qt/import_report_form.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QWidget>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "claims/operations/import/import_kind.h"
#include "claims/operations/import/qt/claim_import_menu_items.h"
#include "claims/operations/import/tests/import_lock_elsewhere.h"
#include "core/access_lock.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/report_preview.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/delphi/date_time.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::import::qt {
namespace {

// Keeps the columns in place with -layout, so values printed on one report line can be looked for
// on one text line. A program that is missing or takes over 30 seconds gives an empty text, which
// lets a test tell a missing tool from a wrong report.
std::string PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000)) return "";
  return p.readAllStandardOutput().toStdString();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One process table record in short form. The defaults describe an imported claim without error
// text and with an end date; a test names the last two only to change them.
struct Row {
  long claim;
  const char* lob;
  const char* payer;
  const char* provider;
  const char* last;
  double charges;
  bool imported;
  const char* error = "";
  double thru = 46029;  // 01/07/2026; 0 for none
};

// Creates fresh process and payer tables for each test and starts with sorting and page breaks
// off, so a test turns on just what it needs.
class ImportReport : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Institutional Import Process", "Professional Import Process", "Payers"});
    WriteLobFile("bclob.ctl", {"MCA", "BC", "HMO", "COM", "MCD", "TRI"});
    WriteLobFile("bslob.ctl", {"MCB", "BS", "HMO", "COM"});
    // The LOB lists are cached, so the files written above would go unnoticed if an earlier test
    // had already loaded them.
    common::ResetLobInfoCaches();
    core::Settings& s = core::core().settings;
    s.ProductName = "KESTR32";
    s.ImportReportUB92SortByLobPayer = s.ImportReport1500SortByLobPayer = false;
    s.ImportReportUB92ForceLobPayerPageBreak = false;
  }

  // Appends the rows in the given order through a table of its own, which is closed again before a
  // report opens the same file.
  void add(const std::vector<Row>& rows, const char* table = "BCIMPPR") {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(table);
    t.Open();
    for (const Row& r : rows) {
      t.AppendStart();
      // A rejected row is stored with claim number 0, while its patient control number below still
      // carries the number from the test.
      t.ReplaceInteger("C_CLAIM", r.imported ? r.claim : 0);
      t.ReplaceString("C_LOB", r.lob);
      t.ReplaceString("C_PAYER_I", r.payer);
      t.ReplaceString("C_BILLPROV", r.provider);
      t.ReplaceString("C_PCN", "PCN" + std::to_string(r.claim));
      t.ReplaceString("C_PATLNAME", r.last);
      t.ReplaceString("C_PATFNAME", "ANN");
      t.ReplaceDate("C_SERVFROM", 46027);  // 01/05/2026
      // A thru date of 0 leaves the field unset, which is how a claim with a single service date
      // is made.
      if (r.thru != 0) t.ReplaceDate("C_SERVTHRU", r.thru);
      t.ReplaceFloat("C_TOTCHGS", r.charges);
      t.ReplaceBoolean("IMPORTED", r.imported);
      t.ReplaceString("ERRTEXT", r.error);
      // A failed assertion in a helper leaves only this helper; the calling test goes on.
      ASSERT_TRUE(t.AppendEnd());
    }
  }

  // The report of the kind's table as PDF text; pages counted.
  std::string render(bool rejects, bool institutional = true, int* pages = nullptr, std::string* lastPage = nullptr) {
    const ClaimImportKind& kind = ImportKindOf(institutional);
    dbaccess::TCBTable table;
    ImportReportSetup setup;
    OpenImportProcessTable(table, kind, rejects, setup);
    // The day number 46029.5 is noon on 01/07/2026; the header shows only its date.
    const auto report = MakeImportReport(kind, table, setup, ImportReportRun{46029.5, "Intermediate"});
    const QString pdf = QString::fromStdString(root + "/report.pdf");
    EXPECT_TRUE(report->Report.renderPdf(pdf));
    // Copied because the report is destroyed on return. It holds the totals of the latest
    // rendering only.
    totals = report->Totals;
    if (pages) *pages = report->Report.pageCount();
    // Pages count from 0, so the last one is pageCount() - 1.
    if (lastPage) *lastPage = report->Report.pageTexts(report->Report.pageCount() - 1).join('|').toStdString();
    return PdfText(pdf);
  }

  static bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

  ImportReportTotals totals;
};

// Renders the same two rejects in both modes. Detail mode must show neither patient and total
// zero, and reject mode must count both.
TEST_F(ImportReport, ARunWithRejectsOnly) {
  add({{1, "MCA", "00301", "PROV1", "BAKER", 100, false, "MISSING PAYER ID"},
       {2, "COM", "00301", "PROV1", "CARTER", 50, false, "INVALID TYPE OF BILL"}});
  const std::string detail = render(false);
  ASSERT_FALSE(detail.empty()) << "pdftotext gave nothing";
  EXPECT_TRUE(has(detail, "KESTR32 CLAIM IMPORT DETAIL REPORT"));
  EXPECT_FALSE(has(detail, "BAKER"));
  EXPECT_EQ(totals.totalCount, 0);
  EXPECT_EQ(totals.totalCharges, 0);
  EXPECT_TRUE(has(detail, "Import Date: 01/07/2026"));
  EXPECT_TRUE(has(detail, "Source: Intermediate"));

  const std::vector<std::string> lines = Lines(render(true));
  EXPECT_EQ(totals.totalCount, 2);
  int reasons = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    // The reason belongs on the line directly below its claim, so it is looked for at i + 1. The
    // loop stops one line early to keep that index valid, and each match adds 1 towards the
    // expected 2.
    if (has(lines[i], "BAKER,ANN")) reasons += has(lines[i + 1], "MISSING PAYER ID");
    if (has(lines[i], "CARTER,ANN")) reasons += has(lines[i + 1], "INVALID TYPE OF BILL");
  }
  EXPECT_EQ(reasons, 2);
  EXPECT_TRUE(has(lines[0] + lines[1], "KESTR32 CLAIM IMPORT REJECT DETAIL REPORT"));
}

TEST_F(ImportReport, TheClassesOfTheSummary) {
  struct Case {
    const char* lob;
    bool institutional;
    ImportClass want;
  };
  // The same LOB may fall into different classes by kind: MCB is medicare for professional claims
  // but other for institutional ones. "BC " with its blank shows that padding does not matter, and
  // an empty LOB counts as other.
  for (const Case& k : {Case{"BC ", true, ImportClass::blue}, Case{"HMO", true, ImportClass::blue},
                        Case{"HMO", false, ImportClass::blue}, Case{"BS", false, ImportClass::blue},
                        Case{"BS", true, ImportClass::other}, Case{"MCB", false, ImportClass::medicare},
                        Case{"MCB", true, ImportClass::other}, Case{"MCA", true, ImportClass::medicare},
                        Case{"CHA", false, ImportClass::tricare}, Case{"TRI", true, ImportClass::tricare},
                        Case{"", true, ImportClass::other}})
    EXPECT_EQ(ClassOfLob(k.lob, k.institutional), k.want) << k.lob << k.institutional;

  // The two blue claims come to 10 + 20 = 30, and with the medicare claim the total is 1,264.50.
  add({{1, "BC ", "00301", "P1", "ADAMS", 10, true}, {2, "HMO", "00301", "P1", "BROWN", 20, true},
       {3, "MCA", "00301", "P1", "CROSS", 1234.5, true}});
  const std::string text = render(false);
  EXPECT_EQ(totals.count[static_cast<int>(ImportClass::blue)], 2);
  EXPECT_DOUBLE_EQ(totals.charges[static_cast<int>(ImportClass::blue)], 30);
  for (const char* want : {"REPORT TOTALS:", "CLAIMS", "BILLED CHARGES", "BLUE CROSS CLAIMS", "MEDICARE CLAIMS",
                           "TOTAL CLAIMS", "$1,264.50", "TOB"})
    EXPECT_TRUE(has(text, want)) << want;

  add({{4, "MCB", "00301", "P1", "DAVIS", 5, true}, {5, "BS", "00301", "P1", "EVANS", 6, true},
       {6, "HMO", "00301", "P1", "FORD", 7, true}},
      "BSIMPPR");
  // BS and HMO make the two blue claims here and MCB the medicare one. The professional table is
  // separate, so the three rows added above do not count.
  const std::string professional = render(false, false);
  EXPECT_EQ(totals.count[static_cast<int>(ImportClass::blue)], 2);
  EXPECT_EQ(totals.count[static_cast<int>(ImportClass::medicare)], 1);
  EXPECT_TRUE(has(professional, "BLUE SHIELD CLAIMS"));
  EXPECT_TRUE(has(professional, "KESTR32 CLAIM IMPORT DETAIL REPORT"));
  // The column and its title exist only in the institutional layout.
  EXPECT_FALSE(has(professional, "TOB"));
}

TEST_F(ImportReport, GroupsPayersAndServiceDates) {
  core::core().settings.ImportReportUB92SortByLobPayer = true;
  AddRow("PAYER", {{"PAYID", "11111"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "MEDICARE PART A OF THE STATE"}});
  // Two payers share this ID and LOB, so neither description may be taken; the report has to show
  // the bare 22222.
  AddRow("PAYER", {{"PAYID", "22222"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "FIRST OF TWO"}});
  AddRow("PAYER", {{"PAYID", "22222"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "SECOND OF TWO"}});
  // ADAMS has no thru date, so the line must carry 01/05/26 alone, while BROWN shows both dates.
  add({{1, "MCA", "11111", "PROV1", "ADAMS", 10, true, "", 0},
       {2, "MCA", "11111", "PROV2", "BROWN", 20, true},
       {3, "MCA", "22222", "PROV1", "CROSS", 30, true}});
  const std::string text = render(false);
  EXPECT_TRUE(has(text, "PAYER: 11111 - MEDICARE PART A OF THE STATE"));
  EXPECT_TRUE(has(text, "PAYER: 22222"));
  EXPECT_FALSE(has(text, "OF TWO"));
  for (const std::string& line : Lines(text)) {
    if (has(line, "ADAMS,ANN")) {
      EXPECT_TRUE(has(line, "01/05/26"));
      EXPECT_FALSE(has(line, "01/07/26")) << line;
    }
    if (has(line, "BROWN,ANN")) {
      EXPECT_TRUE(has(line, "01/05/26 01/07/26")) << line;
    }
  }
  for (const char* want : {"PROVIDER TOTAL:", "LOB/PAYER TOTAL:", "COUNT:", "CHARGES:", "$30.00"})
    EXPECT_TRUE(has(text, want)) << want;
}

TEST_F(ImportReport, PageBreaksPutTheSummaryAloneOnTheLastPage) {
  core::Settings& s = core::core().settings;
  s.ImportReportUB92SortByLobPayer = s.ImportReportUB92ForceLobPayerPageBreak = true;
  std::vector<Row> rows;
  // Enough rows that the first group runs onto a second page.
  for (long i = 1; i <= 60; ++i) rows.push_back({i, "COM", "00301", "PROV1", "MANY", 1, true});
  // A different payer from the first group, so that the later search for 00301 counts that group's
  // headers only.
  rows.push_back({61, "MCA", "00401", "PROV1", "SINGLE", 2, true});
  // The sixty detail bands of 13 already take 780 in height, before headers and totals.
  add(rows);
  int pages = 0;
  std::string last;
  const std::string text = render(false, true, &pages, &last);
  // Two pages for the first group (its header repeated once), one for the
  // second, one for the summary.
  EXPECT_EQ(pages, 4);
  EXPECT_TRUE(has(last, "REPORT TOTALS:"));
  // No group is open when the summary page starts, so the shaded LOB line must be absent along
  // with the claims.
  EXPECT_FALSE(has(last, "MANY") || has(last, "SINGLE") || has(last, "LOB:")) << last;
  std::size_t headers = 0;
  // Moving on by one position after each hit finds every occurrence and ends at npos. The two
  // expected are the group header and its repeat on the second page.
  for (std::size_t at = text.find("PAYER: 00301"); at != std::string::npos; at = text.find("PAYER: 00301", at + 1))
    ++headers;
  EXPECT_EQ(headers, 2u);
}

// Sorting is switched on in the settings, but the table lacks the tag for it, so the report must
// fall back to a plain list without group totals.
TEST_F(ImportReport, WithoutItsSortTagTheTablePrintsInClaimOrder) {
  core::core().settings.ImportReportUB92SortByLobPayer = true;
  std::filesystem::remove(data + "BCIMPPR.DBF");
  // The index file goes with the table, so nothing of the old tags remains for the new file.
  std::filesystem::remove(data + "BCIMPPR.MDX");
  {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCIMPPR");
    t.ClearDefinitions();
    for (const auto& [name, type, len, dec] : std::vector<std::tuple<const char*, char, int, int>>{
             {"DT_ENTERED", 'D', 8, 0}, {"C_LOB", 'C', 3, 0}, {"C_PAYER_I", 'C', 9, 0}, {"C_BILLPROV", 'C', 15, 0},
             {"C_TOB", 'C', 3, 0}, {"C_PCN", 'C', 20, 0}, {"C_CLAIM", 'N', 10, 0}, {"C_PATLNAME", 'C', 20, 0},
             {"C_PATFNAME", 'C', 9, 0}, {"C_SERVFROM", 'D', 8, 0}, {"C_SERVTHRU", 'D', 8, 0},
             {"C_TOTCHGS", 'N', 11, 2}, {"IMPORTED", 'L', 1, 0}, {"ERRTEXT", 'C', 128, 0}})
      t.AddFieldDef(name, type, len, dec);
    t.ClearTagDefs();
    // This is the only tag, so the check for CLIST fails when the report opens the table.
    t.AddTagDef("C_CLAIM", "C_CLAIM", "", false, false);
    t.CreateFile();
  }
  // Claim 2 is appended before claim 1. SECONDBYLOB coming first in the text therefore shows order
  // by claim number and not by record.
  add({{2, "MCA", "00301", "P1", "FIRSTBYLOB", 1, true}, {1, "COM", "00301", "P1", "SECONDBYLOB", 1, true}});
  const std::string text = render(false);
  EXPECT_FALSE(has(text, "LOB/PAYER TOTAL:"));
  EXPECT_LT(text.find("SECONDBYLOB"), text.find("FIRSTBYLOB"));
  EXPECT_TRUE(has(text, "LOB"));
}

TEST_F(ImportReport, APageInThePreview) {
  core::core().settings.ImportReportUB92SortByLobPayer = true;
  AddRow("PAYER", {{"PAYID", "00301"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "MEDICARE PART A"}});
  add({{1, "MCA", "00301", "PROV1", "BAKER", 100, true}, {2, "MCA", "00301", "PROV2", "ADAMS", 75, true},
       {3, "COM", "62308", "PROV1", "CARTER", 50, true, "", 0}});
  InstallImportReportForms();
  int shown = 0;
  // The hook runs once the preview is shown and before its loop. It has to close the window, or
  // the preview would wait for a user.
  importReportHooks().Previewing = [&](core::gui::TFrmReportPreview& preview) {
    ++shown;
    preview.grab().save(QString::fromStdString(std::string(kestr::testing::kTestOutputDir) +
                                               "/claim-import-report-preview.png"));
    preview.close();
  };
  PreviewImportReport(InstitutionalImportKind(), false, ImportReportRun{46029.5, "Intermediate"});
  // Hooks and installed functions are global, so they are cleared for the tests that follow.
  importReportHooks() = {};
  InstallImportReports({});
  EXPECT_EQ(shown, 1);
}

// The menus' last report: refused while another process holds the claim
// import lock; the preview geometry is saved also when the report fails.
TEST_F(ImportReport, TheLastReportFromTheMenu) {
  add({{1, "MCA", "00301", "PROV1", "BAKER", 100, true}});
  core::core().folders = c->folders;
  core::core().settings.BypassDefaultPrinterAssignmentCheck = true;
  InstallImportReportForms();
  int shown = 0;
  importReportHooks().Previewing = [&](core::gui::TFrmReportPreview& preview) {
    ++shown;
    preview.close();  // which takes the window's geometry
    // Set after the close, which would overwrite it with the window's real position. The value 321
    // can then reach the settings only through the save that happens while the exception passes.
    core::gui::currentPreviewGeometry().Left = 321;
    throw std::runtime_error("report");
  };
  claims::operations::import::testing::ImportLockElsewhere elsewhere;
  ASSERT_TRUE(elsewhere.held());
  ASSERT_TRUE(core::userAccess().RegisterUserSession());
  PreviewLastClaimImportReport(true, false);
  // The refusal must come before any window opens and must tell the user to try later.
  EXPECT_EQ(shown, 0);
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("Please try viewing this report at a later time."), std::string::npos);
  elsewhere.release();

  // The exception has to reach the caller unchanged; the save on the way out must not swallow it.
  EXPECT_THROW(PreviewLastClaimImportReport(true, false), std::runtime_error);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(core::settings().PortraitPreviewDialogLeft, 321);
  core::userAccess().UnregisterUserSession();
  importReportHooks() = {};
  InstallImportReports({});
  core::core().folders = {};
}

}  // namespace
}  // namespace claims::operations::import::qt
