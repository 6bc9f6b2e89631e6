#include "shell/mainwindow/main_window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "admin/schedule/qt/scheduler_dialog.h"
#include "admin/schedule/schedule_state.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/gui/desktop_documents.h"
#include "core/gui/input_query_form.h"
#include "core/settings_io.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_errors.h"
#include "edits/ncci_state.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "reference/parties/hub/window/reference_hub_window.h"
#include "shell/mainwindow/shell_calls.h"
#include "core/create_tables.h"
#include "shell/startup/demo_data.h"
#include "platform/testing/test_paths.h"

namespace shell {

using core::CreateTablesDatabase;
using core::CreateTablesFromDictionary;
using core::CreateTablesResult;
namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reference tables as a demo made before the reference files were built
// had them: minimal stand-ins, and no code tables at all.
constexpr const char* kOldStandIns = R"(
DEFINEFILE('PATIENT')
DESCRIPTION('Patients')
DEFINEFIELD('PT_PCN','C',20,0)
DEFINEFIELD('PT_L_NAME','C',35,0)
DEFINEFIELD('PT_F_NAME','C',25,0)
DEFINEFIELD('PT_ANSICVT','C',1,0)
DEFINETAG('PT_PCN','PT_PCN','',FALSE,FALSE)

DEFINEFILE('PAYER')
DESCRIPTION('Payers')
DEFINEFIELD('PAYID','C',9,0)
DEFINEFIELD('PAYFULDESC','C',40,0)
DEFINEFIELD('PAYSOURCE','C',3,0)
DEFINEFIELD('PAYLOB','C',3,0)
DEFINETAG('PAYID','PAYID','',FALSE,FALSE)
)";

// The installed dictionary as it stood before the reference tables (they
// begin with PATIENT), with the stand-ins in their place.
std::string oldDictionary() {
  const std::string stru = readText(kestr::testing::kInstallStru);
  return stru.substr(0, stru.find("DEFINEFILE('PATIENT')")) + kOldStandIns;
}

// A demo installation under root: a new one, or one made before and then
// brought up to the dictionary by the structure update. Both get the demo
// data set where their tables are empty.
void MakeDemoInstallation(const std::string& root, bool madeBefore) {
  std::filesystem::create_directories(root + "/config");
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  const std::string server = root + "/server/", data = server + "datazen/", install = root + "/install/";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(install + "private");
  const std::string site =
      "[General]\r\nProductName=Kestr32\r\nCopyright=Copyright 2026 Corvane Technologies\r\n"
      "ClientLoadEditDatabaseLocal=0\r\nClientLoadLookupDatabaseLocal=0\r\nClientLoadIcd10DatabaseLocal=0\r\n"
      // Closing the window neither offers a backup nor packs.
      "PromptForBackupOnExit=0\r\nEnablePeriodicPackOnExit=0\r\n";
  std::ofstream(server + "KESTR32.INI", std::ios::binary) << site;
  std::ofstream(install + "KESTR32.INI", std::ios::binary) << site;
  std::ofstream(data + "BSPRCCTL.CTL");
  dbaccess::TCBEnv::Instance().ResetDefaults();
  if (madeBefore) {
    std::ofstream(server + "Stru.txt", std::ios::binary) << oldDictionary();
    const CreateTablesResult old = CreateTablesFromDictionary(data, server + "Stru.txt");
    ASSERT_TRUE(old.ok) << old.message;
    CreateTablesDatabase db(data, server + "Stru.txt");
    dbaccess::TCBTable payer;
    payer.DataBaseName = CreateTablesDatabase::kName;
    payer.SetFileAlias("PAYER");
    payer.Open();
    payer.AppendStart();
    payer.ReplaceString("PAYID", "OLD01");
    payer.ReplaceString("PAYFULDESC", "A PAYER KEYED BEFORE");
    ASSERT_TRUE(payer.AppendEnd());
    payer.Close();
    db.Close();
  }
  std::filesystem::copy_file(kestr::testing::kInstallStru, server + "Stru.txt", std::filesystem::copy_options::overwrite_existing);
  const CreateTablesResult r = CreateTablesFromDictionary(data, server + "Stru.txt");
  ASSERT_TRUE(r.ok) << r.message;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(kestr::testing::kSourceDir) + "/install/demo/data"))
    std::filesystem::copy_file(entry.path(), data + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
  const DemoDataResult d = LoadDemoData(data, server + "Stru.txt", std::string(kestr::testing::kSourceDir) + "/install/demo/tables");
  ASSERT_TRUE(d.ok) << d.message;
  auto& c = core::core();
  c.environment.programPath = install + "KESTR32";
  c.folders = {server, install, data, install + "private/", install};
  core::LoadSettings(c);
  c.settings.SkipSyncProgramExecutables = true;  // no program files on this server
}

// The main window over a demo installation of its own for the suite.
template <bool MadeBefore>
class DemoInstallationGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/shell_window_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    MakeDemoInstallation(root, MadeBefore);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(root); }

  void SetUp() override {
    platform::testing::testApp();
    dbaccess::TCBEnv::Instance().ResetDefaults();
    dbaccess::TCBEnv::Instance().ProgramFolder = core::core().folders.InstallDir;
  }
  // As the program does after its window: the NCCI loader the window
  // started is stopped and joined, so the process never exits while the
  // thread still decrypts the demo's edit archive (the crypto library
  // frees its state at exit).
  void TearDown() override {
    edits::ResetNcciLoaderState();
    core::ResetGlobalLists();
  }

  static void saveShot(QWidget& w, const char* name) {
    std::filesystem::create_directories(kestr::testing::kTestOutputDir);
    EXPECT_TRUE(w.grab().save(QString::fromLatin1(kestr::testing::kTestOutputDir) + QLatin1Char('/') + QLatin1String(name)));
  }

  static inline std::string root;
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
};
using ShellMainWindowGui = DemoInstallationGui<false>;

TEST_F(ShellMainWindowGui, CreatesOnAScratchInstallationWithItsButtonsAndMenus) {
  TfrmMenu window;
  ASSERT_FALSE(window.controller().state.startupFailed) << (ui.texts().empty() ? "" : ui.texts()[0]);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestr32 Claims Processing System"));
  EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Copyright 2026 Corvane Technologies"));
  EXPECT_EQ(window.AboutItem->text(), QStringLiteral("&About Kestr32"));
  // Defaults: portal and web link hidden, the rest closes up.
  auto* utility = window.findChild<QToolButton*>(QStringLiteral("cmdUtility"));
  ASSERT_NE(utility, nullptr);
  EXPECT_EQ(utility->x(), 4 + 6 * 44);
  EXPECT_TRUE(window.findChild<QToolButton*>(QStringLiteral("cmdBravellPortal"))->isHidden());
  EXPECT_EQ(window.SpeedPanel->width(), 4 + 8 * 44 + 4);
  EXPECT_FALSE(window.DebugMenu->menuAction()->isVisible());
  for (const char* name : {"FileExitItem", "Preferences1", "UpperLeft1", "LastPosition1", "AddUpdateUser1",
                           "SetSecurityOptions", "Logout1", "HelpTopics1", "AboutItem", "TestNetworkAnalyzerTrigger1"}) {
    EXPECT_NE(window.findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
  }

  window.show();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(window.running());
  EXPECT_TRUE(window.SystemTimer->isActive());
  saveShot(window, "main_window.png");

  // Ctrl+Alt+F9 shows the Debug menu for this run.
  QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier);
  QApplication::sendEvent(window.SpeedPanel, &f9);
  EXPECT_TRUE(window.DebugMenu->menuAction()->isVisible());

  // A protected button asks for the sign-on first.
  bool signOnShown = false, secondClickIgnored = false;
  QTimer::singleShot(300, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      signOnShown = true;
      saveShot(*dialog, "sign_on.png");
      // The busy rule: a second click while the first one's window is open does nothing.
      window.ClickButton(kButtonClaimUB92);
      secondClickIgnored = QApplication::activeModalWidget() == dialog;
      dialog->reject();
    }
  });
  window.ClickButton(kButtonFiles);
  EXPECT_TRUE(signOnShown);
  EXPECT_TRUE(secondClickIgnored);
  EXPECT_FALSE(window.controller().state.busy);
  EXPECT_TRUE(ui.texts().empty());  // a refused sign-on ends the command silently

  // Ctrl+Alt+F10 asks nothing once the superuser is authorized.
  core::core().IsSuperUser = true;
  bool asked = false;
  QTimer::singleShot(300, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      asked = true;
      modal->close();
    }
  });
  QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::ControlModifier | Qt::AltModifier);
  QApplication::sendEvent(window.SpeedPanel, &f10);
  QTest::qWait(400);
  EXPECT_FALSE(asked);
  core::core().IsSuperUser = false;

  // A database error in any window's slot reaches the main window's hook:
  // it is shown and asks for a reindex at the next start.
  ui.clear();
  core::core().DatabaseErrorOccurred = false;
  QTimer::singleShot(0, platform::guardedSlot([] { throw dbaccess::ECBError("The BCCLAIM file is not opened."); }));
  EXPECT_TRUE(QTest::qWaitFor([] { return core::core().DatabaseErrorOccurred; }, 60000));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_NE(ui.texts()[0].find("An unexpected database error [The BCCLAIM file is not opened.] has occurred."),
            std::string::npos);
  core::core().DatabaseErrorOccurred = false;

  // Nothing scheduled, nothing queued: the window closes without a question.
  ui.clear();
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(ui.texts().empty());
}

TEST_F(ShellMainWindowGui, ReferenceFilesOpensTheHubOnTheDemoData) {
  TfrmMenu window;
  core::core().SessionUserID = "DEMO";
  core::core().SessionRights.fill(true);
  std::vector<int> rows;
  bool opened = false;
  reference::parties::hub::referenceHubServices().Exec = [&](QDialog& d) {
    auto& hub = static_cast<reference::parties::hub::TfrmReference&>(d);
    opened = true;
    EXPECT_EQ(hub.windowTitle(), QStringLiteral("Reference File Maintenance"));
    for (int page = 0; page < 4; ++page) {
      hub.ShowPage(static_cast<reference::parties::hub::ReferencePage>(page));
      rows.push_back(hub.GridOf(static_cast<reference::parties::hub::ReferencePage>(page))->model()->rowCount());
    }
    return static_cast<int>(QDialog::Rejected);
  };
  window.ClickButton(kButtonFiles);
  reference::parties::hub::ResetReferenceHubServices();
  core::core().SessionRights.fill(false);
  core::core().SessionUserID.clear();
  EXPECT_TRUE(opened);
  ASSERT_EQ(rows.size(), 4u);
  for (int n : rows) EXPECT_GT(n, 0);  // every page of the demo has rows
  EXPECT_TRUE(ui.texts().empty()) << (ui.texts().empty() ? "" : ui.texts()[0]);
  window.close();
}

TEST_F(ShellMainWindowGui, HiddenEmailButtonConsumesItsShortcut) {
  core::settings().HideSendEMailButton = true;
  TfrmMenu window;
  core::settings().HideSendEMailButton = false;
  EXPECT_TRUE(window.findChild<QToolButton*>(QStringLiteral("cmdEmail"))->isHidden());
  EXPECT_EQ(window.SpeedPanel->width(), 4 + 7 * 44 + 4);  // ends 4 after cmdUtility
  QKeyEvent over(QEvent::ShortcutOverride, Qt::Key_E, Qt::AltModifier);
  QApplication::sendEvent(window.SpeedPanel, &over);
  EXPECT_TRUE(over.isAccepted());  // no menu mnemonic gets it
  QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::AltModifier);
  QApplication::sendEvent(window.SpeedPanel, &press);
  EXPECT_TRUE(ui.texts().empty());
  window.close();
}

// Send E-Mail with no mail program: the user is told what could not be opened.
TEST_F(ShellMainWindowGui, SendEMailWithNoMailProgramSaysSo) {
  core::settings().MailAddress = "support@example.com";
  std::vector<std::string> opened;
  const auto saved = core::gui::SetDocumentOpener([&](const std::string& target) {
    opened.push_back(target);
    return false;
  });
  TfrmMenu window;
  window.show();
  auto* email = window.findChild<QToolButton*>(QStringLiteral("cmdEmail"));
  ASSERT_NE(email, nullptr);
  ui.clear();
  QTest::mouseClick(email, Qt::LeftButton);
  core::gui::SetDocumentOpener(saved);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("mailto:support@example.com", 0), 0u) << opened[0];
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], "Unable to open a new e-mail message to support@example.com. No e-mail program is set up "
                           "on this workstation to send it.");
  window.close();
}

TEST_F(ShellMainWindowGui, TheSuperuserPasswordIsMaskedAsItIsTyped) {
  TfrmMenu window;
  core::core().IsSuperUser = false;
  bool asked = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<core::TfrmInputQuery*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    asked = true;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Superuser Authorization"));
    EXPECT_EQ(dialog->txtValue->echoMode(), QLineEdit::Password);
    dialog->reject();
  });
  window.SuperuserAuthorization();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(core::core().IsSuperUser);
  window.close();
}

TEST_F(ShellMainWindowGui, ToolTipsStayUpForTheHintHidePause) {
  core::settings().HintHidePauseMilliseconds = 200;
  TfrmMenu window;
  core::settings().HintHidePauseMilliseconds = 5000;
  window.show();
  QWidget tipped;
  tipped.setToolTip(QStringLiteral("a hint"));
  tipped.resize(50, 20);
  tipped.show();
  // Window activation closes a tip: it is over before the tip comes.
  QApplication::setActiveWindow(&tipped);
  QTest::qWait(100);
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), tipped.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&tipped, &help);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("a hint"));
  // Qt alone would keep so short a tip up for ten seconds.
  for (int waited = 0; waited < 4000 && QToolTip::isVisible(); waited += 50) QTest::qWait(50);
  EXPECT_FALSE(QToolTip::isVisible());
  window.close();
}

// The scheduling command hands the live schedule to its dialog, and the
// system timer's tick runs what is due without a box.
TEST_F(ShellMainWindowGui, TheScheduleIsEditedLiveAndRunByTheTimerUnattended) {
  TfrmMenu window;
  core::core().SessionUserID = "DEMO";
  core::core().SessionRights.fill(true);
  auto& live = admin::scheduleState();
  live = {};
  live.Activities[admin::kInstImport].Mode = 1;
  bool shown = false;
  QTimer::singleShot(300, [&] {
    auto* d = dynamic_cast<admin::qt::TfrmScheduler*>(QApplication::activeModalWidget());
    if (!d) return;
    shown = true;
    d->controls(true).BtnInitiateImport->click();
    d->reject();
  });
  window.ClickButton(kButtonSchedule);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(live.Activities[admin::kInstImport].Armed);  // Initiate counts although cancelled

  ui.clear();
  const double today = platform::delphi::Date();
  live.Activities[admin::kInstImport].LastRunDate = today - 1;
  {
    const platform::delphi::ScopedFixedClock clock(today + 19.0 / 24 + 15.0 / 86400);
    window.SystemTimerTimer();
  }
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_FALSE(live.Activities[admin::kInstImport].Armed);
  EXPECT_EQ(live.Activities[admin::kInstImport].LastRunDate, today);
  const std::string log = readText(core::core().folders.InstallDir + "BCCLMACT.LOG");
  EXPECT_NE(log.find("Initiating scheduled Institutional claim import run"), std::string::npos);
  EXPECT_NE(log.find("Warning: No map files have been selected for import."), std::string::npos);
  EXPECT_EQ(window.statusBar()->currentMessage(), QString());
  live = {};
  core::core().SessionRights.fill(false);
  core::core().SessionUserID.clear();
}

// A demo made before the reference tables existed: the structure update
// brings its tables up to the dictionary, keeps its rows, and the program
// starts on it.
using ShellMainWindowOldDemo = DemoInstallationGui<true>;

TEST_F(ShellMainWindowOldDemo, StartsOnTheTablesBroughtUpToTheDictionary) {
  {
    const std::string data = core::core().folders.DataDir;
    CreateTablesDatabase db(data, core::core().folders.ServerDir + "Stru.txt");
    dbaccess::TCBTable payer;
    payer.DataBaseName = CreateTablesDatabase::kName;
    payer.SetFileAlias("PAYER");
    payer.Open();
    EXPECT_EQ(payer.RecCount(), 1);  // the row keyed before; no demo rows mixed in
    payer.GoTop();
    EXPECT_EQ(payer.FieldAsString("PAYID"), "OLD01");
    EXPECT_EQ(payer.FieldAsString("PAYFULDESC"), "A PAYER KEYED BEFORE");
    EXPECT_GT(payer.FieldNo("PAYUSAGE"), 0);
    EXPECT_TRUE(payer.TagExists("BY_IDLOB"));
    payer.Close();
    dbaccess::TCBTable patient;
    patient.DataBaseName = CreateTablesDatabase::kName;
    patient.SetFileAlias("PATIENT");
    patient.Open();
    EXPECT_EQ(patient.RecCount(), 5);  // it was empty: the demo patients came in
    EXPECT_GT(patient.FieldNo("PT_TEA_ENM"), 0);
    patient.Close();
    db.Close();
  }
  TfrmMenu window;
  ASSERT_FALSE(window.controller().state.startupFailed) << (ui.texts().empty() ? "" : ui.texts()[0]);
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(window.running());
  window.close();
}

}  // namespace
}  // namespace shell
