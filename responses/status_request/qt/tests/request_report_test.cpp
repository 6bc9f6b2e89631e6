// The claim status request reports rendered to PDF and read back with
// pdftotext, over process tables written row by row: the groups and their
// headings, the provider and NPI texts, the names, and the summary.
#include "responses/status_request/qt/request_report.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "dbaccess/cb_dictionary.h"
#include "platform/qtgui/test_app.h"
#include "prepare/gui/tests/setup_tables.h"
#include "prepare/run/work_table.h"
#include "responses/status_request/tests/status_request_fixture.h"

namespace responses::status_request::qt {
namespace {

using FieldValues = core::testing::FieldValues;

// pdftotext spaces by position: every run of blanks becomes one.
std::string Squeezed(const std::string& text) { return std::regex_replace(text, std::regex(" +"), " "); }

// Restarts one character past each hit, so overlapping occurrences count too: "aa" is found twice
// in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each test writes its rows with Table, then calls Render and searches the returned text. The rows
// bypass the build that normally fills the process table, so a test can set REQUESTED, SUBBRK or
// ERRCODE to any value it needs.
class RequestReport : public testing::StatusRequestFixture {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    StatusRequestFixture::SetUp();
    // The skip leaves SetUp at once and the test body does not run, but TearDown still does. That
    // is why the base SetUp has to come first.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
    CreateTables({"Payers", "Institutional Providers", "Professional Providers"});
    // The process-wide core is pointed at the fixture's folders. TearDown empties them again, so
    // no later test inherits them.
    core::core().folders = c->folders;
    WriteLobFile("bclob.ctl", {"COM"});
    WriteLobFile("bslob.ctl", {"COM"});
    common::ResetLobInfoCaches();
    AddRow("PAYER", {{"PAYID", "12345"}, {"PAYLOB", "COM"}, {"PAYFULDESC", "ACME HEALTH"}, {"PAYUSAGE", "B"}});
    // Both rows share P_ID PROV1 and differ in their key, 7 or 8. The right name can therefore
    // only come from a claim's C_PROVID, not from the provider number.
    prepare::gui::testing::AddProvider("BCPROV", 7, {{"P_ID", "PROV1"}, {"P_NAME", "AUSTIN GENERAL"}});
    prepare::gui::testing::AddProvider("BCPROV", 8, {{"P_ID", "PROV1"}, {"P_NAME", "AUSTIN SOUTH"}});
    prepare::gui::testing::AddProvider("BSPROV", 21, {{"P_ID", "G1"}, {"P_TYPE", "G"}, {"P_GRPNAME", "DEMO GROUP"},
                                                       {"P_LNAME", "SMITH"}, {"P_FNAME", "ANN"}});
    prepare::gui::testing::AddProvider("BSPROV", 22, {{"P_ID", "I1"}, {"P_TYPE", "I"}, {"P_GRPNAME", "LONE DOC"},
                                                       {"P_LNAME", "JONES"}});
    prepare::gui::testing::AddProvider("BSPROV", 23, {{"P_ID", "I2"}, {"P_TYPE", "I"}, {"P_LNAME", "BROWN"},
                                                       {"P_FNAME", "BOB"}, {"P_MI", "K"}});
  }
  void TearDown() override {
    core::core().folders = {};
    StatusRequestFixture::TearDown();
  }

  // A process table of the kind holding these rows (fields as stored).
  void Table(bool institutional, const std::vector<FieldValues>& rows) {
    std::filesystem::create_directories(install + "private/");
    dbaccess::TCBDataDictionary dictionary("cbdRequestReport");
    dbaccess::TCBTable t;
    const auto& entry = prepare::run::CreateWorkTable(dictionary, t, kPrivateDataBaseName,
                                                      institutional ? "BCSTATPR" : "BSSTATPR");
    for (const FieldValues& row : rows) {
      t.AppendStart();
      // Every value is assigned as text, whatever the field's type. A failed ASSERT leaves only
      // Table, not the calling test, which would go on with a table that is not indexed.
      for (const auto& [field, value] : row) ASSERT_EQ(f4assign(t.GetFieldHandle(field), value.c_str()), 0) << field;
      ASSERT_TRUE(t.AppendEnd());
    }
    // Indexed after the last append, the same order the real build follows.
    prepare::run::IndexWorkTable(t, entry);
  }

  // The defaults describe a requested claim without an error, in sub-break 1, with charges of
  // 100.50. A test names only the fields that matter to it.
  static FieldValues Row(const FieldValues& changes) {
    FieldValues row = {{"C_SORT", "000"},       {"C_LOB", "COM"},          {"C_PAYER_I", "12345"},
                       {"C_BILLPROV", "PROV1"}, {"C_BILLNPI", "1234567893"}, {"C_PCN", "PCN1"},
                       {"C_PATLNAME", "DOE"},   {"C_PATFNAME", "JANE"},    {"C_PATINIT", "Q"},
                       {"C_PATDOB", "19600214"}, {"C_PATSEX", "F"},        {"C_SERVFROM", "20241201"},
                       {"C_SERVTHRU", "20241205"}, {"C_TOTCHGS", "100.50"}, {"REQUESTED", "T"},
                       {"SUBBRK", "1"},         {"ERRCODE", "0"}};
    return testing::Changed(std::move(row), changes);
  }

  // Renders the report to a PDF under the fixture's root and returns its text with blanks
  // squeezed. The result is empty when pdftotext fails to start or needs more than 30 seconds. A
  // check that some text is absent would pass on that, so it needs a positive check beside it.
  std::string Render(const RequestReportForm& form) {
    const auto report = OpenRequestReport(form, kPrivateDataBaseName, platform::delphi::EncodeDate(2025, 1, 4));
    const QString pdf = QString::fromStdString(root + "/report.pdf");
    EXPECT_TRUE(report->Report.renderPdf(pdf));
    count = report->Count;
    QProcess p;
    // The -layout switch keeps the columns of a line together, and the final dash sends the text
    // to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return "";
    return Squeezed(p.readAllStandardOutput().toStdString());
  }

  // Taken from the report of the latest Render, so it has to be checked before the next one.
  int count = 0;
};

// Three rows are requested and free of errors; the fourth is neither. The first rendering must
// show just those three, the second just the fourth.
TEST_F(RequestReport, TheInstitutionalReportsGroupsNamesAndTotals) {
  Table(true, {Row({{"C_PROVID", "7"}, {"C_TOB", "131"}, {"C_CERT", "CERT1"}, {"ICNDCN", "ICN9"}}),
               Row({{"C_PROVID", "8"}, {"C_PCN", "PCN2"}, {"C_PATINIT", ""}, {"C_BILLNPI", "PROV1"}}),
               Row({{"C_PROVID", "8"}, {"C_PCN", "PCN3"}, {"SUBBRK", "2"}, {"C_TOTCHGS", "50.00"}}),
               Row({{"C_PROVID", "7"}, {"C_PCN", "PCN4"}, {"REQUESTED", "F"}, {"ERRCODE", "3"},
                    {"ERRTEXT", "The field C_PCN holds a separator"}})});
  const std::string text = Render({true, false});
  EXPECT_NE(text.find(" CLAIM STATUS REQUEST REPORT"), std::string::npos);
  EXPECT_NE(text.find("Request Date: 01/04/2025"), std::string::npos);
  EXPECT_EQ(Count(text, "LOB: COM PAYER: 12345 - ACME HEALTH"), 2);  // two sub-breaks, one heading each
  EXPECT_NE(text.find("PROVIDER: PROV1 - AUSTIN GENERAL NPI: 1234567893"), std::string::npos);
  // The line break straight after the name proves that no NPI text follows it.
  EXPECT_NE(text.find("PROVIDER: PROV1 - AUSTIN SOUTH\n"), std::string::npos);  // NPI equal to the provider number
  EXPECT_NE(text.find("PCN1 DOE, JANE Q 02/14/1960 F 131"), std::string::npos);
  EXPECT_NE(text.find("PCN2 DOE, JANE 02/14/1960"), std::string::npos);  // no middle initial
  EXPECT_NE(text.find("CERT1 12/01/24 12/05/24 $100.50 ICN9"), std::string::npos);
  // 100.50 + 100.50 + 50.00 = 251.00; the fourth row's 100.50 stays out.
  EXPECT_NE(text.find("TOTAL CLAIMS: 3 CHARGES: $251.00"), std::string::npos);
  EXPECT_EQ(text.find("PCN4"), std::string::npos);  // not requested
  EXPECT_EQ(count, 3);

  const std::string errors = Render({true, true});
  EXPECT_NE(errors.find(" CLAIM STATUS REQUEST ERROR REPORT"), std::string::npos);
  EXPECT_NE(errors.find("ERROR CODE ERROR DESCRIPTION"), std::string::npos);
  EXPECT_NE(errors.find("3 The field C_PCN holds a separator"), std::string::npos);
  EXPECT_NE(errors.find("TOTAL CLAIMS: 1 CHARGES: $100.50"), std::string::npos);
}

// The only row has ERRCODE 0, so the error report selects nothing. Column headings and a zero
// total must still print, while the provider heading, which depends on a row, must not.
TEST_F(RequestReport, AnErrorReportOfARunWithoutErrorsShowsItsHeadingsAndNoClaims) {
  Table(true, {Row({{"C_PROVID", "7"}})});
  const std::string errors = Render({true, true});
  EXPECT_NE(errors.find("PCN PATIENT NAME PATIENT DOB GENDER TOB"), std::string::npos);
  EXPECT_NE(errors.find("TOTAL CLAIMS: 0 CHARGES: $0.00"), std::string::npos);
  EXPECT_EQ(errors.find("PROVIDER:"), std::string::npos);
}

TEST_F(RequestReport, TheProfessionalProviderNames) {
  Table(false, {Row({{"C_BILLPROV", "G1"}, {"C_BILLSEQ", "21"}, {"C_INSID", "INS1"}, {"REPORT", "RPT1"}}),
                Row({{"C_BILLPROV", "I1"}, {"C_BILLSEQ", "22"}, {"C_PCN", "PCN2"}}),
                Row({{"C_BILLPROV", "I2"}, {"C_BILLSEQ", "23"}, {"C_PCN", "PCN3"}}),
                Row({{"C_BILLPROV", "X9"}, {"C_BILLSEQ", "99"}, {"C_PCN", "PCN4"}})});
  const std::string text = Render({false, false});
  EXPECT_NE(text.find("LOB: COM PAYER: 12345 - ACME HEALTH RPT1"), std::string::npos);
  EXPECT_NE(text.find("PROVIDER: G1 - DEMO GROUP"), std::string::npos);  // a group: its group name
  EXPECT_NE(text.find("PROVIDER: I1 - LONE DOC"), std::string::npos);    // no first name: the group name field
  EXPECT_NE(text.find("PROVIDER: I2 - BROWN, BOB K"), std::string::npos);
  // NPI directly after the ID shows that neither a dash nor a name was printed.
  EXPECT_NE(text.find("PROVIDER: X9 NPI"), std::string::npos);  // not found: the bare ID
  EXPECT_NE(text.find("INS1 12/01/24 12/05/24 $100.50"), std::string::npos);
  // All four rows are in sub-break 1, so the column headings are expected once.
  EXPECT_EQ(Count(text, "HIC/CERT"), 1);
}

}  // namespace
}  // namespace responses::status_request::qt
