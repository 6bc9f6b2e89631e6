// Both transmission log windows under the offscreen platform: the grid's
// texts, browse and picker mode with screenshots, the picker's answer, and
// the reprint's handling (the copy made and removed, the geometry saved,
// no close while a report shows) against an injected report and against
// the program's own, rendered to PDF and read back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "core/gui/preview_geometry.h"
#include "core/gui/report_preview.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/reports/report.h"
#include "platform/testing/test_paths.h"
#include "prepare/log/qt/transmit_log_window.h"
#include "prepare/log/tests/log_fixture.h"
#include "prepare/log/transmit_log.h"

namespace prepare::log {
namespace {

using testing::LogFixture;

// A screenshot is a check as well: each text the widget shows cut off is a test failure of its
// own. The events are processed first so that the layout is settled, and the widget stays shown
// afterwards.
void SaveShot(QWidget& w, const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  w.show();
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name)));
}

std::string PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  // Waits at most 30 seconds. The same branch catches a program that could not be started, and the
  // empty text then makes the caller's searches fail.
  if (!p.waitForFinished(30000)) return "";
  return p.readAllStandardOutput().toStdString();
}

// Runs `answer` on the modal window once it shows.
void WhenModal(std::function<void(QWidget&)> answer) {
  // Call this before opening the modal window, since that call blocks and the timer fires inside
  // its event loop. If no modal window is up yet, it queues itself again. The answer is captured
  // by value because WhenModal has returned by then.
  QTimer::singleShot(0, [answer] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) {
      WhenModal(answer);
      return;
    }
    answer(*w);
  });
}

class TransmitLogWindows : public LogFixture {
 protected:
  void SetUp() override {
    // The application object must exist before any widget is built.
    platform::testing::testApp();
    LogFixture::SetUp();
    core::core().settings.BypassDefaultPrinterAssignmentCheck = true;
    // The report titles begin with this name, and the PDF test searches for it.
    core::core().settings.ProductName = "KESTR32";
    // The seeded runs differ on purpose. The run of the 5th has an archive and details, with blank
    // LOB and payer. The run of the 7th is newer but has an archive only. The professional log
    // gets one run with neither.
    AddLog(true, {.fileName = "BC260105.001", .lob = "", .payer = "", .format = "A050A1", .day = 5});
    AddZipArchive(true, "BC260105.001", "BCTRANS.DAT", "FLAT");
    AddDetail(true, "BC260105.001", {{1, "PCN0001", true}, {2, "PCN0002", false}});
    AddLog(true, {.fileName = "BC260107.001", .day = 7, .time = "14:05:09", .errors = 0});
    AddZipArchive(true, "BC260107.001", "BCTRANS.DAT", "FLAT");
    AddLog(false, {.fileName = "BS260106.001", .xmitFile = "BSTRANS.DAT", .lob = "BSA", .payer = "",
                   .format = "X", .day = 6});
  }
  static std::vector<std::string> Row(QTableView* grid, int row) {
    std::vector<std::string> out;
    // Reads the display texts through the model, so what is compared is the formatted cell and not
    // the stored field.
    for (int col = 0; col < grid->model()->columnCount(); ++col)
      out.push_back(grid->model()->index(row, col).data().toString().toStdString());
    return out;
  }
};

TEST_F(TransmitLogWindows, TheGridShowsTheRunsNewestCurrent) {
  TfrmUB92XmitLog w(*c, TransmitLogMode::Browse);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.windowTitle().toStdString(), "Institutional Claim Transmission Log");
  ASSERT_EQ(w.DynaGrid->model()->rowCount(), 2);
  // Blank LOB, payer and provider read "<< All >>", and the stored format A050A1 reads "ANSI
  // (050A1)".
  EXPECT_EQ(Row(w.DynaGrid, 0),
            (std::vector<std::string>{"01/05/2026 10:00:00", "<< All >>", "<< All >>", "<< All >>", "2", "125.50",
                                      "000101", "BC260105.001", "ANSI (050A1)", "1", "20.00"}));
  EXPECT_EQ(Row(w.DynaGrid, 1)[0], "01/07/2026 14:05:09");
  EXPECT_EQ(Row(w.DynaGrid, 1)[1], "MCA");
  EXPECT_EQ(Row(w.DynaGrid, 1)[8], "NSF");
  // Runs are listed oldest first, so the newest is the last row, 1 of 0 to 1.
  EXPECT_EQ(w.DynaGrid->currentIndex().row(), 1);
  // The newest run has its archive only.
  EXPECT_FALSE(w.BtnViewDetails->isEnabled() || w.ViewDetails1->isEnabled());
  EXPECT_FALSE(w.BtnViewErrors->isEnabled() || w.ViewErrors1->isEnabled());
  EXPECT_TRUE(w.BtnReactivate->isEnabled() && w.Reactivate1->isEnabled() && w.Reactivate1->isVisible());
  EXPECT_TRUE(w.BtnDelete->isEnabled() && w.Delete1->isEnabled());
  EXPECT_FALSE(w.BtnSelect->isVisible());
  // Column 4 is Count, a number, so its title is aligned to the right like its values.
  const auto header = w.DynaGrid->model()->headerData(4, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
  EXPECT_TRUE(header & Qt::AlignRight);
  // Moving the grid's current row has to move the controller's too: the run of the 5th has details
  // and errors, so both buttons come on.
  w.DynaGrid->setCurrentIndex(w.DynaGrid->model()->index(0, 0));
  QApplication::processEvents();
  EXPECT_TRUE(w.BtnViewDetails->isEnabled() && w.BtnViewErrors->isEnabled());
  SaveShot(w, "transmit_log_ub92_browse.png");
}

TEST_F(TransmitLogWindows, ThePickerHidesReactivateAndDelete) {
  Tfrm1500XmitLog w(*c, TransmitLogMode::Picker);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.windowTitle().toStdString(), "Professional Claim Transmission Log");
  EXPECT_EQ(w.BtnClose->text().toStdString(), "&Cancel");
  EXPECT_FALSE(w.BtnReactivate->isVisible() || w.BtnDelete->isVisible());
  EXPECT_FALSE(w.Reactivate1->isVisible() || w.Delete1->isVisible());
  EXPECT_TRUE(w.BtnSelect->isVisible() && w.BtnSelect->isEnabled() && w.BtnSelect->isDefault());
  // The stored format is "X", which is neither known kind, so the cell stays empty.
  EXPECT_EQ(Row(w.DynaGrid, 0)[8], "");
  SaveShot(w, "transmit_log_1500_picker.png");

  // Enter in the picker's grid closes it with OK.
  QTest::keyClick(w.DynaGrid, Qt::Key_Return);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_FALSE(w.isVisible());

  // These two windows are opened for their screenshots, which also checks them for cut texts.
  TfrmUB92XmitLog ub92(*c, TransmitLogMode::Picker);
  SaveShot(ub92, "transmit_log_ub92_picker.png");
  Tfrm1500XmitLog browse(*c, TransmitLogMode::Browse);
  SaveShot(browse, "transmit_log_1500_browse.png");
}

TEST_F(TransmitLogWindows, AnEmptyLogLeavesOnlyClose) {
  // The set-up has already logged a professional run, so the table is replaced by an empty one
  // before the window opens it.
  fs::remove(data + "XBSLOG.DBF");
  fs::remove(data + "XBSLOG.MDX");
  CreateTables({"Professional Transmission Log"});
  Tfrm1500XmitLog w(*c, TransmitLogMode::Picker);
  w.show();
  QApplication::processEvents();
  for (QPushButton* b : {w.BtnViewDetails, w.BtnViewErrors, w.BtnReactivate, w.BtnDelete, w.BtnSelect})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(w.BtnClose->isEnabled());
  // A click on a disabled button does nothing in Qt, so the picker must stay open without an
  // answer.
  w.BtnSelect->click();
  EXPECT_TRUE(w.isVisible());
}

TEST_F(TransmitLogWindows, SelectAnswersWithTheChosenRunAndCancelWithFalse) {
  TTransmitUB92LogInfo info;
  // Queued first, because the select call returns only after the window has closed. The cast holds
  // because both windows derive from TfrmXmitLog.
  WhenModal([](QWidget& w) { static_cast<TfrmXmitLog&>(w).BtnSelect->click(); });
  ASSERT_TRUE(SelectUB92Transmission(info));
  // Nobody moved in the grid, so the answer is the row that was current on opening, the newest
  // run.
  EXPECT_EQ(info.FileName, "BC260107.001");
  EXPECT_EQ(info.PrepareDate, platform::delphi::EncodeDate(2026, 1, 7));

  TTransmit1500LogInfo other;
  WhenModal([](QWidget& w) { static_cast<TfrmXmitLog&>(w).BtnClose->click(); });
  EXPECT_FALSE(Select1500Transmission(other));
  // Cancel leaves the caller's structure as it was.
  EXPECT_EQ(other.FileName, "");
}

// While the report shows the window stays; afterwards the copy is gone and
// the preview's geometry kept, also when the report fails.
TEST_F(TransmitLogWindows, AReprintHoldsTheWindowAndCleansUpOnEveryWayOut) {
  TfrmUB92XmitLog w(*c, TransmitLogMode::Browse);
  w.show();
  QApplication::processEvents();
  // Row 0 is the run with detail files; on the newest run the button would be disabled.
  w.DynaGrid->setCurrentIndex(w.DynaGrid->model()->index(0, 0));
  QApplication::processEvents();
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    int shown = 0;
    w.Controller().Reports.showReport = [&](const TransmitLogReportRequest& r) {
      ++shown;
      EXPECT_TRUE(fs::exists(r.privateFolder + r.tableName + ".DBF"));
      // Both ways of closing are tried while the report is up, and the window must refuse both.
      w.reject();
      w.close();
      QApplication::processEvents();
      EXPECT_TRUE(w.isVisible());
      // Stands in for a user who moved the preview; the left edge, 11, must turn up in the
      // settings afterwards.
      core::gui::currentPreviewGeometry() = {11, 22, 600, 700, 0};
      if (fails) throw std::runtime_error("no report");
    };
    // Reset on each pass, or the 11 saved by the first would let the failing pass succeed without
    // saving anything.
    core::core().settings.PortraitPreviewDialogLeft = -1;
    if (fails) {
      // The handler is called directly here because Qt does not support exceptions thrown through
      // its signal delivery, which a click would use.
      EXPECT_THROW(w.BtnViewDetailsClick(true), std::runtime_error);
    } else {
      w.BtnViewDetails->click();
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(core::core().settings.PortraitPreviewDialogLeft, 11);
    EXPECT_TRUE(FilesIn(install + "private/").empty());
  }
  // With no report showing, the same call closes the window, so the refusal was not permanent.
  w.close();
  EXPECT_FALSE(w.isVisible());
}

// The program's reprint of a run's details and errors, read back from PDF.
TEST_F(TransmitLogWindows, TheReprintsListTheRunsRows) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
  TfrmUB92XmitLog w(*c, TransmitLogMode::Browse);
  w.show();
  QApplication::processEvents();
  w.DynaGrid->setCurrentIndex(w.DynaGrid->model()->index(0, 0));
  QApplication::processEvents();
  for (const bool errors : {false, true}) {
    SCOPED_TRACE(errors);
    const QString pdf = QString(kestr::testing::kTestOutputDir) + (errors ? "/transmit_log_errors.pdf"
                                                                          : "/transmit_log_details.pdf");
    QDir().mkpath(QString(kestr::testing::kTestOutputDir));
    // The click below blocks while the preview is open, so this is queued beforehand and runs in
    // the preview's event loop. It renders the PDF and closes the preview, which lets the click
    // return.
    QTimer::singleShot(0, [pdf] {
      ASSERT_NE(core::gui::FrmReportPreview, nullptr);
      EXPECT_TRUE(core::gui::FrmReportPreview->report()->renderPdf(pdf));
      core::gui::FrmReportPreview->close();
    });
    (errors ? w.BtnViewErrors : w.BtnViewDetails)->click();
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find(errors ? "KESTR32 TRANSMISSION ERRORS DETAIL REPORT" : "KESTR32 TRANSMISSION DETAIL REPORT"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Archive: BC260105.001"), std::string::npos) << text;
    EXPECT_NE(text.find("Format: ANSI (050A1)"), std::string::npos) << text;
    // The two reports split the rows between them: PCN0001 was prepared and may appear in the
    // details only, PCN0002 was not and may appear in the errors only. Each pass checks both
    // presence and absence.
    EXPECT_EQ(text.find("PCN0001") != std::string::npos, !errors) << text;
    EXPECT_EQ(text.find("PCN0002") != std::string::npos, errors) << text;
    EXPECT_EQ(text.find("MISSING SUBSCRIBER ID") != std::string::npos, errors) << text;
    EXPECT_TRUE(FilesIn(install + "private/").empty());
  }
}

}  // namespace
}  // namespace prepare::log
