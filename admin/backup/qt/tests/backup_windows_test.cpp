// The windows around a backup, offscreen, over a fixture installation with
// the real engine: the status lines of the progress events, the group
// choice, the registry notice, the prompt's Start Backup with its Cancel,
// and item failures answered No.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <random>

#include "admin/backup/qt/backup_windows.h"
#include "admin/backup/removable_media.h"
#include "core/access_lock.h"
#include "core/gui/small_windows.h"
#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace admin::backup::qt {
namespace {

namespace fs = std::filesystem;
using core::test_support::readFile;
using core::test_support::writeFile;
using platform::ModalResult;

// The directory is made on demand because the tests check that saving their pictures succeeds.
QString OutputPath(const char* name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + QStringLiteral("/") + QLatin1String(name);
}

// Answers boxes from a script and lets window messages run when asked.
class PumpingInteraction : public platform::RecordingInteraction {
 protected:
  // The cancel test depends on the real events being processed here: its timer has to fire while
  // the engine's blocking call is still on the stack.
  void runPendingMessages() override {
    RecordingInteraction::runPendingMessages();
    QApplication::processEvents();
  }
};

// Runs `fn` on the next modal dialog of type T once it is up.
template <class T>
void OnModal(std::function<void(T&)> fn) {
  // Has to be set up before the call that opens the dialog, since exec() blocks. The timer then
  // fires inside the dialog's own event loop and keeps polling until a modal window of type T is
  // active.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, fn] {
    if (auto* form = dynamic_cast<T*>(QApplication::activeModalWidget())) {
      // Stopped before fn runs, so events processed inside fn cannot start it a second time.
      // Deletion is deferred because this code is itself running from the timer's signal.
      timer->stop();
      timer->deleteLater();
      fn(*form);
    }
  });
  timer->start();
}

// The fixed seed gives the same bytes on each run. Random bytes hardly compress, which keeps the
// cancel test's backup long enough to interrupt: six files of 4u << 20 = 4,194,304 bytes make
// about 25 million bytes.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& ch : s) ch = static_cast<char>(gen() & 0xFF);
  return s;
}

class FakeUtilities : public BackupStatusWindow {
 public:
  // The window is shown because FindBackupStatusLabel passes over a label that is not visible. The
  // labels are its children and go with it.
  FakeUtilities() {
    backup = new QLabel(&window);
    restore = new QLabel(&window);
    window.show();
  }
  QLabel* BackupStatusLabel() override { return backup; }
  // An empty word plays the case without an active status tab, where there is no label to write
  // to.
  QLabel* RestoreStatusLabel(std::string& w) override {
    w = word;
    return word.empty() ? nullptr : restore;
  }
  QWidget window;
  QLabel* backup;
  QLabel* restore;
  std::string word = "Restore";
};

class BackupWindowsTest : public core::test_support::Installation {
 protected:
  void SetUp() override {
    // The application object has to exist before a test creates its first widget.
    platform::testing::testApp();
    Installation::SetUp();
    useFolders();
    c->ApplicationTitle = "Kestr32 Claims Processing System";
    // Keeps the pack step out of the prompt's runs; the options test ticks it by hand.
    c->settings.PackDatabaseBeforeBackup = false;
    writeFile(install + "KESTR32", "KESTR-FILE-VERSION=4.2.0.1 ");
    writeFile(server + "KESTR32.INI", "[General]\r\nProductName=Kestr32\r\n");
    writeFile(data + "BACKMAP.CTL", "[DATAZEN]\r\n*.DBF=0\r\nXBCLOG\\DETAIL\\*.*=0\r\n");
    writeFile(data + "BCCLAIM.DBF", std::string(20000, 'C'));
    writeFile(data + "PATIENT.DBF", "patients");
    fs::create_directories(data + "XBCLOG/DETAIL");
    writeFile(data + "XBCLOG/DETAIL/B0001.LOG", "detail");
    // Writing one value puts a settings store on the disk for the backup to export. The registry
    // test replaces that store and later writes the same value back.
    user().writeString("General", "Probe", "1");
    destination = root + "/backups/";
    fs::create_directories(destination);
    // The prompt takes its first path from this setting.
    c->settings.DatabaseBackupPath = destination;
  }
  // Both setters change state that outlasts the test. Resetting them here also covers a test that
  // stops at a failed ASSERT, which would otherwise leave a pointer to a destroyed FakeUtilities
  // behind.
  void TearDown() override {
    SetSystemUtilitiesStatusWindow(nullptr);
    SetMountTableSource(nullptr);
    Installation::TearDown();
  }
  // The context keeps a reference to events, so the events object has to outlive the context made
  // from it.
  BackupContext Context(BackupEvents& events) { return BackupContext{*c, ui, state, events}; }

  PumpingInteraction ui;
  BackupRunState state;
  std::string destination;
};

TEST_F(BackupWindowsTest, BackupProgressGoesToTheFirstVisibleStatusLine) {
  QtBackupEvents events(*c, ui);
  core::UserAccessControl access(*c);
  {
    // Only the simple progress window: its second line.
    core::gui::TfrmSimpleProgress progress;
    progress.show();
    // The text follows the step and not the percentage passed: from step 5, a call with 7 reads "5
    // percent".
    state.BackupProgressStep = 5;
    events.Progress(state, 7, false);
    EXPECT_EQ(progress.lblProgress2->text(), QStringLiteral("Status: Backup is 5 percent complete ..."));

    // The prompt's line comes before it.
    TfrmBackupPrompt prompt(*c, access, state);
    prompt.show();
    events.Progress(state, 100, false);
    EXPECT_EQ(prompt.lblBackupProgress->text(), QStringLiteral("Status: Saving archive to destination drive ..."));
    // The old text shows that the second call wrote to the prompt's label alone, although both
    // windows were visible.
    EXPECT_EQ(progress.lblProgress2->text(), QStringLiteral("Status: Backup is 5 percent complete ..."));

    // System Utilities' line comes first.
    FakeUtilities utilities;
    SetSystemUtilitiesStatusWindow(&utilities);
    // The call with 100 moved the state on to the saving text, so the step is put back before the
    // same call is repeated.
    state.BackupProgressStep = 5;
    events.Progress(state, 7, false);
    EXPECT_EQ(utilities.backup->text(), QStringLiteral("Status: Backup is 5 percent complete ..."));
    SetSystemUtilitiesStatusWindow(nullptr);
  }
  // The windows of the block are gone by now: the prompt's pointer cleared itself and the
  // utilities pointer was reset by hand.
  EXPECT_EQ(FindBackupStatusLabel(), nullptr);
}

TEST_F(BackupWindowsTest, RestoreFromRemovableMediaShowsTheInProgressText) {
  // The archive to restore is made with events that need no window, so the label checked later
  // holds nothing but the restore's text.
  UnattendedBackupEvents quiet(*c);
  BackupContext made = Context(quiet);
  ASSERT_TRUE(BackupCompleteSystem(made, destination, TBackupContentOptions{}, true));
  // The backup folder is now a mounted removable disk.
  c->settings.EnableRemovableMediaBackups = true;
  SetMountTableSource([this] {
    return MountTable{{"/", "/dev/sda1", false}, {destination, "/dev/sdb1", true}};
  });
  FakeUtilities utilities;
  SetSystemUtilitiesStatusWindow(&utilities);
  // Extract is the process type for both runs below, the restore and the validation.
  QtBackupEvents events(*c, ui, ZipProcessType::Extract);
  BackupContext ctx = Context(events);
  ASSERT_TRUE(RestoreCompleteSystem(ctx, destination, false)) << testing::PrintToString(ui.texts());
  EXPECT_EQ(utilities.restore->text(), QStringLiteral("Status: Restore operation in progress ..."));

  // Validation on the Validate tab counts in percent from a fixed disk.
  SetMountTableSource(nullptr);
  c->settings.EnableRemovableMediaBackups = false;
  // The word travels through RestoreStatusLabel into the text, so changing it here is enough to
  // turn "Restore" into "Validate" in the line expected below.
  utilities.word = "Validate";
  TBackupDetails details;
  ASSERT_TRUE(ValidateCompleteBackup(ctx, destination, details));
  EXPECT_EQ(utilities.restore->text(), QStringLiteral("Status: Validate is 100 percent complete ..."));
}

TEST_F(BackupWindowsTest, RestoreGroupsNeedTheirRequiredFilesAndSelectAllLeavesDisabledOnesAlone) {
  // Group 0 has every required file but none of its optional ones; the
  // patient group lacks its required memo.
  std::vector<std::string> files = {"BCCLAIM.DBF", "BCCLAIM.MDX", "BCCLAIM.DBT", "BCCCODES.DBF", "BCCCODES.MDX",
                                    "BCCPAYER.DBF", "BCCPAYER.MDX", "BCLINES.DBF", "BCLINES.MDX", "BCCPYMNT.DBF",
                                    "BCCPYMNT.MDX", "BCCPYMNT.DBT", "patient.dbf", "PATIENT.MDX"};
  // Each flag starts as the opposite of what is expected, so the checks fail if the dialog never
  // came up and the function below never ran.
  bool checkedDisabled = true, enabledClaims = false, disabledPatients = false;
  OnModal<TfrmSelectDatabaseFiles>([&](TfrmSelectDatabaseFiles& form) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Restore Database File Selection"));
    EXPECT_EQ(form.lblBackupRestore->text(), QStringLiteral("Select the desired database files to be restored:"));
    enabledClaims = form.CheckListDatabaseFiles->item(0)->flags().testFlag(Qt::ItemIsEnabled);
    disabledPatients = !form.CheckListDatabaseFiles->item(7)->flags().testFlag(Qt::ItemIsEnabled);
    // A real click, so the button's connection is tested along with BtnSelectAllClick.
    form.BtnSelectAll->click();
    checkedDisabled = form.CheckListDatabaseFiles->item(7)->checkState() == Qt::Checked;
    EXPECT_TRUE(form.grab().save(OutputPath("backup_select_restore_files.png")));
    form.BtnOK->click();
  });
  ASSERT_TRUE(SelectRestoreDatabaseFiles(files));
  EXPECT_TRUE(enabledClaims);
  EXPECT_TRUE(disabledPatients);
  EXPECT_FALSE(checkedDisabled);
  ASSERT_EQ(files.size(), 24u);  // group 0 whole, optional files included
  EXPECT_EQ(files.front(), "BCCLAIM.DBF");
  EXPECT_EQ(files.back(), "BCRECID.MDX");

  // The backup choice: all groups, unchecked, without Select All.
  OnModal<TfrmSelectDatabaseFiles>([&](TfrmSelectDatabaseFiles& form) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Backup Database File Selection"));
    EXPECT_FALSE(form.BtnSelectAll->isVisible());
    // Row 11 is the group of the two SUBMIT files expected below, which checks that row numbers
    // and group numbers agree.
    form.CheckListDatabaseFiles->item(11)->setCheckState(Qt::Checked);
    form.BtnOK->click();
  });
  // files still holds the 24 names of the restore choice, so the exact comparison below also
  // proves that they were dropped.
  ASSERT_TRUE(SelectBackupDatabaseFiles(files));
  EXPECT_EQ(files, (std::vector<std::string>{"SUBMIT.DBF", "SUBMIT.MDX"}));
}

TEST_F(BackupWindowsTest, RegistryNoticeTickedTurnsTheWarningOffUntilTheNextExport) {
  // The settings store cannot be read: the export fails.
  const fs::path store = fs::path(root) / "config" / "Corvane Technologies" / "Kestr32.ini";
  fs::remove(store);
  // A directory under the store's name cannot be read as a file, whatever rights the test runs
  // with, so the export fails reliably.
  fs::create_directories(store);
  c->settings.BackupRegistryFailureNotifyRequired = true;
  QtBackupEvents events(*c, ui);
  BackupContext ctx = Context(events);
  // The notice comes up from inside BackupCompleteSystem, so its answer has to be waiting before
  // that call.
  OnModal<TfrmRegistryBackupFailureNotify>([](TfrmRegistryBackupFailureNotify& form) {
    EXPECT_TRUE(form.grab().save(OutputPath("backup_registry_notice.png")));
    form.chkDoNotPromptAgain->setChecked(true);
    form.BtnYes->click();
  });
  // Yes lets the backup go on to success without the registry settings.
  ASSERT_TRUE(BackupCompleteSystem(ctx, destination, TBackupContentOptions{}, true));
  EXPECT_FALSE(c->settings.BackupRegistryFailureNotifyRequired);

  fs::remove_all(store);
  user().writeString("General", "Probe", "1");
  ASSERT_TRUE(BackupCompleteSystem(ctx, destination, TBackupContentOptions{}, true));
  // The export worked this time, and that switched the warning back on although the user had
  // ticked it away.
  EXPECT_TRUE(c->settings.BackupRegistryFailureNotifyRequired);

  // No leaves the setting and stops the run.
  bool notify = true;
  OnModal<TfrmRegistryBackupFailureNotify>([](TfrmRegistryBackupFailureNotify& form) {
    form.chkDoNotPromptAgain->setChecked(true);
    form.BtnNo->click();
  });
  // Calls the window function directly with a local flag, so neither the engine nor the stored
  // setting takes part.
  EXPECT_FALSE(AskOmitRegistrySettings(notify));
  EXPECT_TRUE(notify);
}

TEST_F(BackupWindowsTest, ItemFailureAnsweredNoAbortsTheRunWithItsLogLine) {
  // Two files whose names differ only in case cannot both be stored.
  writeFile(data + "XBCLOG/DETAIL/b0001.log", "twin");
  QtBackupEvents events(*c, ui);
  BackupContext ctx = Context(events);
  // Queued beforehand, because the question is asked in the middle of the blocking call.
  ui.answerNext(ModalResult::no);
  EXPECT_FALSE(BackupCompleteSystem(ctx, destination, TBackupContentOptions{}, true));
  EXPECT_TRUE(state.Aborted);
  EXPECT_TRUE(state.ItemFailed);
  ASSERT_FALSE(ui.calls().empty());
  EXPECT_EQ(ui.calls().back().buttons, platform::kYesNo);
  EXPECT_NE(ui.calls().back().text.find(" Do you want to continue the backup operation?"), std::string::npos);
  EXPECT_NE(readFile(install + "BCCLMACT.LOG").find("Cannot add '"), std::string::npos);
  // The aborted run leaves no archive under the final name, not even a partial one.
  EXPECT_FALSE(fs::exists(destination + "KESTRPBK.ZIP"));
}

class BackupPromptTest : public BackupWindowsTest {
 protected:
  void SetUp() override {
    BackupWindowsTest::SetUp();
    access = std::make_unique<core::UserAccessControl>(*c);
    // The prompt asks for exclusive access on behalf of a session that is already signed on, so
    // this comes first. A failed ASSERT here skips the test body.
    ASSERT_TRUE(access->RegisterUserSession());
  }
  void TearDown() override {
    // access was built on the core object of the base fixture, so it has to go before the base is
    // torn down.
    access.reset();
    BackupWindowsTest::TearDown();
  }
  std::unique_ptr<core::UserAccessControl> access;
};

TEST_F(BackupPromptTest, InvalidDestinationAndRefusedAccessKeepThePromptOpenAndUnchanged) {
  // Has to stand before the prompt, whose constructor and host take the interaction that is
  // current at that moment.
  platform::ScopedInteraction scoped(ui);
  TfrmBackupPrompt prompt(*c, *access, state);
  prompt.show();
  writeFile(root + "/afile", "x");
  // A folder below a regular file cannot exist or be created, so this destination is invalid
  // whatever the rights.
  prompt.BackupPath->setText(QString::fromStdString(root + "/afile/sub/"));
  prompt.BtnBackup->click();
  ASSERT_EQ(ui.texts().size(), 1u);
  // rfind with position 0 compares at the start alone, so this checks the beginning of the message
  // and leaves the reason in the brackets open.
  EXPECT_EQ(ui.texts()[0].rfind("The specified backup destination drive/folder is invalid. [", 0), 0u);
  EXPECT_TRUE(prompt.isVisible());
  EXPECT_TRUE(prompt.BtnBackup->isVisible());
  EXPECT_TRUE(prompt.BackupPath->isEnabled());

  // A second process signed on: exclusive access is refused.
  int ready[2], done[2];
  // Two pipes keep the processes in step: through ready the child reports that it has signed on,
  // and through done the parent tells it that it may leave.
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    core::UserAccessControl other(*c);
    const char ok = other.RegisterUserSession() ? '1' : '0';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
    char byte;
    // The child waits here with its session held until the parent has tried for access. It leaves
    // through _exit, so the exit handlers and test objects inherited from the parent do not run a
    // second time.
    if (::read(done[0], &byte, 1) != 1) ::_exit(3);
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child has signed on; a click before that could find the system free.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  prompt.BackupPath->setText(QString::fromStdString(destination));
  prompt.BtnBackup->click();
  const char byte = 'x';
  // Sent after the click, so the other session was certainly present when access was requested.
  EXPECT_EQ(::write(done[1], &byte, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(ui.texts().size(), 2u);
  EXPECT_EQ(ui.texts()[1],
            "Backup operations require exclusive access to the Kestr32 Claims Processing System system. You may wait "
            "for all other users to exit the program or cancel the backup.");
  EXPECT_TRUE(prompt.isVisible());
  EXPECT_TRUE(prompt.BtnBackup->isVisible());
  EXPECT_FALSE(fs::exists(destination + "KESTRPBK.ZIP"));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST_F(BackupPromptTest, GrantedAccessClosesThePromptEvenWhenTheConfirmationIsRefused) {
  platform::ScopedInteraction scoped(ui);
  TfrmBackupPrompt prompt(*c, *access, state);
  prompt.show();
  // Answers the question that comes after exclusive access was granted, so the run ends before
  // anything is written.
  ui.answerNext(ModalResult::cancel);
  prompt.BtnBackup->click();
  EXPECT_FALSE(prompt.isVisible());
  EXPECT_EQ(prompt.result(), QDialog::Accepted);
  EXPECT_FALSE(fs::exists(destination + "KESTRPBK.ZIP"));
  // The access was given back.
  EXPECT_EQ(access->AcquireExclusiveSystemAccess(false), 0);
}

TEST_F(BackupPromptTest, CreationOptionsReminderAndFirstActivation) {
  // Leaving one kind of file out is what brings up the partial backup reminder checked below.
  c->settings.IncludeArchivedEmcFilesInBackup = false;
  c->settings.IncludeAllFilesInBackup = true;
  TfrmBackupPrompt prompt(*c, *access, state);
  EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Perform System Backup?"));
  EXPECT_EQ(prompt.property("HelpContext").toInt(), 29);
  EXPECT_EQ(prompt.BackupPath->text().toStdString(), destination);
  EXPECT_TRUE(prompt.chkBackupComplete->isChecked());
  EXPECT_EQ(prompt.lblPartialBackupWarning->text().toStdString(), kPartialBackupReminderText);
  // Before the first activation a change of the box is not the user's.
  prompt.chkBackupComplete->setChecked(false);
  EXPECT_TRUE(prompt.Model.Options[kIncludeAllFiles]);
  prompt.show();
  // The box is still unticked from the step before the show. Without this tick, the next line
  // would change nothing and send no toggled signal.
  prompt.chkBackupComplete->setChecked(true);
  prompt.chkBackupComplete->setChecked(false);
  EXPECT_FALSE(prompt.Model.Options[kIncludeAllFiles]);

  // The options dialog: its conditional boxes, and its boxes copied back.
  c->settings.EnableUB92ClaimArchiving = false;
  c->settings.Enable1500ClaimArchiving = false;
  OnModal<TfrmBackupOptions>([](TfrmBackupOptions& form) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Backup Options"));
    EXPECT_FALSE(form.chkIncludeClaimArchivesInBackup->isEnabled());
    EXPECT_FALSE(form.chkIncludeReportArchives->isEnabled());
    EXPECT_TRUE(form.chkIncludeArchivedEmcFiles->isEnabled());
    EXPECT_TRUE(form.grab().save(OutputPath("backup_options.png")));
    form.chkIncludeArchivedEmcFiles->setChecked(true);
    form.chkPackDatabaseFilesBeforeBackup->setChecked(true);
    form.BtnOK->click();
  });
  prompt.BtnBackupOptions->click();
  EXPECT_TRUE(prompt.Model.Options[kIncludeArchivedEmcFiles]);
  EXPECT_TRUE(prompt.Model.PackBeforeBackup);
  EXPECT_TRUE(prompt.lblPartialBackupWarning->text().isEmpty());
  EXPECT_FALSE(c->settings.IncludeArchivedEmcFilesInBackup);  // the prompt's own copy

  // The folder choice.
  QString title;
  // Takes the place of the folder dialog, which would otherwise block the click below.
  prompt.chooseFolder = [&](const QString& t, const QString&) {
    title = t;
    return QString::fromStdString(root + "/elsewhere");
  };
  prompt.BtnBackupPath->click();
  EXPECT_EQ(title, QStringLiteral("Select Backup Destination Directory"));
  EXPECT_EQ(prompt.BackupPath->text().toStdString(), root + "/elsewhere/");
  prompt.BackupPath->setText(QString::fromStdString(destination));
  EXPECT_TRUE(prompt.grab().save(OutputPath("backup_prompt.png")));
}

TEST_F(BackupPromptTest, CancelDuringTheRunStopsItAndKeepsTheOldArchive) {
  // A large fixture, and an archive of an earlier backup.
  for (int i = 0; i < 6; ++i) writeFile(data + "BIG" + std::to_string(i) + ".DBF", RandomBytes(4u << 20, i));
  // A readable text in place of a real archive, so any change to the file shows at the end.
  writeFile(destination + "KESTRPBK.ZIP", "the old archive");
  platform::ScopedInteraction scoped(ui);
  TfrmBackupPrompt prompt(*c, *access, state);
  prompt.show();
  bool shot = false, cancelLive = false;
  QTimer watch;
  // An interval of zero fires whenever events are processed, so the run's short message pumps are
  // enough to reach it.
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Waits for the first percentage, which shows that the engine is at work and not still
    // preparing.
    if (!prompt.lblBackupProgress->text().contains(QStringLiteral("percent"))) return;
    watch.stop();
    shot = prompt.grab().save(OutputPath("backup_prompt_running.png"));
    // Checks what EnterRunning did: the run's Cancel is live, the prompt's own Cancel is greyed
    // and Start Backup is hidden.
    cancelLive = prompt.BtnCancelRun->isVisible() && prompt.BtnCancelRun->isEnabled() &&
                 !prompt.BtnCancel->isEnabled() && !prompt.BtnBackup->isVisible();
    prompt.BtnCancelRun->click();
  });
  watch.start();
  ui.answerNext(ModalResult::ok);
  // Returns after the whole run; the watch timer acts from within this call.
  prompt.BtnBackup->click();
  EXPECT_TRUE(shot);
  EXPECT_TRUE(cancelLive);
  EXPECT_TRUE(state.Aborted);
  EXPECT_EQ(ui.texts().back(), "The backup operation has been cancelled at the user's request.");
  EXPECT_FALSE(prompt.isVisible());
  EXPECT_EQ(readFile(destination + "KESTRPBK.ZIP"), "the old archive");
  // Nothing but the old archive may remain, so a cancelled run also has to remove any work file it
  // made in the destination.
  for (const auto& e : fs::directory_iterator(destination)) {
    EXPECT_EQ(e.path().filename(), "KESTRPBK.ZIP");
  }
}

TEST_F(BackupPromptTest, StartBackupWritesTheArchive) {
  platform::ScopedInteraction scoped(ui);
  TfrmBackupPrompt prompt(*c, *access, state);
  prompt.show();
  ui.answerNext(ModalResult::ok);
  prompt.BtnBackup->click();
  EXPECT_EQ(ui.texts().back(), "The backup operation has completed successfully.");
  EXPECT_TRUE(fs::exists(destination + "KESTRPBK.ZIP"));
  // The run state belongs to the caller, so this mark is still there once the prompt is gone.
  EXPECT_TRUE(state.SkipBackupPromptOnClose);
  EXPECT_EQ(c->settings.DatabaseBackupPath, destination);
}

TEST_F(BackupWindowsTest, DiskRequestTextsAndFocus) {
  // The two values cover both texts: an ordinary disk number, and 999 for the last disk of the
  // set.
  for (int disk : {1, 999}) {
    QString caption, label;
    bool focused = false;
    OnModal<TfrmBackupNextDisk>([&](TfrmBackupNextDisk& form) {
      caption = form.windowTitle();
      label = form.Label1->text();
      // The window may not be active yet offscreen: the focus it gives OK is its focus widget.
      focused = form.focusWidget() == form.BtnOK;
      EXPECT_TRUE(form.grab().save(OutputPath(disk == 1 ? "backup_next_disk.png" : "backup_last_disk.png")));
      form.BtnCancel->click();
    });
    EXPECT_FALSE(AskForDisk(disk));
    EXPECT_EQ(caption, disk == 1 ? QStringLiteral("Next Disk Request") : QStringLiteral("Last Disk Request"));
    // The last disk's text has a plain newline because showEvent took the carriage return out.
    EXPECT_EQ(label, disk == 1 ? QStringLiteral("Please insert disk 1 and press the ENTER key to continue.")
                               : QStringLiteral("Please insert the last disk in the spanned set\nand press the "
                                                "ENTER key to continue."));
    EXPECT_TRUE(focused);
  }
  // The events' request: Cancel refuses the disk.
  QtBackupEvents events(*c, ui);
  // Replaces the window, so the event's own result is tested: state is not aborted here, and the
  // false comes from this answer.
  events.askDisk = [](int) { return false; };
  EXPECT_FALSE(events.RequestBlankDisk(state, 1));
}

}  // namespace
}  // namespace admin::backup::qt
