// The transmission detail and error reports over small process tables,
// rendered to PDF and read back with pdftotext: the footers with and
// without replacement and void lines, attachments, rows counted nowhere,
// the professional frequency, the column texts, page breaks, an empty
// result, an old table's group keys; the report printer; a page in the preview.
#include "prepare/reports/qt/prepare_report_form.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <filesystem>
#include <regex>
#include <sstream>

#include "core/gui/report_preview.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace prepare::reports::qt {
namespace {

// Fills small dBase process tables, prints the reports over them and compares the text that comes
// out. Add turns Row values into records; Render opens the report on the table, writes a PDF and
// returns what pdftotext reads from it, keeping the page count and page texts in the fixture;
// Lines, After and Count pick the expected lines out. PrivateCopy goes through the print and
// preview functions instead, on a copied table and with hooks in place of a printer. Tables have
// to be filled before rendering, and the hooks are process-wide, so TearDown clears them.
struct Row {
  const char* provider;
  const char* last;
  double charges;
  const char* ipOp = "OP";   // institutional
  const char* tob = "131";   // institutional; professional: C_FREQTYPE
  bool prepared = true;
  const char* status = "CLN";
  const char* lob = "MCA";
  const char* payer = "04412";
  int subBreak = 1;
  int providerSeq = 1;
};

// pdftotext spaces by position: every run of blanks becomes one.
std::string Squeezed(const std::string& text) { return std::regex_replace(text, std::regex(" +"), " "); }

// Drops lines of blanks and form feeds alone, so that After can count in printed lines. An
// indented line keeps one leading blank, since Squeezed shortens a run of blanks but does not
// remove it; that is why expected footers start with a blank.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(Squeezed(line));
  return lines;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PrepareReport : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    // GTEST_SKIP returns from this function alone, before the database exists; a derived SetUp has
    // to ask IsSkipped before it adds rows.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
    MainDatabase::SetUp();
    CreateTables({"Institutional Prepare Process", "Professional Prepare Process", "Payers"});
    WriteLobFile("bclob.ctl", {"MCA", "COM"});
    WriteLobFile("bslob.ctl", {"MCB", "COM"});
    // The LOB files above are new for this test, so lists cached by an earlier test have to go.
    common::ResetLobInfoCaches();
    AddRow("PAYER", {{"PAYID", "04412"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "MEDICARE PART A"}, {"PAYUSAGE", "U"}});
    core::core().folders = c->folders;
    core::Settings& s = core::core().settings;
    s.ProductName = "KESTR32";
    // The settings outlive a test, so forced page breaks are switched off here for both claim
    // types.
    s.PrepareUB92ForceLobPayerPageBreak = s.Prepare1500ForceLobPayerPageBreak = false;
  }
  void TearDown() override {
    core::core().folders = {};
    // Hooks set by a test capture the fixture or its locals and would dangle in the next one.
    prepareReportHooks() = {};
    MainDatabase::TearDown();
  }

  // Appends one record per Row. The PCN, HIC and SUB numbers follow the order of the list and
  // restart at 1 with each call, so PCN2 is the second row given, wherever the tag prints it. An
  // unprepared row gets error code 312 and its text, a prepared one 0 and an empty text.
  void Add(const std::vector<Row>& rows, const char* table = "BCPREPPR") {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(table);
    t.Open();
    // The second letter of the table name tells the claim type: BCPREPPR and BCOLDPR are
    // institutional, BSPREPPR and BSOLDPR professional. A new table name must keep to this, or
    // fields of the other type are written.
    const bool inst = table[1] == 'C';
    int n = 0;
    for (const Row& r : rows) {
      t.AppendStart();
      t.ReplaceString("C_SORT", "000");
      t.ReplaceString("C_LOB", r.lob);
      t.ReplaceString("C_PAYER_I", r.payer);
      t.ReplaceString("C_BILLPROV", r.provider);
      // Tables from CreateOldTable lack this field, as they lack SUBBRK and C_FREQTYPE; the
      // FieldNo checks let the same rows fill old and new tables.
      if (t.FieldNo("C_BILLNPI") > 0) t.ReplaceString("C_BILLNPI", "1234567893");
      t.ReplaceString("C_PCN", "PCN" + std::to_string(++n));
      t.ReplaceString("C_PATLNAME", r.last);
      t.ReplaceString("C_PATFNAME", "ANN");
      t.ReplaceString("C_STATUS", r.status);
      t.ReplaceDate("C_SERVFROM", 45661);  // 01/04/2025
      t.ReplaceFloat("C_TOTCHGS", r.charges);
      t.ReplaceString("SERIAL", "000042");
      t.ReplaceBoolean("PREPARED", r.prepared);
      if (t.FieldNo("SUBBRK") > 0) t.ReplaceInteger("SUBBRK", r.subBreak);
      t.ReplaceInteger("ERRCODE", r.prepared ? 0 : 312);
      t.ReplaceString("ERRTEXT", r.prepared ? "" : "MISSING SUBSCRIBER");
      if (inst) {
        t.ReplaceString("IP_OP", r.ipOp);
        t.ReplaceString("C_TOB", r.tob);
        t.ReplaceInteger("C_PROVID", r.providerSeq);
        t.ReplaceInteger("BATCH", 3);
        t.ReplaceString("CP_CERT", "HIC" + std::to_string(n));
      } else {
        t.ReplaceInteger("C_BILLSEQ", r.providerSeq);
        t.ReplaceString("C_INSID", "SUB" + std::to_string(n));
        // For professional rows tob holds the frequency code. On an old table it is not stored,
        // which TheProfessionalFrequency relies on.
        if (t.FieldNo("C_FREQTYPE") > 0) t.ReplaceString("C_FREQTYPE", r.tob);
      }
      // A fatal assertion leaves Add but not the calling test, which goes on with the rows written
      // so far.
      ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
  }

  // A process table of an older release: no SUBBRK, C_BILLNPI or C_FREQTYPE.
  void CreateOldTable(const char* name, bool institutional) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(name);
    for (const char* f : {"C_SORT", "C_LOB"}) t.AddFieldDef(f, 'C', 3, 0);
    t.AddFieldDef("C_PAYER_I", 'C', 9, 0);
    t.AddFieldDef("C_BILLPROV", 'C', 15, 0);
    t.AddFieldDef(institutional ? "C_PROVID" : "C_BILLSEQ", 'N', 8, 0);
    t.AddFieldDef("C_PCN", 'C', 20, 0);
    t.AddFieldDef("C_PATLNAME", 'C', 20, 0);
    t.AddFieldDef("C_PATFNAME", 'C', 9, 0);
    t.AddFieldDef("C_STATUS", 'C', 3, 0);
    t.AddFieldDef("C_SERVFROM", 'D', 8, 0);
    t.AddFieldDef("C_TOTCHGS", 'N', 11, 2);
    t.AddFieldDef("SERIAL", 'C', 6, 0);
    t.AddFieldDef("PREPARED", 'L', 1, 0);
    t.AddFieldDef("ERRCODE", 'N', 8, 0);
    t.AddFieldDef("ERRTEXT", 'C', 128, 0);
    if (institutional) {
      t.AddFieldDef("IP_OP", 'C', 2, 0);
      t.AddFieldDef("C_TOB", 'C', 3, 0);
      t.AddFieldDef("BATCH", 'N', 4, 0);
      t.AddFieldDef("CP_CERT", 'C', 19, 0);
    } else {
      t.AddFieldDef("C_INSID", 'C', 25, 0);
    }
    // The report is read by this tag, so the old table needs it too. STR turns the numeric
    // sequence into eight characters, so that it can join the text key and 2 sorts before 10.
    // Institutional rows of one provider sequence are ordered by bill type before PCN.
    t.AddTagDef("CLIST", institutional ? "C_SORT+C_LOB+C_PAYER_I+C_BILLPROV+STR(C_PROVID,8,0)+C_TOB+C_PCN"
                                       : "C_SORT+C_LOB+C_PAYER_I+C_BILLPROV+STR(C_BILLSEQ,8,0)+C_PCN",
                "", false, false);
    t.CreateFile();
    t.Close();
  }

  // Runs the report with fixed run values: 45661.5 is noon of 01/04/2025 and prints as that date,
  // "A050A1" prints as "ANSI (050A1)". Without a table name the claim type's current table is
  // used. The PDF has a fixed name under the test's root, so a second call replaces the first.
  std::string Render(const PrepareReportForm& form, const char* table = nullptr) {
    const auto report = OpenPrepareReport(form, core::kMainDataBaseName,
                                          table ? table : (form.institutional ? "BCPREPPR" : "BSPREPPR"),
                                          {45661.5, "BC250104.001", "A050A1"});
    const QString pdf = QString::fromStdString(root + "/report.pdf");
    EXPECT_TRUE(report->Report.renderPdf(pdf));
    // Read from the report itself once renderPdf has laid it out. The texts of a page are joined
    // by '|', so a check can see which page an item fell on and what stands next to it.
    pages = report->Report.pageCount();
    pageTexts.clear();
    for (int i = 0; i < pages; ++i) pageTexts.push_back(report->Report.pageTexts(i).join('|').toStdString());
    counters = report->Counters;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Gives up after thirty seconds with an empty text, so a check for absent text needs one for
    // present text beside it.
    if (!p.waitForFinished(30000)) return "";
    return Squeezed(p.readAllStandardOutput().toStdString());
  }

  // The line after the first one holding `what`.
  static std::string After(const std::vector<std::string>& lines, const std::string& what, int n = 1) {
    // The bound keeps the line n further on inside the vector; n of 0 gives the matching line
    // itself. No match, or a first match within the last n lines, gives "", so a failed lookup
    // ends in a failed comparison and not in a crash.
    for (std::size_t i = 0; i + static_cast<std::size_t>(n) < lines.size(); ++i)
      if (lines[i].find(what) != std::string::npos) return lines[i + static_cast<std::size_t>(n)];
    return "";
  }

  int pages = 0;
  std::vector<std::string> pageTexts;
  PrepareReportCounters counters;
};

constexpr PrepareReportForm kUB92{true, false}, kUB92Errors{true, true}, k1500{false, false};

// PROV1 adds up to 100 + 50 = 150 and PROV2 to 25, which makes 175 for the payer. The inpatient
// line holds the one IP row, 100; the other two are OP by default, 50 + 25 = 75.
TEST_F(PrepareReport, WithoutReplacementsOrVoidsTheFootersCountPlainly) {
  Add({{"PROV1", "BAKER", 100, "IP", "111"}, {"PROV1", "CARTER", 50}, {"PROV2", "DIXON", 25}});
  const std::string text = Render(kUB92);
  ASSERT_FALSE(text.empty()) << "pdftotext gave nothing";
  EXPECT_NE(text.find("KESTR32 TRANSMISSION DETAIL REPORT"), std::string::npos);
  EXPECT_NE(text.find("Prepare Date: 01/04/2025"), std::string::npos);
  EXPECT_NE(text.find("Archive: BC250104.001"), std::string::npos);
  EXPECT_NE(text.find("Format: ANSI (050A1)"), std::string::npos);
  EXPECT_NE(text.find("LOB: MCA PAYER: 04412 - MEDICARE PART A"), std::string::npos) << text;
  const auto lines = Lines(text);
  EXPECT_EQ(After(lines, "PROVIDER TOTAL: PROV1"), " COUNT: 2 CHARGES: $150.00") << text;
  EXPECT_EQ(After(lines, "PROVIDER TOTAL: PROV2"), " COUNT: 1 CHARGES: $25.00");
  EXPECT_EQ(After(lines, "LOB/PAYER TOTAL: MCA / 04412 - MEDICARE PART A"), " COUNT: 3 CHARGES: $175.00");
  EXPECT_NE(text.find("INPATIENT CLAIMS: 1 CHARGES: $100.00"), std::string::npos);
  EXPECT_NE(text.find("OUTPATIENT CLAIMS: 2 CHARGES: $75.00"), std::string::npos);
  EXPECT_NE(text.find("TOTAL CLAIMS: 3 CHARGES: $175.00"), std::string::npos);
  for (const char* absent : {"ORIGINAL", "ORIG", "REPLACEMENT", "VOID"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  EXPECT_NE(text.find("TOTAL ATTACHMENTS: 0 (700: 0 701: 0 AMB: 0 ESR: 0)"), std::string::npos);
}

// The last digit of bill type 138 makes CARTER a void. PROV1 then splits into one original of 100
// and one void of 40, with the replacement line shown at zero; PROV2 has no void and keeps the
// plain line. The payer's originals are 100 + 25 = 125.
TEST_F(PrepareReport, OneVoidShowsItsLinesWhereItCounts) {
  Add({{"PROV1", "BAKER", 100}, {"PROV1", "CARTER", 40, "OP", "138"}, {"PROV2", "DIXON", 25}});
  const std::string text = Render(kUB92);
  const auto lines = Lines(text);
  EXPECT_EQ(After(lines, "PROVIDER TOTAL: PROV1"), " ORIGINAL COUNT: 1 CHARGES: $100.00");
  EXPECT_EQ(After(lines, "PROVIDER TOTAL: PROV1", 2), " REPLACEMENT COUNT: 0 CHARGES: $0.00");
  EXPECT_EQ(After(lines, "PROVIDER TOTAL: PROV1", 3), " VOID COUNT: 1 CHARGES: $40.00");
  EXPECT_EQ(After(lines, "PROVIDER TOTAL: PROV2"), " COUNT: 1 CHARGES: $25.00");
  // The payer footer starts two lines below the PROV2 caption, so no replacement or void line was
  // printed between them.
  EXPECT_NE(After(lines, "PROVIDER TOTAL: PROV2", 2).find("LOB/PAYER TOTAL"), std::string::npos);
  EXPECT_EQ(After(lines, "LOB/PAYER TOTAL:"), " ORIGINAL COUNT: 2 CHARGES: $125.00");
  EXPECT_EQ(After(lines, "LOB/PAYER TOTAL:", 3), " VOID COUNT: 1 CHARGES: $40.00");
  EXPECT_EQ(Count(text, "VOID COUNT:"), 2);
  // The void was an OP row too, but the outpatient figures hold originals alone.
  EXPECT_NE(text.find("OUTPATIENT ORIG CLAIMS: 2 CHARGES: $125.00"), std::string::npos);
  EXPECT_NE(text.find("TOTAL ORIG CLAIMS: 2"), std::string::npos);
  EXPECT_NE(text.find("REPLACEMENT CLAIMS: 0 CHARGES: $0.00"), std::string::npos);
  EXPECT_NE(text.find("VOID CLAIMS: 1 CHARGES: $40.00"), std::string::npos);
  EXPECT_NE(After(lines, "VOID CLAIMS:").find("TOTAL ATTACHMENTS:"), std::string::npos);
}

// Bill type Z3M marks an attachment and the IP_OP code gives its kind: 01 is 700, 02 is 701, 03 is
// AMB. FISHER's XX makes neither a claim nor an attachment, so the 75 reaches no total although
// the row is listed.
TEST_F(PrepareReport, AttachmentsOnlyAndRowsCountedNowhere) {
  Add({{"PROV1", "BAKER", 0, "01", "Z3M"}, {"PROV1", "CARTER", 0, "02", "Z3M"}, {"PROV1", "EVANS", 0, "03", "Z3M"},
       {"PROV1", "FISHER", 75, "XX", "131"}});
  const std::string text = Render(kUB92);
  const auto lines = Lines(text);
  // A provider without a counted claim gets no footer, while the payer footer prints its zeros.
  EXPECT_EQ(text.find("PROVIDER TOTAL:"), std::string::npos);
  EXPECT_EQ(After(lines, "LOB/PAYER TOTAL:"), " COUNT: 0 CHARGES: $0.00");
  EXPECT_NE(text.find("TOTAL ATTACHMENTS: 3 (700: 1 701: 1 AMB: 1 ESR: 0)"), std::string::npos);
  EXPECT_NE(text.find("TOTAL CLAIMS: 0 CHARGES: $0.00"), std::string::npos);
  // Every row is listed, the attachment kind and "3M" on its second line.
  EXPECT_NE(text.find("FISHER, ANN"), std::string::npos);
  EXPECT_NE(After(lines, "BAKER, ANN").find("3M 700 03"), std::string::npos) << After(lines, "BAKER, ANN");
  EXPECT_NE(After(lines, "FISHER, ANN").find("$75.00 131 03"), std::string::npos);
}

// MONTGOMERY-WILLIAMSON fills the 18 characters of the institutional name column, so neither its
// end nor the first name is printed. The prepared flag, not the status, decides the report:
// MONTGOMERY-WILLIAMSON has status ERR but is prepared and stays on the detail report.
TEST_F(PrepareReport, ColumnsOfTheDetailAndTheErrorReport) {
  Add({{"PROV1", "MONTGOMERY-WILLIAMSON", 12.5, "OP", "131", true, "ERR"},
       {"PROV1", "BAKER", 30, "IP", "111", false, "CLN"},
       {"PROV1", "CARTER", 20, "OP", "131", true, "CLN"}});
  const auto lines = Lines(Render(kUB92));
  const std::string first = After(lines, "BAKER", 0);
  EXPECT_EQ(first, "");  // not prepared: only on the error report
  const std::string name = After(lines, "PCN1", 0);
  EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
              return l.find("PROV1 1234567893 PCN1 MONTGOMERY-WILLIAM ERR 000042") != std::string::npos;
            })) << name;
  EXPECT_NE(After(lines, "PCN3", 0).find("CARTER, ANN 000042"), std::string::npos);  // CLN prints blank
  EXPECT_NE(After(lines, "PCN1").find("HIC1 01/04/25 $12.50 131 03"), std::string::npos);

  const std::string errors = Render(kUB92Errors);
  EXPECT_NE(errors.find("KESTR32 TRANSMISSION ERRORS DETAIL REPORT"), std::string::npos);
  EXPECT_NE(errors.find("ERROR CODE ERROR DESCRIPTION"), std::string::npos);
  const auto errorLines = Lines(errors);
  // The error stands on the third line of a row. PCN2 is BAKER, the second row given and the one
  // not prepared.
  EXPECT_NE(After(errorLines, "PCN2", 2).find("312 MISSING SUBSCRIBER"), std::string::npos);
  EXPECT_EQ(errors.find("CARTER"), std::string::npos);
  EXPECT_NE(errors.find("INPATIENT CLAIMS: 1 CHARGES: $30.00"), std::string::npos);
}

// The professional name column takes 22 characters with the first name: ABERNATHY-MONTGOME has 18,
// ", AN" makes 22 and the last N is cut. An empty frequency prints as 1 and counts as an original;
// BAKER's 7 counts as a replacement.
TEST_F(PrepareReport, TheProfessionalFrequency) {
  Add({{"PROV1", "ABERNATHY-MONTGOME", 10, "", ""}, {"PROV1", "BAKER", 20, "", "7"}}, "BSPREPPR");
  const std::string text = Render(k1500);
  const auto lines = Lines(text);
  EXPECT_NE(text.find("FREQ"), std::string::npos);
  EXPECT_NE(After(lines, "PCN1", 0).find("ABERNATHY-MONTGOME, AN"), std::string::npos);
  // Needed beside the check above, which an uncut "ANN" would also pass.
  EXPECT_EQ(After(lines, "PCN1", 0).find("ABERNATHY-MONTGOME, ANN"), std::string::npos);
  EXPECT_NE(After(lines, "PCN1").find("SUB1 01/04/25 $10.00 1 000042"), std::string::npos) << After(lines, "PCN1");
  EXPECT_NE(After(lines, "PCN2").find("$20.00 7 000042"), std::string::npos);
  EXPECT_NE(text.find("REPLACEMENT CLAIMS: 1 CHARGES: $20.00"), std::string::npos);

  // An older table without the field: every claim an original, no frequency.
  CreateOldTable("BSOLDPR", false);
  Add({{"PROV1", "BAKER", 20, "", "7"}}, "BSOLDPR");
  const std::string old = Render(k1500, "BSOLDPR");
  EXPECT_EQ(old.find("FREQ"), std::string::npos);
  EXPECT_NE(After(Lines(old), "PCN1").find("SUB1 01/04/25 $20.00 000042"), std::string::npos);
  EXPECT_NE(old.find("TOTAL CLAIMS: 1 CHARGES: $20.00"), std::string::npos);
  EXPECT_EQ(old.find("REPLACEMENT"), std::string::npos);
}

// In the newer table CARTER starts a new provider group by its record sequence, and DIXON a new
// payer group by its sub-break, which restarts the provider as well: 3 provider and 2 payer
// footers. The old table has C_PROVID but no SUBBRK, and the sequence alone does not split its
// groups, which leaves one footer of each kind over 10 + 20 + 30 = 60.
TEST_F(PrepareReport, TheGroupKeysOfAnOlderTable) {
  // Two provider record sequences under one provider number, two sub-breaks of one LOB and payer.
  const std::vector<Row> rows = {{"PROV1", "BAKER", 10, "OP", "131", true, "CLN", "MCA", "04412", 1, 1},
                                 {"PROV1", "CARTER", 20, "OP", "131", true, "CLN", "MCA", "04412", 1, 2},
                                 {"PROV1", "DIXON", 30, "OP", "131", true, "CLN", "MCA", "04412", 2, 2}};
  Add(rows);
  const std::string newer = Render(kUB92);
  EXPECT_EQ(Count(newer, "PROVIDER TOTAL:"), 3);
  EXPECT_EQ(Count(newer, "LOB/PAYER TOTAL:"), 2);
  CreateOldTable("BCOLDPR", true);
  Add(rows, "BCOLDPR");
  const std::string old = Render(kUB92, "BCOLDPR");
  EXPECT_EQ(Count(old, "PROVIDER TOTAL:"), 1);
  EXPECT_EQ(Count(old, "LOB/PAYER TOTAL:"), 1);
  EXPECT_NE(old.find("COUNT: 3 CHARGES: $60.00"), std::string::npos);
  EXPECT_EQ(old.find("1234567893"), std::string::npos);  // no NPI column without the field
}

TEST_F(PrepareReport, PageBreaksPutEachGroupAndTheSummaryOnANewPage) {
  core::core().settings.PrepareUB92ForceLobPayerPageBreak = true;
  std::vector<Row> rows;
  for (int i = 0; i < 60; ++i) rows.push_back({"PROV1", "BAKER", 1});  // longer than a page
  rows.push_back({"PROV1", "CARTER", 2, "OP", "131", true, "CLN", "COM", "60054"});
  Add(rows);
  Render(kUB92);
  // One page for COM, at least two for MCA and one for the summary. The check is fatal because the
  // page indexes below depend on it.
  ASSERT_GE(pages, 4);
  const auto has = [this](int page, const std::string& what) {
    return pageTexts[static_cast<std::size_t>(page)].find(what) != std::string::npos;
  };
  // COM sorts first and has its page; MCA starts the next and repeats its heading.
  EXPECT_TRUE(has(0, "60054") && has(0, "CARTER") && has(0, "LOB/PAYER TOTAL:"));
  EXPECT_FALSE(has(0, "BAKER"));
  EXPECT_TRUE(has(1, "04412 - MEDICARE PART A") && has(1, "BAKER"));
  EXPECT_FALSE(has(1, "CARTER"));
  // The joined texts show the payer heading directly before the first row of the continued group.
  EXPECT_TRUE(has(2, "LOB:|MCA|PAYER:|04412 - MEDICARE PART A|PROV1"));
  EXPECT_TRUE(has(pages - 1, "REPORT TOTALS:"));
  EXPECT_FALSE(has(pages - 1, "BAKER"));
  EXPECT_TRUE(has(pages - 2, "LOB/PAYER TOTAL:|MCA"));

  const int withBreaks = pages;
  core::core().settings.PrepareUB92ForceLobPayerPageBreak = false;
  Render(kUB92);
  EXPECT_LT(pages, withBreaks);
}

// BAKER is prepared, so the error report's filter leaves no row. The column heading, the summary
// and the page footer still have to print.
TEST_F(PrepareReport, AnEmptyResultPrintsOnePageOfZeroTotals) {
  Add({{"PROV1", "BAKER", 100, "OP", "131", true}});
  const std::string text = Render(kUB92Errors);
  EXPECT_EQ(pages, 1);
  EXPECT_NE(text.find("PROV # / NPI"), std::string::npos);
  EXPECT_NE(text.find("TOTAL CLAIMS: 0 CHARGES: $0.00"), std::string::npos);
  EXPECT_NE(text.find("Page 1"), std::string::npos);
  EXPECT_NE(text.find("Printed: "), std::string::npos);
  EXPECT_EQ(text.find("BAKER"), std::string::npos);
}

// The report functions of the run's private copy: the printer chosen, and the preview.
class PrivateCopy : public PrepareReport {
 protected:
  void SetUp() override {
    PrepareReport::SetUp();
    if (IsSkipped()) return;
    Add({{"PROV1", "BAKER", 100, "IP", "111"}, {"PROV2", "CARTER", 50, "OP", "131", false}});
    std::filesystem::create_directories(install + "private");
    // Both files are needed: the .MDX holds the CLIST tag the report is read by. Add has closed
    // the table by now, so they can be copied.
    for (const char* ext : {".DBF", ".MDX"})
      std::filesystem::copy_file(data + "BCPREPPR" + ext, install + "private/BCPREPPR" + ext);
    // The print and preview functions take a table name but no database, so the private database
    // has to be set up before they are called.
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(install + "private/");
    prepareReportHooks().Printers = [] { return std::vector<std::string>{"LASER"}; };
    // Records the job instead of printing it. The texts are copied while the report exists,
    // because the checks run after the print call has returned.
    prepareReportHooks().Print = [this](platform::reports::Report& r, const std::string& printer) {
      printed.push_back({r.title().toStdString(), printer, r.pageTexts(0).join('|').toStdString()});
      return true;
    };
  }
  void TearDown() override {
    // privateDb is a member and outlives TearDown, so it lets go of the engine before the base
    // class tears down its part.
    privateDb.SetCBEngine(nullptr);
    PrepareReport::TearDown();
  }
  struct Printed {
    std::string title, printer, page;
  };
  dbaccess::TCBDataBase privateDb{kPrivateDatabaseName};
  std::vector<Printed> printed;
};

// The setting is used when it names an installed printer: LASER passes through, while GONE and an
// empty setting give "", the default printer. The empty run values leave the archive name at its
// initial text.
TEST_F(PrivateCopy, APrinterNoLongerInstalledGivesTheDefault) {
  for (const auto& [setting, printer] : {std::pair{"LASER", "LASER"}, {"GONE", ""}, {"", ""}}) {
    core::core().settings.PrepareReportPrinter = setting;
    printed.clear();
    ASSERT_TRUE(PrintPrepareErrorReport(true, "BCPREPPR", {}));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].printer, printer) << setting;
    EXPECT_EQ(printed[0].title, "KESTR32 TRANSMISSION ERRORS DETAIL REPORT");
    EXPECT_NE(printed[0].page.find("CARTER, ANN"), std::string::npos);
    EXPECT_EQ(printed[0].page.find("BAKER"), std::string::npos);
    EXPECT_NE(printed[0].page.find("Archive: << UNKNOWN >>"), std::string::npos);
  }
  // OpenPrepareReport throws when the table does not open; callers of the print function get false
  // instead.
  EXPECT_FALSE(PrintPrepareDetailReport(true, "NOSUCH", {}));
}

// The Previewing hook runs when the window is shown and before its loop, so closing the window
// there lets the call return without a user.
TEST_F(PrivateCopy, APageInThePreview) {
  int shown = 0;
  prepareReportHooks().CheckPrinter = [](bool) { return true; };
  prepareReportHooks().Previewing = [&shown](core::gui::TFrmReportPreview& preview) {
    ++shown;
    preview.resize(900, 1000);
    QApplication::processEvents();
    const std::filesystem::path out = kestr::testing::kTestOutputDir;
    std::filesystem::create_directories(out);
    EXPECT_TRUE(preview.grab().save(QString::fromStdString((out / "prepare-detail-report-preview.png").string())));
    EXPECT_NE(preview.report()->pageTexts(0).join('|').indexOf(QStringLiteral("BAKER, ANN")), -1);
    preview.close();
  };
  EXPECT_TRUE(PreviewPrepareDetailReport(true, "BCPREPPR", {0, "BC250104.001", "E"}));
  EXPECT_EQ(shown, 1);
  // Without a default printer nothing is previewed.
  prepareReportHooks().CheckPrinter = [](bool) { return false; };
  EXPECT_FALSE(PreviewPrepareErrorReport(true, "BCPREPPR", {}));
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace prepare::reports::qt
