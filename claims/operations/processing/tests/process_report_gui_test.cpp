// The processing reports rendered to PDF and read back with pdftotext, and
// the automatic printing after a run.
#include "claims/operations/processing/qt/process_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "core/core_state.h"
#include "platform/delphi/date_time.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::processing::qt {
namespace {

// Renders processing reports from hand-built claim records and checks the text pdftotext gets out
// of the PDF, which comes back empty if the tool does not finish within 30 seconds. Rendered sets
// up the report, writes the PDF and returns its text with the blanks squeezed, so searches do not
// depend on column positions. The automatic printing test renders nothing and collects report
// titles through the print hook instead. Settings and hooks are global and are put back after each
// test.
std::string PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000)) return "";
  return p.readAllStandardOutput().toStdString();
}

// The text with every run of blanks made one blank (pdftotext spaces by position).
std::string Squeezed(const std::string& text) {
  std::string out;
  // Only blanks are squeezed; line ends stay, so "a   b\n" becomes "a b\n" and a check can still
  // ask what ends a line.
  for (char ch : text)
    if (ch != ' ' || out.empty() || out.back() != ' ') out += ch;
  return out;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character after the last match began, so overlapping matches count:
  // "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

edits::TEditValidationRecord Entry(const std::string& messages, const std::string& fatalList, bool info = false) {
  edits::TEditValidationRecord e;
  e.Messages = messages;
  e.FatalList = fatalList;
  // Only a bare "|0|" makes the entry fatal; "|i0|" does not contain it, so the informational
  // entry stays non-fatal.
  e.IsFatal = fatalList.find("|0|") != std::string::npos;
  e.IsInfo = info;
  return e;
}

// The number goes into the provider, control number and last name, so "LAST2" in a report's text
// can only come from claim 2.
TProcessClaimRecord Claim(long number, const char* lob, std::uint8_t outcome, double charges) {
  TProcessClaimRecord c;
  c.ClaimNumber = number;
  c.Lob = lob;
  c.BillingProvider = "PROV" + std::to_string(number);
  c.TypeOfBill = "131";
  c.PatientControlNumber = "PCN" + std::to_string(number);
  c.PatientLastName = "LAST" + std::to_string(number);
  c.PatientFirstName = "FIRST";
  c.ServiceFrom = *platform::delphi::TryEncodeDate(2026, 2, 1);
  c.TotalCharges = charges;
  c.Outcome = outcome;
  c.HasErrorList = true;
  return c;
}

class ProcessReportGui : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    // Saved before the possible skip, because TearDown runs for a skipped test too and would
    // otherwise restore default settings.
    saved = core::core().settings;
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
    core::core().settings.ProductName = "KESTR32";
    // Half a day added to the date gives noon, which the report prints as 03/07/2026 12:00:00.
    info.RunTime = *platform::delphi::TryEncodeDate(2026, 3, 7) + 0.5;
    info.SelectedCount = 3;
    TProcessClaimRecord clean = Claim(1, "MCA", 0, 100);
    clean.Errors = {Entry("Informational only", "|i0|", true)};
    TProcessClaimRecord fatal = Claim(2, "BC", 2, 250.5);
    // Zero stands for no date, so the errors report also has to cope with a claim without a
    // service date.
    fatal.ServiceFrom = 0;
    // The first entry holds three messages, so with "Fourth" and "Fifth" a limit of five is used
    // up and "Sixth" is left out. Counted by entries, all five would fit and the limit would never
    // show.
    fatal.Errors = {Entry("First fatal\r\nSecond note\r\nThird note", "|0|"),
                    Entry("Fourth " + std::string(60, 'w') + " " + std::string(67, 'R'), ""),
                    Entry("Fifth", ""), Entry("Sixth", ""), Entry("Seventh", "")};
    // Outcome 4 is not clean either, so this claim belongs on the errors report beside the fatal
    // one.
    TProcessClaimRecord locked = Claim(3, "XYZ", 4, 10);
    locked.Errors = {Entry("Unable To Process Claim (Lock Failed)", "")};
    info.Claims = {clean, fatal, locked};
  }
  void TearDown() override {
    processReportHooks() = {};
    core::core().settings = saved;
  }

  std::string Rendered(int mode, int limit, const std::string& lob = "", const std::string& provider = "") {
    // The limit reaches the report through the settings and not as an argument, so it is set
    // before the report is set up.
    core::core().settings.MaxProcessErrorsReported = limit;
    TrepProcessUB92 report;
    SetUpProcessReport(report, mode, info, lob, "", provider);
    // Mode and limit are in the name, so the renderings of one test go to separate files.
    const QString pdf = QString(kestr::testing::kTestOutputDir) + QStringLiteral("/process_report_%1_%2.pdf")
                                                                      .arg(mode)
                                                                      .arg(limit);
    QDir().mkpath(QString(kestr::testing::kTestOutputDir));
    EXPECT_TRUE(report.Report.renderPdf(pdf));
    return Squeezed(PdfText(pdf));
  }

  TProcessClaimsInfo info;
  core::Settings saved;
};

TEST_F(ProcessReportGui, TheErrorsReportKeepsItsLimit) {
  // The filters are only printed as criteria here: the BC and XYZ claims are listed although the
  // LOB says MC. The two providers become "Multiple", and the type of bill, left empty by
  // Rendered, becomes "ALL".
  const std::string five = Rendered(kErrorClaimsReport, 5, "MC", "A;B");
  EXPECT_NE(five.find("KESTR32 CLAIM PROCESSING ERRORS DETAIL REPORT"), std::string::npos);
  EXPECT_NE(five.find("Process Date/Time: 03/07/2026 12:00:00"), std::string::npos);
  EXPECT_NE(five.find("Selection Criteria: LOB: MC TOB: ALL Provider: Multiple"), std::string::npos);
  EXPECT_NE(five.find("First fatal [FATAL]"), std::string::npos);
  EXPECT_NE(five.find("Second note"), std::string::npos);
  // The blank before and the line end after the 67 letters show that the run was neither split nor
  // joined to other text.
  EXPECT_NE(five.find(" " + std::string(67, 'R') + "\n"), std::string::npos) << "the long run stays one line";
  EXPECT_NE(five.find("Fifth"), std::string::npos);
  EXPECT_EQ(five.find("Sixth"), std::string::npos);
  // Only claim 2 goes over five messages; claim 3 has a single one and gets no limit line.
  EXPECT_EQ(Occurrences(five, "<< Report Limit Exceeded ... Additional Errors Exist >>"), 1u);
  EXPECT_NE(five.find("Unable To Process Claim (Lock Failed)"), std::string::npos);
  EXPECT_EQ(five.find("LAST1,FIRST"), std::string::npos) << "the clean claim is not an error claim";
  EXPECT_NE(five.find("LAST2,FIRST"), std::string::npos);

  // A limit of zero prints no messages at all, so claims 2 and 3 each show just the limit line.
  // Without any filter the criteria line is dropped too.
  const std::string none = Rendered(kErrorClaimsReport, 0);
  EXPECT_EQ(Occurrences(none, "<< Report Limit Exceeded ... Additional Errors Exist >>"), 2u)
      << "one limit line per error claim";
  EXPECT_EQ(none.find("First fatal"), std::string::npos);
  EXPECT_EQ(none.find("Selection Criteria"), std::string::npos);
}

TEST_F(ProcessReportGui, TheCleanReportListsInformationalClaimsAndItsTotals) {
  const std::string text = Rendered(kCleanClaimsReport, 5);
  EXPECT_NE(text.find("KESTR32 CLAIM PROCESSING DETAIL REPORT"), std::string::npos);
  EXPECT_NE(text.find("LAST1,FIRST"), std::string::npos);
  EXPECT_NE(text.find("Informational only [INFO]"), std::string::npos);
  EXPECT_EQ(text.find("LAST2,FIRST"), std::string::npos);
  EXPECT_NE(text.find("02/01/26"), std::string::npos);
  EXPECT_NE(text.find("REPORT TOTALS:"), std::string::npos);
  // Every row is printed even when no claim falls into it; claim 1 is the only clean one.
  for (const char* row : {"MEDICARE CLAIMS", "BLUE CROSS CLAIMS", "MEDICAID CLAIMS", "COMMERCIAL CLAIMS",
                          "TRICARE CLAIMS", "OTHER CLAIMS", "TOTAL CLAIMS"})
    EXPECT_NE(text.find(row), std::string::npos) << row;
  // Only clean claims are summed: with the 250.50 and 10.00 of the other two, the total would be
  // 360.50.
  EXPECT_EQ(Occurrences(text, "$100.00"), 2u) << "Medicare and the total";
}

TEST_F(ProcessReportGui, AutomaticPrintingPrintsTheErrorReportOnlyWhenEarnedOrAsked) {
  std::vector<std::string> printed;
  processReportHooks().CheckPrinter = [](bool) { return true; };
  // Only the title is kept. The hook refers to a local of this test and stays installed until
  // TearDown, so nothing may print after the test body ends.
  processReportHooks().Print = [&printed](platform::reports::Report& r, const std::string&) {
    printed.push_back(r.title().toStdString());
    return true;
  };
  TProcessClaimsInfo clean;
  clean.SelectedCount = 1;
  clean.CleanCount = 1;
  clean.Claims = {Claim(1, "MCA", 0, 1)};
  core::core().settings.ProductName = "KS";
  AutoPrintProcessReports(InstitutionalProcessing(), clean, {}, false);
  EXPECT_EQ(printed, std::vector<std::string>{"KS CLAIM PROCESSING DETAIL REPORT"});
  printed.clear();
  // The setting asks for the errors report even for a run without a single error claim.
  core::core().settings.PrintProcessErrorReport = true;
  AutoPrintProcessReports(InstitutionalProcessing(), clean, {}, false);
  EXPECT_EQ(printed, (std::vector<std::string>{"KS CLAIM PROCESSING DETAIL REPORT",
                                               "KS CLAIM PROCESSING ERRORS DETAIL REPORT"}));
  printed.clear();
  info.FatalCount = 1;
  AutoPrintProcessReports(ProfessionalProcessing(), info, {}, false);
  EXPECT_EQ(printed.size(), 2u) << "error claims earn the errors report";
  printed.clear();
  // The setting is still on and the claims are the same as before, so only the printer check can
  // account for the empty list.
  processReportHooks().CheckPrinter = [](bool) { return false; };
  AutoPrintProcessReports(InstitutionalProcessing(), clean, {}, false);
  EXPECT_TRUE(printed.empty()) << "no default printer: nothing printed";
}

}  // namespace
}  // namespace claims::operations::processing::qt
