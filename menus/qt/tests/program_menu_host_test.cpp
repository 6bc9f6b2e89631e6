/*
 * Runs the institutional claims menu over the program's own services and a scratch database, and
 * checks the results in tables, files and messages. The fixture points the global program state at
 * the scratch folders, grants the rights and registers a user session; its TearDown undoes this
 * before the database itself goes. Modal windows would block a test, so a timer or a preview hook
 * closes them from within their own event loop. Where a test replaces a global service, it puts
 * the old one back before it compares results.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "claims/operations/import/qt/import_report_form.h"
#include "core/access_lock.h"
#include "core/gui/desktop_documents.h"
#include "core/gui/report_preview.h"
#include "core/neighbour_services.h"
#include "core/session_rights.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/sharedtables/shared_tables.h"
#include "menus/qt/claim_menu_form.h"
#include "menus/tests/fake_menu_host.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::menus::qt {
namespace {

// The institutional menu over the program's own subsystems, on a scratch
// installation: what the earlier claims menus offered still works.
class ClaimMenuInTheProgram : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    // The base class comes first: the tables created next and the folders copied further down
    // depend on it.
    MainDatabase::SetUp();
    CreateTables({"Institutional Claims", "Institutional Import Process", "Types of Bill"});
    core::Core& program = core::core();
    saved = program.settings;
    program.settings = testing::defaultSettings();
    program.settings.BypassDefaultPrinterAssignmentCheck = true;
    program.settings.EnableUB92PlanOfCare = false;  // no plan of care table here
    program.folders = c->folders;
    program.SessionRights.fill(true);
    ASSERT_TRUE(core::userAccess().RegisterUserSession());
    import::qt::InstallImportReportForms();
  }
  // Hooks go first, because they may refer to locals of the finished test. The session is given
  // back while the settings, folders and database are still in place.
  void TearDown() override {
    import::qt::importReportHooks() = {};
    import::InstallImportReports({});
    core::userAccess().UnregisterUserSession();
    core::core().settings = saved;
    // SetUp keeps no copy of the folders and rights, so they return to empty and to none granted,
    // unlike the settings.
    core::core().folders = {};
    core::core().SessionRights.fill(false);
    MainDatabase::TearDown();
  }
  core::Settings saved;
};

TEST_F(ClaimMenuInTheProgram, TheListTheLastImportReportAndTheActivityLogWork) {
  AddRow("BCIMPPR", {{"C_LOB", "MCA"}, {"C_PCN", "PCN1"}});
  // The temporary stream closes at the end of this statement, so the log is complete on disk
  // before the menu looks for it.
  std::ofstream(install + "BCCLMACT.LOG") << "01/05/2026 10:00:00: started\r\n";
  // Fixes the starting point: the table is closed, so the open one seen inside the block is the
  // menu's doing.
  ASSERT_FALSE(core::SharedTable(core::kSharedBCClaim)->IsOpen());
  {
    TfrmClaimMenu menu;
    EXPECT_TRUE(core::SharedTable(core::kSharedBCClaim)->IsOpen()) << "the claim header, while the menu is open";
    // The claim list of the menu's claim type opens modally; it is closed as it shows.
    QString list;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&list] {
      // Only the first modal window is recorded and closed; once list is filled, later ticks do
      // nothing.
      if (QWidget* shown = QApplication::activeModalWidget(); shown && list.isEmpty()) {
        list = shown->objectName() + " " + shown->windowTitle();
        shown->close();
      }
    });
    // The timer must be running before the click, which returns only after the modal list has
    // closed.
    closer.start(10);
    menu.button(MenuButton::List)->click();
    closer.stop();
    EXPECT_EQ(list.toStdString(), "TfrmClaimList " + core::globalLists().UB92ClaimListCaption);

    emit menu.MainMenu1->findChild<QMenu*>(QStringLiteral("View1"))->aboutToShow();
    EXPECT_TRUE(menu.action("LastClaimImportReport1")->isEnabled());
    EXPECT_TRUE(menu.action("ClaimActivityLog1")->isEnabled());
    int shown = 0;
    import::qt::importReportHooks().Previewing = [&](core::gui::TFrmReportPreview& preview) {
      ++shown;
      // The preview is up at this moment, so the menu must refuse to close; closing the preview
      // then lets the triggered command return.
      EXPECT_FALSE(menu.controller().CloseQuery());
      preview.close();
    };
    menu.action("AcceptedClaims1")->trigger();
    menu.action("RejectedClaims1")->trigger();
    EXPECT_EQ(shown, 2) << "the lock and the flag were given back after the first";

    // The answer is queued ahead, because the purge asks for confirmation while the command runs.
    ui.answerNext(platform::ModalResult::ok);
    menu.action("PurgeClaimActivityLog1")->trigger();
    EXPECT_FALSE(std::filesystem::exists(install + "BCCLMACT.LOG"));
  }
  EXPECT_FALSE(core::SharedTable(core::kSharedBCClaim)->IsOpen()) << "closed with the menu that opened it";
}

// View, Claim Activity Log with no program to open the log: the user is told
// what could not be opened.
TEST_F(ClaimMenuInTheProgram, AnActivityLogNoProgramOpensIsNamed) {
  std::ofstream(install + "BCCLMACT.LOG") << "01/05/2026 10:00:00: started\r\n";
  std::vector<std::string> opened;
  // The opener it replaces is returned and kept. This one records the target and reports failure,
  // so no program starts.
  const auto saved = core::gui::SetDocumentOpener([&](const std::string& target) {
    opened.push_back(target);
    return false;
  });
  {
    TfrmClaimMenu menu;
    emit menu.MainMenu1->findChild<QMenu*>(QStringLiteral("View1"))->aboutToShow();
    // Drops earlier messages, so the single text counted below comes from the command.
    ui.clear();
    menu.action("ClaimActivityLog1")->trigger();
  }
  // Restored before the assertions: a failing ASSERT returns at once and would leave an opener
  // that refers to a dead local.
  core::gui::SetDocumentOpener(saved);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], install + "BCCLMACT.LOG");
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], "Unable to open " + install +
                               "BCCLMACT.LOG. No program on this workstation is set up to open this file.");
}

// The Process button checks the user's right, then starts the run with the
// user's processing settings and the dialog.
TEST_F(ClaimMenuInTheProgram, TheProcessButtonChecksTheRightAndPassesTheUsersSettings) {
  std::vector<std::string> calls;
  auto& run = core::neighbourServices().ExecuteUB92ClaimProcessing;
  // A copy, while run is a reference to the shared entry: the assignment below changes the global
  // function but not this.
  const auto before = run;
  run = [&calls](const std::string& lob, bool interactive, bool details, bool dialog, bool reprocess) {
    calls.push_back("[" + lob + "]" + (interactive ? " interactive" : "") + (details ? " details" : "") +
                    (dialog ? " dialog" : "") + (reprocess ? " reprocess" : ""));
    return true;
  };
  core::Core& program = core::core();
  {
    TfrmClaimMenu menu;
    program.SessionRights[static_cast<std::size_t>(core::kRightProcessInstitutionalClaims)] = false;
    ui.clear();
    menu.button(MenuButton::Process)->click();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(ui.texts().size(), 1u) << "the not-authorized message";
    program.SessionRights[static_cast<std::size_t>(core::kRightProcessInstitutionalClaims)] = true;
    program.settings.InteractiveClaimProcessing = true;
    program.settings.IncludeProcessErrorReportDetails = true;
    menu.button(MenuButton::Process)->click();
  }
  run = before;
  // The refused click adds no entry, so the only one is from the second click; reprocess is absent
  // because it was passed as false.
  EXPECT_EQ(calls, std::vector<std::string>{"[] interactive details dialog"});
}

TEST_F(ClaimMenuInTheProgram, TheReportManagerItemShowsWhenItsProgramIsBesideTheProgram) {
  {
    TfrmClaimMenu menu;
    EXPECT_FALSE(menu.action("LaunchReportManager1")->isVisible());
  }
  // The program is put in place only after the first menu is gone, and a new menu is built to see
  // the item appear.
  std::filesystem::copy_file(std::string(kestr::testing::kBinFolder) + "RPTVIEWR", install + "RPTVIEWR");
  TfrmClaimMenu menu;
  EXPECT_TRUE(menu.action("LaunchReportManager1")->isVisible());
  EXPECT_EQ(menu.action("LaunchReportManager1")->text(), "&Launch Report Manager");
}

}  // namespace
}  // namespace claims::operations::menus::qt
