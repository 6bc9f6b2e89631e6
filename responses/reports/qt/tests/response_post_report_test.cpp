// The claim status response post reports over small posting tables,
// rendered to PDF and read back with pdftotext: the three modes, the error
// line, the status column, the posted column and counters, the professional
// heading; and the preview of a file's detail copy.
#include "responses/reports/qt/response_post_report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <regex>

#include "core/gui/report_preview.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/planted_files.h"
#include "responses/archives/response_archive.h"

namespace responses::reports::qt {
namespace {

// One record for Add. The defaults describe a response without error and with only status set 1;
// code goes into ERRCODE, which the report does not read.
struct Row {
  int number;
  bool posted;
  int code = 0;
  const char* error = "";
  const char* category2 = "";
  const char* category3 = "";
};

// pdftotext -layout pads columns with runs of blanks. Reducing each run to one lets a test expect
// neighbouring cells as "2 NO SMITH". Line breaks stay, so an expected text must lie within one
// printed line.
std::string Squeezed(const std::string& text) { return std::regex_replace(text, std::regex(" +"), " "); }

// Add writes records into a posting table of the fixture's main database; Render opens the report
// on it, makes a PDF and returns the text read back, leaving the totals in counters.
class PostReport : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    // GTEST_SKIP returns from this function only, so a derived SetUp has to test IsSkipped()
    // itself.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
    MainDatabase::SetUp();
    CreateTables({"Institutional Claim Status Response Posting", "Professional Claim Status Response Posting"});
    // The report takes the product name into its title when it is constructed and at each pass, so
    // it must be set before Render.
    core::core().settings.ProductName = "KESTR32";
  }

  void Add(const std::vector<Row>& rows, const char* table = "BCA277PR") {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(table);
    t.Open();
    for (const Row& r : rows) {
      t.AppendStart();
      t.ReplaceInteger("R_RESPNUM", r.number);
      t.ReplaceString("R_TRACENO", "2024060100000000" + std::to_string(r.number) + "U");
      t.ReplaceString("R_PATNAME", "SMITH, JOHN");
      t.ReplaceString("R_SERVDT", "05/01/2024-05/03/2024");
      t.ReplaceFloat("R_TOTCHG", 1234.5);
      t.ReplaceString("R_TOB", "131");
      t.ReplaceString("R_CATGRY1", "F1");
      t.ReplaceString("R_STATCD1", "65");
      t.ReplaceString("R_ENTITY1", "PR");
      t.ReplaceString("R_CATGRY2", r.category2);
      // Status codes 2 and 3 are written even when their category is empty, which shows that the
      // category alone decides whether a set prints. R_ENTITY2 is not set, hence the trailing
      // slash in "P1/20/".
      t.ReplaceString("R_STATCD2", "20");
      t.ReplaceString("R_CATGRY3", r.category3);
      t.ReplaceString("R_STATCD3", "21");
      t.ReplaceString("R_ENTITY3", "41");
      t.ReplaceBoolean("POSTED", r.posted);
      t.ReplaceInteger("ERRCODE", r.code);
      t.ReplaceString("ERRTEXT", r.error);
      // In a helper a failed ASSERT leaves only Add; the calling test goes on.
      ASSERT_TRUE(t.AppendEnd());
    }
  }

  std::string Render(PostReportMode mode, bool institutional = true) {
    const auto report = OpenResponsePostReport(institutional, core::kMainDataBaseName,
                                               institutional ? "BCA277PR" : "BSA277PR", mode, "20240604", "0815",
                                               "RU240604.001");
    const QString pdf = QString::fromStdString(root + "/post.pdf");
    EXPECT_TRUE(report->Report.renderPdf(pdf));
    // The report is destroyed when Render returns, so its totals are copied out for the test.
    counters = report->Counters;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A conversion that takes over 30 seconds gives "", which the tests see as missing text.
    if (!p.waitForFinished(30000)) return "";
    return Squeezed(p.readAllStandardOutput().toStdString());
  }

  PostReportCounters counters;
};

// Rows 1, 3 and 4 are posted and row 2 is skipped with an error, so the totals are 3 and 1 and one
// error line is expected. Rows 3 and 4 each leave out a different status set.
TEST_F(PostReport, HeadingColumnsAndTotalsOfAllResponses) {
  Add({{1, true}, {2, false, 2, "Unable to uniquely identify the claim ... see report dated 06/04/2024 08:15"},
       {3, true, 0, "", "", "A7"}, {4, true, 0, "", "P1"}});
  const std::string text = Render(PostReportMode::all);
  ASSERT_FALSE(text.empty());
  for (const char* expected :
       {"KESTR32 CLAIM STATUS RESPONSE POST REPORT", "Response File Created: 06/04/2024 08:15",
        "Response File: RU240604.001", "[Report Includes All Posted and Skipped Responses]", "RESP# POST? PATIENT NAME",
        "CLAIM TRACE #", "RESPONSE #1-#2-#3", "SMITH, JOHN 05/01/2024-05/03/2024 $1,234.50 131",
        "ERROR: Unable to uniquely identify the claim ... see report dated 06/04/2024",
        "F1/65/PR-A7/21/41",   // set 2 empty: sets 1 and 3
        "F1/65/PR-P1/20/",     // set 3 empty
        "Posted Responses: 3", "Skipped Responses: 1", "Printed:", "Page"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // One error line: the posted rows print none.
  std::size_t errors = 0;
  for (std::size_t at = text.find("ERROR:"); at != std::string::npos; at = text.find("ERROR:", at + 1)) ++errors;
  EXPECT_EQ(errors, 1u);
  EXPECT_NE(text.find("2 NO SMITH"), std::string::npos) << text;  // a first duplicate, posted as attention
  EXPECT_EQ(counters.posted, 3);
  EXPECT_EQ(counters.skipped, 1);
}

// Both rows are posted, so the skipped mode selects none. The heading and the summary must still
// print, with both totals 0; the posted mode then finds both rows.
TEST_F(PostReport, TheModesFilterThePostedColumn) {
  Add({{1, true}, {2, true}});
  std::string text = Render(PostReportMode::skipped);
  EXPECT_NE(text.find("[Report Includes Only Skipped Responses]"), std::string::npos);
  EXPECT_EQ(text.find("SMITH"), std::string::npos);
  EXPECT_NE(text.find("Posted Responses: 0"), std::string::npos);
  EXPECT_NE(text.find("Skipped Responses: 0"), std::string::npos);
  text = Render(PostReportMode::posted);
  EXPECT_NE(text.find("[Report Includes Only Posted Responses]"), std::string::npos);
  EXPECT_NE(text.find("Posted Responses: 2"), std::string::npos);
}

TEST_F(PostReport, TheProfessionalFormHasNoTobHeadingButPrintsTheValue) {
  Add({{1, true}}, "BSA277PR");
  const std::string text = Render(PostReportMode::all, false);
  EXPECT_EQ(text.find("CHARGES TOB"), std::string::npos);
  // Without this check an empty text would satisfy the one above.
  EXPECT_NE(text.find("CHARGES"), std::string::npos);
  EXPECT_NE(text.find("$1,234.50 131"), std::string::npos) << text;
}

// The core's folders and printer check as a run of the program has them,
// and an archived posting detail RU240604.D01; put back on the way out.
class PostReportPreview : public PostReport {
 protected:
  void SetUp() override {
    PostReport::SetUp();
    // After a skip the base fixture has not been set up, so nothing below may use it.
    if (IsSkipped()) return;
    core::Core& global = core::core();
    saved_ = global.folders;
    global.folders = c->folders;
    global.settings.BypassDefaultPrinterAssignmentCheck = true;
    std::filesystem::create_directories(c->folders.PrivateDir);
    // The name has to equal the database name the preview opens, and the data path below has to be
    // the folder it copies into.
    privateDb_.emplace("cdbPrivate");
    privateDb_->SetCBEngine(&engine);
    privateDb_->SetDataPath(c->folders.PrivateDir);
    const std::string detailFolder = server + "ansi277/statub92/archive/detail/";
    std::filesystem::create_directories(detailFolder);
    Add({{1, true}});
    // The preview is asked for RU240604.001 and looks for its detail under this name.
    std::filesystem::copy_file(data + "BCA277PR.DBF", detailFolder + "RU240604.D01");
  }
  void TearDown() override {
    // An empty privateDb_ means SetUp stopped at the skip. saved_ was not filled then, and
    // restoring it would wipe the global folders.
    if (privateDb_) {
      core::core().folders = saved_;
      core::core().settings.BypassDefaultPrinterAssignmentCheck = false;
      // The engine belongs to the base fixture, so the database lets go of it before the base is
      // torn down.
      privateDb_->SetCBEngine(nullptr);
      privateDb_.reset();
    }
    PostReport::TearDown();
  }
  core::Folders saved_;
  std::optional<dbaccess::TCBDataBase> privateDb_;
};

TEST_F(PostReportPreview, ThePreviewShowsTheDetailCopyAndDeletesThePrivateCopy) {
  bool shown = false;
  // The preview call blocks until its window closes, so the closing has to be queued beforehand;
  // the timer fires inside the preview's event loop.
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* preview = dynamic_cast<core::gui::TFrmReportPreview*>(w); preview && preview->isVisible()) {
        // Looked up while the window is open: the copy must exist now and be gone after the call
        // returns.
        shown = std::filesystem::exists(c->folders.PrivateDir + "BCA277PR.DBF");
        preview->close();
      }
  });
  EXPECT_TRUE(PreviewClaimStatusPostReport(true, "RU240604.001", "20240604", "0815", PostReportMode::all));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(std::filesystem::exists(c->folders.PrivateDir + "BCA277PR.DBF"));
  // There is no detail for this name, so the call returns false before a window opens and needs no
  // timer to close it.
  EXPECT_FALSE(PreviewClaimStatusPostReport(true, "RU240604.002", "20240604", "0815", PostReportMode::all));
}

// The private folder is shared with whoever signs on at the workstation: a
// link planted at the private copy's name is replaced by the copy, and the
// file it led to keeps its bytes.
TEST_F(PostReportPreview, ALinkAtThePrivateCopysNameIsReplacedNeverWrittenThrough) {
  const platform::testing::Outside outside(server + "outside");
  // Planted before the preview starts, so the copy step meets the link at its target name.
  platform::testing::PlantAt(c->folders.PrivateDir + "BCA277PR.DBF", platform::testing::Plant::linkOut, outside);
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* preview = dynamic_cast<core::gui::TFrmReportPreview*>(w); preview && preview->isVisible())
        preview->close();
  });
  // True shows that the link does not stop the report; the next check shows that the file behind
  // it was not written.
  EXPECT_TRUE(PreviewClaimStatusPostReport(true, "RU240604.001", "20240604", "0815", PostReportMode::all));
  EXPECT_TRUE(outside.Unchanged());
}

}  // namespace
}  // namespace responses::reports::qt
