// The roster claim detail and reject reports written to PDF, their page texts
// compared: which lines and bands each shows, the type name, the zips and the
// NPI standing in for an empty referring ID.
#include "roster/qt/roster_claim_report.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/gui/report_preview.h"

#include "core/core_state.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "roster/tests/roster_test_rows.h"

namespace rosterbilling::qt {
namespace {

// Roster 5 has one line without an error and one with an error; roster 6 has a line with an error
// that must not show up in the reports of roster 5.
class RosterClaimReport : public core::testing::MainDatabase {
 protected:
  // The tables must exist before rows can be added, and the program's folders must point at the
  // fixture's database before a report reads from it.
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Professional Rosters", "Professional Roster Lines"});
    core::core().folders = c->folders;
    // The product name opens both report titles that the first test looks for.
    core::core().settings.ProductName = "KESTR32";
    // The empty R_UPIN next to a filled R_REFNPI is what makes the NPI appear as the referring ID,
    // as 1234567893/XX. One zip has nine digits and the other five, to cover both forms, and type
    // T has no name of its own.
    testing::AddTypedRow("BSROSTER",
                         {{"R_ROSTER", "5"}, {"R_STATUS", "CLN"}, {"R_TYPE", "T"}, {"R_PAYERID", "04412"},
                          {"R_UPIN", ""}, {"R_REFNPI", "1234567893"}, {"R_REFLNAME", "JONES"},
                          {"R_REFFNAME", "AMY"}, {"R_REFZIP", "787011234"}, {"R_FACNAME", "CLINIC"},
                          {"R_FACZIP", "78702"}, {"R_VACCINE", "10.00"}, {"R_TOTCNT", "1"}, {"R_TOTCHG", "15.00"}});
    testing::AddTypedRow("BSROSTER", {{"R_ROSTER", "6"}, {"R_STATUS", "CLN"}});
    testing::AddTypedRow("BSROSTLN", {{"RL_ROSTER", "5"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"},
                                      {"RL_DOB", "19480312"}});
    testing::AddTypedRow("BSROSTLN",
                         {{"RL_ROSTER", "5"}, {"RL_LINE", "2"}, {"RL_LNAME", "DOE"}, {"RL_ERRMSG", "BAD HIC"}});
    testing::AddTypedRow("BSROSTLN",
                         {{"RL_ROSTER", "6"}, {"RL_LINE", "1"}, {"RL_LNAME", "OTHER"}, {"RL_ERRMSG", "NOT OURS"}});
  }
  void TearDown() override {
    // The program state outlives the fixture, so it must not keep the folders of this test.
    core::core().folders = {};
    MainDatabase::TearDown();
  }
  // Renders a report of roster 5 through the preview callback and returns its texts, each followed
  // by a bar. A page with the texts A and B adds "A|B|".
  std::string texts(bool rejects) {
    std::string all;
    EXPECT_TRUE(ShowRosterClaimReport(5, rejects, [&](platform::reports::Report& r) {
      QDir().mkpath(QString(kestr::testing::kTestOutputDir));
      EXPECT_TRUE(r.renderPdf(QString(kestr::testing::kTestOutputDir) +
                              (rejects ? "/roster_rejects.pdf" : "/roster_details.pdf")));
      for (int p = 0; p < r.pageCount(); ++p) all += r.pageTexts(p).join(QStringLiteral("|")).toStdString() + "|";
    }));
    return all;
  }
};

// Matches a whole text, not a part of one: "DOE" is not found in "|DOES|". The very first text has
// no bar before it, so it is looked for at position 0 as well.
bool has(const std::string& texts, const std::string& text) { return texts.find("|" + text + "|") != std::string::npos || texts.rfind(text + "|", 0) == 0; }

// Both reports come from the same roster, so the checks come in pairs: what one report must show,
// the other must leave out.
TEST_F(RosterClaimReport, DetailAndRejectReportsOfOneRoster) {
  const std::string details = texts(false), rejects = texts(true);
  EXPECT_TRUE(has(details, "KESTR32 ROSTER CLAIM DETAIL REPORT")) << details;
  EXPECT_TRUE(has(rejects, "KESTR32 ROSTER CLAIM REJECT DETAIL REPORT"));
  EXPECT_TRUE(has(details, "SMITH"));
  // The stored 19480312 is printed as month, day and year.
  EXPECT_TRUE(has(details, "03/12/1948"));
  EXPECT_FALSE(has(details, "DOE"));
  EXPECT_FALSE(has(details, "BAD HIC"));  // no reason lines
  EXPECT_TRUE(has(details, "REPORT TOTALS:"));
  EXPECT_TRUE(has(details, "$15.00"));
  EXPECT_TRUE(has(rejects, "DOE"));
  EXPECT_TRUE(has(rejects, "BAD HIC"));
  EXPECT_FALSE(has(rejects, "SMITH"));
  EXPECT_FALSE(has(rejects, "REPORT TOTALS:"));  // no totals band
  EXPECT_FALSE(has(rejects, "NOT OURS"));        // another roster's line
  EXPECT_FALSE(has(rejects, "OTHER"));
  // The roster's own data head both reports alike, so these checks hold for either one.
  for (const std::string& t : {details, rejects}) {
    EXPECT_TRUE(has(t, "T")) << t;  // the type code as it is
    EXPECT_TRUE(has(t, "1234567893/XX"));
    EXPECT_FALSE(has(t, "NPI:"));  // moved into the ID
    EXPECT_TRUE(has(t, "78701-1234"));
    EXPECT_TRUE(has(t, "78702"));
    EXPECT_TRUE(has(t, "JONES, AMY"));
    EXPECT_TRUE(has(t, "$10.00"));
  }
}

// Tries the helper functions on their own, without rendering a report.
TEST_F(RosterClaimReport, HeaderTextsAndBands) {
  EXPECT_EQ(RosterTypeName("H"), "Hepatitis");
  EXPECT_EQ(RosterTypeName("I"), "Influenza");
  EXPECT_EQ(RosterTypeName("P"), "Pneumonia");
  EXPECT_EQ(RosterTypeName("T"), "T");
  EXPECT_EQ(RosterReportZip("78701"), "78701");
  EXPECT_EQ(RosterReportZip("787011234"), "78701-1234");
  // The roster number is padded to ten digits, so 5 becomes 0000000005; the two filters differ
  // just in how they compare the error message.
  EXPECT_EQ(RosterReportFilter(5, false), "(RL_ROSTER=0000000005).AND.(RL_ERRMSG='')");
  EXPECT_EQ(RosterReportFilter(5, true), "(RL_ROSTER=0000000005).AND.(RL_ERRMSG<>'')");
  RosterReportHeader h;
  // A comma with blanks is a name without any letters and must count as empty.
  h.refName = ",  ";
  EXPECT_TRUE(RosterReportChildBands(h).empty());  // nothing to show: no band
  h.upin = "U1";
  // An ID without a type shows two dashes in its place.
  EXPECT_EQ(RosterReferringIdAndType(h), "U1/--");
  h.idType = "1G";
  h.refNpi = "1234567893";
  // With a UPIN present the NPI does not replace it and gets a band of its own instead.
  EXPECT_EQ(RosterReferringIdAndType(h), "U1/1G");
  const auto bands = RosterReportChildBands(h);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].name, "physician NPI");
  // No roster 99 was added, so the read has to report failure.
  EXPECT_FALSE(ReadRosterReportHeader(core::kMainDataBaseName, 99, h));
}

// The printer: ImportReportPrinter1500 only when it is installed.
TEST_F(RosterClaimReport, ThePrinterNamedForImportReportsElseTheDefault) {
  core::core().settings.ImportReportPrinter1500 = "LASER9";
  EXPECT_EQ(RosterReportPrinterName({"LASER1", "LASER9"}), "LASER9");
  // An empty name stands for the default printer.
  EXPECT_EQ(RosterReportPrinterName({"LASER1"}), "");
  core::core().settings.ImportReportPrinter1500.clear();
  EXPECT_EQ(RosterReportPrinterName({""}), "");
}

// The view buttons' path without a test preview: the report opens in the
// shared preview window, and printing it from there (the named printer not
// installed, so the device as given: a PDF file here) prints every band the
// report shows.
TEST_F(RosterClaimReport, PrintingBothReportsFromThePreview) {
  // The printed file can be checked only by turning it back into text, so the test is skipped
  // without that tool.
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
  core::core().settings.BypassDefaultPrinterAssignmentCheck = true;
  core::core().settings.ImportReportPrinter1500 = "NOT INSTALLED";
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  for (bool rejects : {false, true}) {
    SCOPED_TRACE(rejects ? "rejects" : "details");
    const QString pdf =
        QString(kestr::testing::kTestOutputDir) + (rejects ? "/roster_rejects_printed.pdf" : "/roster_printed.pdf");
    // A file left by an earlier run would otherwise pass for this one's output.
    QFile::remove(pdf);
    bool printed = false, seen = false;
    // ShowRosterClaimReport does not return until the preview is closed. The timer fires inside
    // that wait, prints the report and closes the window; without it the test would hang.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      core::gui::TFrmReportPreview* window = core::gui::FrmReportPreview;
      // The window may not be up yet or may have no report so far; the next tick tries again.
      if (!window || !window->isVisible() || !window->report()) return;
      seen = true;
      QPrinter device(QPrinter::HighResolution);
      device.setOutputFormat(QPrinter::PdfFormat);
      device.setOutputFileName(pdf);
      printed = PrintRosterClaimReport(*window->report(), device);
      window->close();
    });
    poll.start(10);
    EXPECT_TRUE(ShowRosterClaimReport(5, rejects));
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(printed);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(10000));
    const std::string text = p.readAllStandardOutput().toStdString();
    ASSERT_FALSE(text.empty()) << "nothing printed";
    // The extracted text has no bars, so this local version, which hides the one above, is a plain
    // substring search.
    const auto has = [&](const char* t) { return text.find(t) != std::string::npos; };
    // Comparing with the flag covers both passes in one line: the text must be there for the
    // rejects and absent for the details.
    EXPECT_EQ(has("ROSTER CLAIM REJECT DETAIL REPORT"), rejects) << text;
    EXPECT_TRUE(has("1234567893/XX"));
    EXPECT_TRUE(has("78701-1234"));
    EXPECT_EQ(has("SMITH"), !rejects);
    EXPECT_EQ(has("REPORT TOTALS:"), !rejects);
    EXPECT_EQ(has("DOE"), rejects);
    EXPECT_EQ(has("BAD HIC"), rejects);
    EXPECT_FALSE(has("NOT OURS"));
    EXPECT_TRUE(has("Page 1"));
  }
  core::core().settings.BypassDefaultPrinterAssignmentCheck = false;
  core::core().settings.ImportReportPrinter1500.clear();
}

}  // namespace
}  // namespace rosterbilling::qt
