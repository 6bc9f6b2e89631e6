// The claim detail report rendered to PDF and read back with pdftotext.
#include "claims/operations/reports/qt/claim_detail_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <map>

#include "core/gui/report_preview.h"
#include "platform/delphi/clock.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::reports {
namespace {

using platform::reports::TableSource;

// Creates the directory on demand. mkpath also succeeds when it already exists, so the tests can
// run alone or in any order.
QString OutputPath(const QString& name) {
  QDir().mkpath(QString::fromLatin1(kestr::testing::kTestOutputDir));
  return QString::fromLatin1(kestr::testing::kTestOutputDir) + "/" + name;
}

// The "-" sends the text to standard output, and -layout keeps the columns of a printed line on
// one text line, so that a pair such as "03/01/26 03/09/26" can be searched as one string. A
// pdftotext that cannot start or runs longer than 30 seconds gives an empty string, which render()
// reports as a failure.
std::string PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000)) return "";
  return p.readAllStandardOutput().toStdString();
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// The search resumes one character after each hit, so overlapping hits count too: "aa" in "aaa"
// gives 2.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Lines and payments from memory; counts how often the lines were opened.
class FakeTables : public ClaimDetailTables {
 public:
  void OpenLineTable() override { ++opened; }
  void CloseLineTable() override {}
  // Asking count() first keeps operator[] from inserting an entry for an unknown claim; such a
  // claim has 0 lines.
  long LineCount(long claim) override { return lines.count(claim) ? lines[claim] : 0; }
  bool HasPaymentTable() const override { return withPayments; }
  // The paid sum follows from the claim number, so a printed amount tells which claim it belongs
  // to: 101 gives 1,122.11, 102 gives 1,133.22 and 103 gives 1,144.33.
  ClaimPaymentSums Payments(long claim) override {
    ClaimPaymentSums s;
    s.paid = 11.11 * claim;
    s.disallowed = 2;
    return s;
  }
  std::map<long, long> lines;
  bool withPayments = false;
  int opened = 0;
};

// Counts the rows the report walked.
class CountingRows : public platform::reports::DataSource {
 public:
  // Keeps a reference only: the wrapped source must outlive this object.
  explicit CountingRows(TableSource& inner) : inner_(inner) {}
  // Starting again at the first row resets the count, so walked holds the rows of the latest pass
  // and not a sum over several passes.
  bool first() override { walked = 0; return step(inner_.first()); }
  bool next() override { return step(inner_.next()); }
  std::string fieldText(std::string_view f) const override { return inner_.fieldText(f); }
  int walked = 0;

 private:
  // A true result adds 1 and the call that runs off the end adds 0, so three rows count as 3.
  bool step(bool on) { walked += on; return on; }
  TableSource& inner_;
};

// Gives each test the same three claims, an in-memory table double and a fixed date. The tests
// vary the options, the fake's contents and the report class.
class ClaimDetailReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because Qt's widgets and text painting need an application object.
    platform::testing::testApp();
    // The values are matched by position with the column names given to rows below, so a new
    // column needs a value at the same place in all three rows.
    rows.addRow({"101", "TR", "OK", "PROV101", "", "SMITH", "JOHN", "MCR", "131", "HIC101", "20260301", "20260309",
                 "3", "250.00", "50.00", "20260310", "P101", "G", "PCN101"});
    // The row with the special cases: the LOB that requires an NPI, a fraction of units, no
    // through date, and 120.00 paid on 100.00 charged.
    rows.addRow({"102", "PD", "OK", "PROV102", "1234567893", "GARCIA", "MARIA", "MCD", "111", "HIC102", "20260401", "",
                 "2.5", "100.00", "120.00", "", "P102", "I", "PCN102"});
    rows.addRow({"103", "PD", "OK", "PROV103", "", "JONES", "ANN", "MCR", "131", "HIC103", "20260501", "", "1",
                 "40.00", "40.00", "20260502", "P103", "S", "PCN103"});
  }
  ClaimDetailOptions options(std::vector<std::string> checks = {}, bool lineCount = false) {
    ClaimDetailOptions o;
    o.productName = "KESTR32";
    o.checkList = std::move(checks);
    o.lineCount = lineCount;
    // Of the three rows only 102 has this LOB, so it alone prints its NPI in place of the provider
    // number.
    o.npiRequired = [](const std::string& lob, const std::string&) { return lob == "MCD"; };
    return o;
  }
  // Takes the report by reference so that the test can read its Totals after the run. The checks
  // are EXPECT because ASSERT does not compile in a function that returns a value.
  std::string render(TrepClaimDetail& report, const char* file) {
    const QString pdf = OutputPath(QString::fromLatin1(file));
    EXPECT_TRUE(report.Report.renderPdf(pdf));
    const std::string text = PdfText(pdf);
    EXPECT_FALSE(text.empty()) << "pdftotext gave nothing";
    return text;
  }

  TableSource rows{{"CLAIM", "LOCATION", "STATUS", "C_BILLPROV", "C_BILLNPI", "C_PATLNAME", "C_PATFNAME", "C_LOB",
                    "C_TOB", "C_CERT", "C_SERVFROM", "C_SERVTHRU", "C_TOTUNITS", "C_TOTCHGS", "C_PAIDAMT",
                    "C_PROCDATE", "C_PAYER_I", "C_BILLTYPE", "C_PCN"}};
  FakeTables tables;
  // Built with the fixture and so before any report in a test body; the expected "Report Date:
  // 12/17/2026" rests on it.
  platform::delphi::ScopedFixedClock clock{platform::delphi::EncodeDate(2026, 12, 17)};
};

TEST_F(ClaimDetailReport, EveryRowWithoutChecksAndTheTotals) {
  TrepClaimDetail report(rows, tables, options());
  const std::string text = render(report, "claim_detail_ub92.pdf");
  for (const char* want : {"KESTR32 CLAIM DETAIL REPORT", "Report Date: 12/17/2026", "PROV # / NPI", "HIC", "TOB",
                           "SMITH", "GARCIA", "JONES", "03/01/26 03/09/26", "04/01/26", "03/10/26", "$250.00",
                           "REPORT TOTALS:", "CLAIMS:", "AMT DUE:", "UNITS:", "Page 1", "Printed:",
                           "1234567893", "PROV101", "2.5"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  EXPECT_FALSE(Has(text, "PROV102"));  // the NPI rule of its LOB puts the NPI there
  EXPECT_FALSE(Has(text, "Claim Payment History Summary:"));  // no payment table
  // Over the three rows the charges are 250 + 100 + 40 = 390 and the payments 50 + 120 + 40 = 210.
  // The units, 3 + 2.5 + 1, make the 6.5 looked for in the text below.
  EXPECT_EQ(report.Totals.claims, 3);
  EXPECT_DOUBLE_EQ(report.Totals.charges, 390.00);
  EXPECT_DOUBLE_EQ(report.Totals.paid, 210.00);
  // 102 is overpaid by 20.00: the due total stays 200.00.
  EXPECT_DOUBLE_EQ(report.Totals.due, 200.00);
  EXPECT_TRUE(Has(text, "$200.00"));
  EXPECT_TRUE(Has(text, "6.5"));
}

TEST_F(ClaimDetailReport, OneCheckPrintsOnlyThatClaimButWalksEveryRow) {
  CountingRows counted(rows);
  // Check list entries are claim numbers padded with zeros to ten digits; "102" alone is not the
  // form used here.
  TrepClaimDetail report(counted, tables, options({"0000000102"}));
  const std::string text = render(report, "claim_detail_checked.pdf");
  EXPECT_TRUE(Has(text, "GARCIA"));
  EXPECT_FALSE(Has(text, "SMITH") || Has(text, "JONES"));
  // The check list decides what is printed, not what is read: the two unprinted claims are still
  // walked, but do not enter the totals.
  EXPECT_EQ(counted.walked, 3);
  EXPECT_EQ(report.Totals.claims, 1);
}

TEST_F(ClaimDetailReport, PaymentSummaryOnlyForPaidClaimsWithAPaymentTable) {
  tables.withPayments = true;
  TrepClaimDetail report(rows, tables, options());
  const std::string text = render(report, "claim_detail_payments.pdf");
  EXPECT_EQ(Count(text, "Claim Payment History Summary:"), 2u);  // 102 and 103, not the TR claim
  for (const char* want : {"Total Paid:", "Deductible:", "Coinsurance:", "Contractual:", "Non-Covered:",
                           "Disallowed:", "$1,133.22", "$1,144.33"})
    EXPECT_TRUE(Has(text, want)) << want;
  // The amount the fake would give for 101, whose location is TR; its absence shows that no
  // summary was printed for that claim.
  EXPECT_FALSE(Has(text, "$1,122.11"));
}

TEST_F(ClaimDetailReport, ProfessionalUnitsLinesAndColumns) {
  // 102 is left out on purpose, which gives the "2.50/0" below. The totals line joins 6.5 units
  // with 2 + 0 + 1 lines as "6.50/3".
  tables.lines = {{101, 2}, {103, 1}};
  tables.withPayments = true;
  TrepClaimDetail1500 report(rows, tables, options({}, true));
  const std::string text = render(report, "claim_detail_1500.pdf");
  for (const char* want : {"BILL PROVIDER", "PAYER", "TYPE", "GROUP", "INDIV", "SOLO", "UNITS/LINES", "3/2",
                           "2.50/0", "1/1", "UNITS/LINES:", "6.50/3", "Disallowed Units:"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  EXPECT_FALSE(Has(text, "HIC") || Has(text, "TOB") || Has(text, "Contractual:"));
  EXPECT_EQ(report.Totals.lines, 3);
  // One opening served the line counts of all three claims.
  EXPECT_EQ(tables.opened, 1);

  // A second generation (the print after the preview) starts from zero.
  ASSERT_GT(report.Report.prepare(), 0);
  EXPECT_EQ(report.Totals.claims, 3);
  EXPECT_EQ(report.Totals.lines, 3);
}

TEST_F(ClaimDetailReport, PreviewPage) {
  TrepClaimDetail report(rows, tables, options());
  // Declared after the report and so destroyed before it, which keeps the pointer given to
  // setReport valid for the preview's whole life.
  core::gui::TFrmReportPreview preview;
  preview.resize(900, 700);
  preview.setReport(&report.Report);
  preview.show();
  // Lets the pending layout and paint events run before the window is grabbed.
  QApplication::processEvents();
  EXPECT_TRUE(preview.grab().save(OutputPath("claim_detail_preview.png")));
}

// Each hook appends its name to steps, so the list proves which hooks ran and in what order. The
// preview hook throws, to show that the clean-up also happens on the way out of an exception.
TEST_F(ClaimDetailReport, TheRunClearsItsFlagsAndResumesTheList) {
  bool busy = false, running = false;
  std::vector<std::string> steps;
  CountingRows counted(rows);
  ClaimDetailReportRun run(false, busy, running, counted);
  run.databaseName = "cdbOrb";
  run.locationFilterText = "PD -- paid only";
  run.checkPrinter = [&] { steps.push_back("printer"); return true; };
  run.suspendDisplay = [&] { steps.push_back("suspend"); };
  run.resumeDisplay = [&] { steps.push_back("resume"); };
  run.datasetToFirstRow = [&] { steps.push_back("first row"); };
  run.preview = [&](platform::reports::Report& r) {
    // The run works on the test's own two flags: both are up while the preview is open and down
    // again after the throw.
    EXPECT_TRUE(busy && running);
    steps.push_back("preview");
    r.prepare();
    throw std::runtime_error("preview failed");
  };
  EXPECT_THROW(PrintClaimDetailReport(run), std::runtime_error);
  EXPECT_FALSE(busy || running);
  // The list is resumed before it goes back to the first row, and both happen although the preview
  // failed.
  EXPECT_EQ(steps, (std::vector<std::string>{"printer", "suspend", "preview", "resume", "first row"}));

  // A run that finds busy already set is refused before its first hook, so not even the printer is
  // checked. Further down, a failed printer check also answers false and leaves both flags down.
  busy = true;
  steps.clear();
  EXPECT_FALSE(PrintClaimDetailReport(run));
  EXPECT_EQ(steps, std::vector<std::string>{});
  busy = false;
  run.checkPrinter = [] { return false; };
  EXPECT_FALSE(PrintClaimDetailReport(run));
  EXPECT_FALSE(busy || running);
}

}  // namespace
}  // namespace claims::operations::reports
