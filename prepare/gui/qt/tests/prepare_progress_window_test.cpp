// The prepare progress window: the run started after the window shows, its
// totals while it runs, Cancel during it and Close after it with its result,
// the view buttons the run earned, no close while a preview is open, and the
// automatic printing over the run's private copy of the process table.
#include "prepare/gui/qt/prepare_progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>

#include "common/prepare_records.h"
#include "core/gui/report_preview.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "prepare/reports/qt/prepare_report_form.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/process_table.h"

namespace prepare::gui::qt {
namespace {

// Gives each test a zeroed request with known heading values, and Run, a scripted replacement for
// the real prepare run that a test assigns to the window's Perform.
class PrepareProgressWindow : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    core::core().folders = c->folders;
    core::core().settings.ProductName = "KESTR32";
    std::memset(&request, 0, sizeof request);
    request.OutputFormat = 'A';
    // The whole part counts days and yields the prepare date that the automatic printing test
    // looks for; the fraction .5 is noon.
    request.RunDateTime = 45661.5;
    request.TransmitLogFileName.Set("BC250104.001");
    info.AnsiVersion = "050A1";
  }
  // These hooks are process-wide, and some tests install lambdas that capture their own locals by
  // reference. Clearing them keeps a later test from calling into a stack frame that has gone.
  void TearDown() override {
    PrepareProgressExec() = nullptr;
    run::InstallPrepareRunWindow(nullptr);
    reports::qt::prepareReportHooks() = {};
    core::core().folders = {};
    MainDatabase::TearDown();
  }

  // Shows the window until its run has ended.
  static void RunShown(TfrmPrepareProgress& w) {
    // Showing is enough to start the run. The button's change from Cancel to Close marks its end,
    // and the wait keeps processing events for up to 5 seconds. On a timeout the macro returns
    // from this helper alone, not from the calling test.
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.BtnCancel->text() == QStringLiteral("&Close"), 5000);
  }

  static void Grab(QWidget& w, const char* name) {
    const std::filesystem::path out = kestr::testing::kTestOutputDir;
    std::filesystem::create_directories(out);
    EXPECT_TRUE(w.grab().save(QString::fromStdString((out / name).string())));
  }

  // A run that reports its rows and ends with the result.
  static auto Run(bool result, int prepared, int skipped, std::function<void(TfrmPrepareProgress&)> during = {}) {
    // The outer lambda binds a window and returns the function for Perform. The result, the counts
    // and the callback are copied, but the window is held by reference, so it must outlive the
    // run.
    return [=](TfrmPrepareProgress& w) {
      return [=, &w](run::PrepareRunServices& services, common::TPrepareClaimsRequest& r,
                     run::TLocalPrepareClaimsInfo&) {
        EXPECT_TRUE(w.State.Running);
        EXPECT_EQ(w.BtnCancel->text(), QStringLiteral("&Cancel"));
        common::TPrepareStatusInfo status;
        std::memset(&status, 0, sizeof status);
        status.Message.Set("Preparing claim 2 of 4 ");
        status.TotalRows = prepared + skipped;
        status.PreparedCount = prepared;
        // Amounts are integers in ten-thousandths: 1234500 shows as 123.45. The figure does not
        // depend on the prepared count, so the same text is expected even in the case that
        // prepares nothing.
        status.PreparedAmount = std::int64_t{1234500};
        status.SkippedCount = skipped;
        status.SkippedAmount = std::int64_t{10000} * skipped;
        services.progress.UpdatePrepareStatus(status);
        services.messages.Status("Building prepare process table ...");
        // Called after both the totals and the message were reported, so the callback can check
        // what the window shows in the middle of a run.
        if (during) during(w);
        r.PreparedCount = prepared;
        r.SkippedCount = skipped;
        return result;
      };
    };
  }

  common::TPrepareClaimsRequest request;
  run::TLocalPrepareClaimsInfo info;
};

// A view button needs a successful run and a count above zero. The first case prepares 0 and skips
// 3, so just the errors button shows; the second has both counts but fails, so neither shows; the
// third prepares 2 and skips none, so just the results button shows.
TEST_F(PrepareProgressWindow, TheViewButtonsAndTheCloseResult) {
  struct Case {
    bool result;
    int prepared, skipped;
    bool results, errors;
  } cases[] = {{true, 0, 3, false, true}, {false, 2, 3, false, false}, {true, 2, 0, true, false}};
  for (const Case& k : cases) {
    run::InstallPrepareRunWindow(nullptr);
    InstallPrepareProgressWindow();
    bool drawn = false;
    // Takes the place of the modal loop. Perform is replaced before RunShown, since showing the
    // window starts the run, and the returned dialog result is what ExecuteUB92ClaimPrepare turns
    // into its own.
    PrepareProgressExec() = [&](QDialog& dialog) {
      auto& w = static_cast<TfrmPrepareProgress&>(dialog);
      EXPECT_EQ(w.windowTitle(), QStringLiteral("Claim Prepare For Transmission"));
      w.Perform = Run(k.result, k.prepared, k.skipped, [&drawn](TfrmPrepareProgress& running) {
        EXPECT_EQ(running.ReadyClaims->text().toStdString().empty(), false);
        EXPECT_EQ(running.lblPrepareMessage->text(), QStringLiteral("Building prepare process table ..."));
        if (!drawn) Grab(running, "prepare-progress-running.png");
        drawn = true;
      })(w);
      RunShown(w);
      EXPECT_EQ(w.BtnViewResults->isVisible(), k.results);
      EXPECT_EQ(w.BtnViewErrors->isVisible(), k.errors);
      EXPECT_EQ(w.ReadyDollars->text(), QStringLiteral("123.45"));
      EXPECT_EQ(w.UnprocessedClaims->text(), QString::number(k.skipped));
      if (k.result && k.skipped == 3) Grab(w, "prepare-progress-finished.png");
      w.BtnCancel->click();
      return w.result();
    };
    EXPECT_EQ(run::ExecuteUB92ClaimPrepare(request, info), k.result);
  }
}

// The same button has two roles: during the run it asks for cancellation and leaves the window up,
// and after the run it closes the window unless a preview is open.
TEST_F(PrepareProgressWindow, CancelDuringTheRunAndNoCloseWhilePreviewing) {
  TfrmPrepareProgress w(run::InstitutionalPrepare(), request, info);
  w.Perform = Run(false, 0, 0, [](TfrmPrepareProgress& running) {
    running.BtnCancel->click();
    EXPECT_TRUE(running.Cancelled());
    EXPECT_TRUE(running.isVisible());
  })(w);
  RunShown(w);
  // The scripted run reported 0 + 0 rows in total, so the bar has nothing to measure against and
  // is expected to stay at 0.
  EXPECT_EQ(w.PrepareProgressBar->value(), 0);
  // The flag is set by hand to try both ways out, the button and close(), without opening a real
  // preview.
  w.State.Previewing = true;
  w.BtnCancel->click();
  w.close();
  EXPECT_TRUE(w.isVisible());
  w.State.Previewing = false;
  w.BtnCancel->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Rejected);
}

// Adds a process table in a private folder and captures each printed report as its title and first
// page text joined with '|', so that tests can search it.
class AutoPrinting : public PrepareProgressWindow {
 protected:
  void SetUp() override {
    PrepareProgressWindow::SetUp();
    // The run's copy in the private folder: two prepared claims, none skipped.
    CreateTables({"Institutional Prepare Process", "Payers"});
    // Two rows that differ only in the last name. Each pass closes the table, so the files are
    // complete before they are copied below.
    for (const char* last : {"BAKER", "CARTER"}) {
      dbaccess::TCBTable t;
      t.DataBaseName = core::kMainDataBaseName;
      t.SetFileAlias("BCPREPPR");
      t.Open();
      t.AppendStart();
      t.ReplaceString("C_LOB", "MCA");
      t.ReplaceString("C_BILLPROV", "PROV1");
      t.ReplaceString("C_PATLNAME", last);
      t.ReplaceString("IP_OP", "OP");
      t.ReplaceString("C_TOB", "131");
      t.ReplaceFloat("C_TOTCHGS", 10);
      t.ReplaceBoolean("PREPARED", true);
      ASSERT_TRUE(t.AppendEnd());
      t.Close();
    }
    std::filesystem::create_directories(install + "private");
    for (const char* ext : {".DBF", ".MDX"})
      std::filesystem::copy_file(data + "BCPREPPR" + ext, install + "private/BCPREPPR" + ext);
    // Ties the private database name to the copied files, which is where the reports are to find
    // the run's rows.
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(install + "private/");
    auto& hooks = reports::qt::prepareReportHooks();
    hooks.CheckPrinter = [](bool) { return true; };
    hooks.Print = [this](platform::reports::Report& r, const std::string&) {
      printed.push_back(r.title().toStdString() + "|" + r.pageTexts(0).join('|').toStdString());
      return true;
    };
  }
  void TearDown() override {
    // Detached before the base fixture takes its database down, the reverse of the order in SetUp.
    privateDb.SetCBEngine(nullptr);
    PrepareProgressWindow::TearDown();
  }
  dbaccess::TCBDataBase privateDb{reports::kPrivateDatabaseName};
  std::vector<std::string> printed;
};

TEST_F(AutoPrinting, OneReportOrBothAsTheSettingSays) {
  for (const bool errorReport : {false, true}) {
    core::core().settings.PrintPrepareErrorReport = errorReport;
    printed.clear();
    TfrmPrepareProgress w(run::InstitutionalPrepare(), request, info);
    // The run itself asks for the printing before it returns, so the printed list is complete once
    // RunShown comes back.
    w.Perform = [](run::PrepareRunServices& services, common::TPrepareClaimsRequest& r,
                     run::TLocalPrepareClaimsInfo&) {
      r.PreparedCount = 2;
      services.autoPrintReports();
      return true;
    };
    RunShown(w);
    ASSERT_EQ(printed.size(), errorReport ? 2u : 1u);
    EXPECT_NE(printed[0].find("KESTR32 TRANSMISSION DETAIL REPORT|"), std::string::npos);
    EXPECT_NE(printed[0].find("CARTER"), std::string::npos);
    EXPECT_NE(printed[0].find("Archive: BC250104.001"), std::string::npos);
    EXPECT_NE(printed[0].find("Format: ANSI (050A1)"), std::string::npos);
    EXPECT_NE(printed[0].find("Prepare Date: 01/04/2025"), std::string::npos);
    if (errorReport) {
      EXPECT_NE(printed[1].find("KESTR32 TRANSMISSION ERRORS DETAIL REPORT|"), std::string::npos);
      // Both rows are marked prepared, so the errors report comes out with no claims and zero
      // totals. It is still printed, as the setting alone decides.
      EXPECT_EQ(printed[1].find("CARTER"), std::string::npos);
      EXPECT_NE(printed[1].find("TOTAL CLAIMS:|0|CHARGES:|$0.00"), std::string::npos) << printed[1];
    }
    EXPECT_EQ(w.lblPrepareMessage->text(),
              QString::fromLatin1(errorReport ? "Printing error claims report ..." : "Printing prepared claims report ..."));
  }
}

TEST_F(AutoPrinting, TheViewButtonPreviewsTheRunsReport) {
  TfrmPrepareProgress w(run::InstitutionalPrepare(), request, info);
  w.Perform = Run(true, 2, 0)(w);
  RunShown(w);
  ASSERT_TRUE(w.BtnViewResults->isVisible());
  int shown = 0;
  // Called while the preview is open, the one moment at which the refusal to close can be checked.
  // It closes the preview itself, and by the time the click returns the flag is expected to be
  // down again.
  reports::qt::prepareReportHooks().Previewing = [&](core::gui::TFrmReportPreview& preview) {
    ++shown;
    EXPECT_TRUE(w.State.Previewing);
    w.close();  // refused while the preview is open
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(preview.report()->pageTexts(0).join('|').indexOf(QStringLiteral("BAKER")), -1);
    preview.close();
  };
  w.BtnViewResults->click();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(w.State.Previewing);
  w.BtnCancel->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace prepare::gui::qt
