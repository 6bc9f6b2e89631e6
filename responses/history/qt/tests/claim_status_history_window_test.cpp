// The history window over a small response table: the grid's texts and
// buttons, View by double click and Enter, the details pages with the set
// fallback, the attention box, Delete, the printed history to PDF (closing
// refused meanwhile), and the code table missing; with screenshots.
#include "responses/history/qt/claim_status_history_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <regex>

#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "responses/history/qt/request_response_history_report.h"

namespace responses::history::qt {
namespace {

using Values = std::vector<std::pair<const char*, const char*>>;

// Events are processed first so that the layout is settled before the grab. A cut text counts as a
// failure but does not stop the function, so the screenshot is still written and can show the
// problem.
void SaveShot(QWidget& w, const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name)));
}

// Turns each run of blanks into one. pdftotext pads with blanks to imitate the layout, so both the
// page text and the expected text go through here before they are compared.
std::string Squeezed(const std::string& text) { return std::regex_replace(text, std::regex(" +"), " "); }

// Gives claim 12 one request and one later response, with one code of each kind to describe them.
// Tests add further rows through Add before they build the window.
class HistoryWindow : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is built.
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Institutional Claim Status History", "Claim Status Response Codes"});
    AddRow("RESPCODE", {{"SRC_TYPE", "C"}, {"SRC_CODE", "F1"}, {"SRC_DESC", "Finalized/Payment"}});
    AddRow("RESPCODE", {{"SRC_TYPE", "S"}, {"SRC_CODE", "65"}, {"SRC_DESC", "Claim/line has been paid in full."}});
    AddRow("RESPCODE", {{"SRC_TYPE", "E"}, {"SRC_CODE", "PR"}, {"SRC_DESC", "Payer"}});
    core::core().settings.BypassDefaultPrinterAssignmentCheck = true;
    core::core().settings.ProductName = "KESTR32";
    // Has to be set before the rows are added, because Add writes this number into CR_CLAIM.
    info.claimNumber = 12;
    info.traceNumber = "2024060112        U";
    info.lob = "MCA";
    info.typeOfBill = "131";
    info.patientLastName = "SMITH";
    info.patientFirstName = "JOHN";
    // A request carries no status codes; it is the row for which View is disabled.
    Add({{"CR_POSTDT", "20240601"}, {"CR_POSTTM", "0930"}, {"CR_TYPE", "R"}});
    // Fills triplet 1 of set 0 and triplet 4, the first of set 1. Set 1 has only its own payment
    // amount and method, so its dates must come from set 0.
    Add({{"CR_POSTDT", "20240610"}, {"CR_POSTTM", "101500"}, {"CR_TYPE", "S"}, {"CR_CATGRY1", "F1"},
         {"CR_STATCD1", "65"}, {"CR_ENTITY1", "PR"}, {"CR_CATGR04", "F1"}, {"CR_STATC04", "65"},
         {"CR_PAYMNT", "120.50"}, {"CR_ADJPYDT", "20240607"}, {"CR_PAYCODE", "CHK"}, {"CR_EFFDT", "20240605"},
         {"CR_PAYMN04", "80"}, {"CR_PAYCO04", "FWT"}, {"CR_CREATDT", "20240609"}, {"CR_CREATTM", "0845"},
         {"CR_FILENM", "RU240609.001"}});
  }
  // Both hooks are static and may hold lambdas that refer to locals of the finished test. They are
  // put back here so that the next test cannot call into them.
  void TearDown() override {
    TfrmClaimStatusHistory::DetailsShown() = nullptr;
    HistoryPreview() = PreviewHistoryReport;
    MainDatabase::TearDown();
  }

  void Add(const Values& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCRSPNS");
    t.Open();
    t.AppendStart();
    t.ReplaceInteger("CR_CLAIM", static_cast<std::int32_t>(info.claimNumber));
    for (const auto& [field, value] : values) {
      // The column's own type picks the writer: "120.50" goes in as a number, "20240601" as a date
      // through StoredDate, and a code such as "F1" as text.
      switch (t.FieldType(field)) {
        case 'N': t.ReplaceFloat(field, std::stod(value)); break;
        case 'D': t.ReplaceDate(field, StoredDate(value)); break;
        default: t.ReplaceString(field, value);
      }
    }
    // A failed assertion leaves only Add, so the calling test goes on without the row.
    ASSERT_TRUE(t.AppendEnd());
  }

  // Reads through the model set on the grid, so the tests see the texts as the view gets them.
  static QString Cell(TfrmClaimStatusHistory& w, int row, int column) {
    return w.HistoryGrid->model()->index(row, column).data().toString();
  }

  TClaimStatusHistoryInfo info;
};

TEST_F(HistoryWindow, TheGridShowsTheClaimsRowsAtTheLast) {
  TfrmClaimStatusHistory w(*c, true, info);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "Claim Status Request/Response History");
  EXPECT_EQ(w.property("HelpContext").toInt(), 83);
  EXPECT_GE(w.minimumWidth(), 380);
  EXPECT_GE(w.minimumHeight(), 300);
  ASSERT_EQ(w.HistoryGrid->model()->rowCount(), 2);
  EXPECT_EQ(w.HistoryGrid->model()->headerData(0, Qt::Horizontal).toString(), "Post Date");
  EXPECT_EQ(Cell(w, 0, 2), "Request");
  EXPECT_EQ(Cell(w, 0, 3), "");
  EXPECT_EQ(Cell(w, 1, 0), "06/10/2024");
  // Stored as "101500"; the grid drops the seconds.
  EXPECT_EQ(Cell(w, 1, 1), "10:15");
  EXPECT_EQ(Cell(w, 1, 2), "Response");
  EXPECT_EQ(Cell(w, 1, 3), "F1");
  EXPECT_EQ(Cell(w, 1, 7), "$120.50");
  EXPECT_EQ(Cell(w, 1, 8), "06/07/2024");
  // The window opens on the latest row, here the response, and that is why View is enabled before
  // anything is selected.
  EXPECT_EQ(w.HistoryGrid->currentIndex().row(), 1);
  EXPECT_TRUE(w.BtnView->isEnabled());
  SaveShot(w, "claim-status-history.png");
  // Moving to the request must turn off View alone; deleting and printing do not depend on the
  // row's type.
  w.HistoryGrid->setCurrentIndex(w.HistoryGrid->model()->index(0, 0));
  EXPECT_FALSE(w.BtnView->isEnabled());
  EXPECT_TRUE(w.BtnDelete->isEnabled());
  EXPECT_TRUE(w.BtnPrint->isEnabled());
}

TEST_F(HistoryWindow, ViewShowsTheDetailsWithSetOneOnItsPage) {
  TfrmClaimStatusHistory w(*c, true, info);
  w.show();
  QApplication::processEvents();
  int shown = 0;
  // The checks run inside the View call, in place of the modal window. The counter proves that the
  // hook was reached, since otherwise none of these checks would run and the test would pass.
  TfrmClaimStatusHistory::DetailsShown() = [&](TfrmClaimStatusDetails& d) {
    ++shown;
    EXPECT_EQ(d.windowTitle(), "Claim Status Response Details");
    EXPECT_TRUE(d.BtnClose->isDefault());
    // A tab exists for each of the 30 possible triplets and the unused ones are hidden, so count()
    // does not tell how many pages a response has.
    EXPECT_EQ(d.PageControl->count(), 30);
    // Triplets 1 and 4 filled: pages 1 to 3 shown, page 2 of set 1.
    EXPECT_TRUE(d.PageControl->isTabVisible(2));
    EXPECT_FALSE(d.PageControl->isTabVisible(3));
    EXPECT_EQ(d.LblPayment->text(), "$120.50  06/07/2024  (Check)");
    EXPECT_EQ(d.CategoryMemos[0]->toPlainText(), "F1 : Finalized/Payment");
    d.PageControl->setCurrentIndex(1);
    // The amount 80 and the wire method are set 1's own. Its payment date was left empty, so
    // 06/07/2024 is taken from set 0. The same labels serve each page and are refilled on the page
    // change.
    EXPECT_EQ(d.LblPayment->text(), "$80.00  06/07/2024  (Wire)");
    EXPECT_EQ(d.LblStatusDate->text(), "06/05/2024");
    SaveShot(d, "claim-status-details-set1.png");
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
  };
  // visualRect is in viewport coordinates, so the mouse events go to the viewport and not to the
  // grid.
  const QPoint at = w.HistoryGrid->visualRect(w.HistoryGrid->model()->index(1, 0)).center();
  QTest::mouseClick(w.HistoryGrid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(w.HistoryGrid->viewport(), Qt::LeftButton, {}, at);
  // One opening after a click and a double click shows that the single click only selects.
  EXPECT_EQ(shown, 1);
  QTest::keyClick(w.HistoryGrid, Qt::Key_Return);
  EXPECT_EQ(shown, 2);
}

TEST_F(HistoryWindow, AnAttentionRowShowsTheWarningBox) {
  // Posted after the two fixture rows, so it becomes row 2 and is the current one when the window
  // opens.
  Add({{"CR_POSTDT", "20240611"}, {"CR_POSTTM", "1200"}, {"CR_TYPE", "A"}, {"CR_CREATDT", "20240609"},
       {"CR_CREATTM", "0845"}, {"CR_ISACTL", "000000102"}, {"CR_FILENM", "RU240609.002"}});
  TfrmClaimStatusHistory w(*c, true, info);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(Cell(w, 2, 3), "---");
  w.BtnView->click();
  ASSERT_FALSE(ui.calls().empty());
  EXPECT_EQ(ui.calls().back().kind, platform::MessageKind::warning);
  const std::string text = ui.texts().back();
  // The box shows the creation date and time, 06/09/2024 08:45, although its label reads Post
  // Date/Time and the row was posted on 06/11/2024 at 12:00.
  EXPECT_NE(text.find("for details:\n\n    Post Date/Time: 06/09/2024 08:45\n    ISA Control #: 000000102\n"),
            std::string::npos);
  // The run of blanks inside the trace number has to survive.
  EXPECT_NE(text.find("\n    Claim Trace Number: 2024060112        U"), std::string::npos);
}

TEST_F(HistoryWindow, DeleteAndTheOutFields) {
  // Each deletion asks once, so two answers are queued before the two clicks.
  ui.answerNext(platform::ModalResult::ok);
  ui.answerNext(platform::ModalResult::ok);
  TfrmClaimStatusHistory w(*c, true, info);
  w.show();
  QApplication::processEvents();
  w.BtnDelete->click();
  ASSERT_EQ(w.HistoryGrid->model()->rowCount(), 1);
  // The response was current and went first; the request that is left cannot be viewed.
  EXPECT_FALSE(w.BtnView->isEnabled());
  w.BtnDelete->click();
  EXPECT_EQ(w.HistoryGrid->model()->rowCount(), 0);
  EXPECT_FALSE(w.BtnDelete->isEnabled());
  EXPECT_FALSE(w.BtnPrint->isEnabled());
  TClaimStatusHistoryInfo out = info;
  w.Controller().Finish(out);
  // With no row left the indicator is one blank, not an empty string.
  EXPECT_EQ(out.statusRequestIndicator, " ");
}

TEST_F(HistoryWindow, PrintHistoryToPdfAndNoCloseMeanwhile) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
  TfrmClaimStatusHistory w(*c, true, info);
  w.show();
  QApplication::processEvents();
  std::string text;
  HistoryPreview() = [&](TrepRequestResponseHistory& report, bool institutional) {
    EXPECT_TRUE(institutional);
    // The hook runs while BtnPrintClick is still on the stack, so this attempt to close must be
    // ignored. The same call after printing closes the window.
    w.reject();
    EXPECT_TRUE(w.isVisible());
    const QString pdf = QString(kestr::testing::kTestOutputDir) + "/claim-status-history.pdf";
    QDir().mkpath(QString(kestr::testing::kTestOutputDir));
    // A failure here leaves only the lambda; text then stays empty and the searches below fail
    // too.
    ASSERT_TRUE(report.Report.renderPdf(pdf));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    text = p.readAllStandardOutput().toStdString();
  };
  w.BtnPrint->click();
  for (const char* part : {"KESTR32 CLAIM STATUS REQUEST/RESPONSE HISTORY", "Patient Name:", "SMITH, JOHN", "TOB:",
                           "131", "***  POST DATE/TIME: 06/01/2024 09:30   TYPE: REQUEST",
                           "    Category:  F1 : Finalized/Payment", "  Response #2:",
                           "Claim Status Request/Response History:", "Printed:", "Page"})
    EXPECT_NE(Squeezed(text).find(Squeezed(part)), std::string::npos) << part;
  w.reject();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(HistoryWindow, TheCodeTableMissingShowsNoDetailsAndNoPrint) {
  // Removed before the window is built, which shows that the grid does not need the code table.
  // Only View and Print do.
  std::filesystem::remove(data + "RESPCODE.DBF");
  TfrmClaimStatusHistory w(*c, true, info);
  w.show();
  QApplication::processEvents();
  int shown = 0;
  TfrmClaimStatusHistory::DetailsShown() = [&](TfrmClaimStatusDetails&) { ++shown; };
  // Both hooks raise the same counter, so zero means that neither the details nor the preview was
  // reached.
  HistoryPreview() = [&](TrepRequestResponseHistory&, bool) { ++shown; };
  w.BtnView->click();
  w.BtnPrint->click();
  EXPECT_EQ(shown, 0);
  // One message for each click, and both begin with the same sentence.
  ASSERT_EQ(ui.texts().size(), 2u);
  for (const std::string& t : ui.texts())
    EXPECT_EQ(t.rfind("Unable to open claim status response code table. ", 0), 0u);
}

}  // namespace
}  // namespace responses::history::qt
