// System Utilities offscreen over a fixture installation: the pages by mode
// and rights, the group selection, the selected-files backup, a validation
// while another process is signed on, and the close query.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "admin/utilities/qt/system_utilities_window.h"
#include "core/access_lock.h"
#include "core/session_rights.h"
#include "core/table_catalogue.h"
#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace admin::utilities::qt {
namespace {

namespace fs = std::filesystem;
using core::test_support::writeFile;
using platform::ModalResult;

// Creates the output folder before handing out the path, because QPixmap::save does not make
// missing folders and would just return false.
QString OutputPath(const char* name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + QStringLiteral("/") + QLatin1String(name);
}

class SystemUtilitiesTest : public core::test_support::Installation {
 protected:
  // The order matters. The application object must exist before a QWidget is built, and the base
  // SetUp runs before c and the folder strings are used. After that the installation gets its
  // files, settings and rights, with every session right granted; a test that needs less takes
  // rights away itself.
  void SetUp() override {
    platform::testing::testApp();
    Installation::SetUp();
    useFolders();
    c->ApplicationTitle = "Kestr32 Claims Processing System";
    // No pack runs before a backup by default. The test that needs one sets PackBeforeBackup on
    // its own form.
    c->settings.PackDatabaseBeforeBackup = false;
    c->SessionRights.fill(true);
    writeFile(install + "KESTR32", "KESTR-FILE-VERSION=4.2.0.1 ");
    writeFile(server + "KESTR32.INI", "[General]\r\nProductName=Kestr32\r\n");
    writeFile(data + "BACKMAP.CTL", "[DATAZEN]\r\n*.DBF=0\r\n");
    writeFile(data + "BCCLAIM.DBF", std::string(2000, 'C'));
    writeFile(data + "PATIENT.DBF", "patients");
    destination = root + "/backups/";
    fs::create_directories(destination);
    c->settings.DatabaseBackupPath = destination;
    c->settings.DatabaseRestorePath = destination;
    // The catalogue is reached by reference and outlives the fixture, so it is copied before being
    // cleared and TearDown puts the copy back. Without that, later tests in the same process would
    // see these five entries.
    saved = core::TableCatalog();
    core::TableCatalog().clear();
    // Four entries are maintainable and SYSID is not, which gives the row counts the tests expect:
    // 4 normally and 5 with ShowAllTables.
    for (const auto& [name, description, maintain] :
         std::vector<std::tuple<std::string, std::string, bool>>{{"BCCLAIM.DBF", "BCCLAIM Institutional Claims", true},
                                                                 {"BSCLAIM.DBF", "BSCLAIM Professional Claims", true},
                                                                 {"BSROSTER.DBF", "BSROSTER Roster Billing", true},
                                                                 {"PATIENT.DBF", "PATIENT Patients", true},
                                                                 {"SYSID.DBF", "SYSID Counters", false}}) {
      core::TableCatalogEntry e;
      e.Name = name;
      e.Info.Description = description;
      e.Info.UserCanMaintain = maintain;
      core::TableCatalog().push_back(e);
    }
  }
  void TearDown() override {
    core::TableCatalog() = saved;
    Installation::TearDown();
  }
  // Reads the selection by row number, so row i of the list box must describe the same file as
  // entry i of form.Tables. A change that sorts one without the other makes this return wrong
  // names.
  std::vector<std::string> Selected(TfrmDataDictC& form) {
    std::vector<std::string> names;
    for (int i = 0; i < form.TableListBox->count(); ++i)
      if (form.TableListBox->item(i)->isSelected()) names.push_back(form.Tables[static_cast<std::size_t>(i)].FileName);
    return names;
  }
  // Asks the tab bar instead of the page, since a page that is not the current one counts as
  // hidden even when its tab is there. This also works before the form is shown.
  static bool TabShown(QTabWidget* tabs, QWidget* page) { return tabs->isTabVisible(tabs->indexOf(page)); }

  // Records the texts shown and hands out the answers queued with answerNext. A test has to put it
  // in place with a ScopedInteraction before the form asks something.
  platform::RecordingInteraction ui;
  // The form holds this by reference, so a test can read the outcome of a restore here after the
  // dialog has closed.
  backup::BackupRunState state;
  std::string destination;
  core::TableCatalogList saved;
};

// A new form is built for each combination of rights and mode, and the tabs are checked on the
// freshly built form.
TEST_F(SystemUtilitiesTest, PagesByModeAndRights) {
  platform::ScopedInteraction scoped(ui);
  core::UserAccessControl access(*c);
  {
    TfrmDataDictC form(*c, access, state);
    EXPECT_TRUE(TabShown(form.PageControl1, form.SheetFileMaintenance));
    EXPECT_TRUE(TabShown(form.PageControlBackupRestore, form.tabRestore));
    // isVisibleTo tells whether the box would appear once the form is shown. Plain isVisible would
    // be false for every child here, as the form has not been shown yet, and the check would prove
    // nothing.
    EXPECT_FALSE(form.chkIncludeSelectedDatabaseFiles->isVisibleTo(&form));
    form.show();
    for (auto [page, name] : {std::pair{form.tabBackup, "system_utilities_backup.png"},
                              std::pair{form.tabValidate, "system_utilities_validate.png"},
                              std::pair{form.tabRestore, "system_utilities_restore.png"}}) {
      form.PageControlBackupRestore->setCurrentWidget(page);
      EXPECT_TRUE(form.grab().save(OutputPath(name)));
    }
    form.PageControl1->setCurrentWidget(form.SheetFileMaintenance);
    EXPECT_EQ(form.TableListBox->count(), 4);  // SYSID is not maintainable
    EXPECT_TRUE(form.grab().save(OutputPath("system_utilities_file_maintenance.png")));
    // Setting the flag does not touch the list by itself; FillTableList has to run again before
    // the fifth row appears.
    form.ShowAllTables = true;
    form.FillTableList();
    EXPECT_EQ(form.TableListBox->count(), 5);
  }
  c->SessionRights[core::kRightPerformDatabaseMaintenance] = false;
  c->SessionRights[core::kRightPerformSystemRestores] = false;
  {
    TfrmDataDictC form(*c, access, state);
    EXPECT_FALSE(TabShown(form.PageControl1, form.SheetFileMaintenance));
    EXPECT_FALSE(TabShown(form.PageControlBackupRestore, form.tabRestore));
  }
  // The two rights taken away above are still off, yet the restore tab must now be shown: in this
  // mode it does not depend on the restore right. File maintenance stays hidden and its list stays
  // empty.
  c->modes.RestoreMode = true;
  {
    TfrmDataDictC form(*c, access, state);
    EXPECT_FALSE(TabShown(form.PageControl1, form.SheetFileMaintenance));
    EXPECT_FALSE(TabShown(form.PageControlBackupRestore, form.tabBackup));
    EXPECT_TRUE(TabShown(form.PageControlBackupRestore, form.tabRestore));
    EXPECT_EQ(form.TableListBox->count(), 0);
  }
}

TEST_F(SystemUtilitiesTest, GroupSelectionSelectsItsFilesAndAClickReturnsToManual) {
  platform::ScopedInteraction scoped(ui);
  core::UserAccessControl access(*c);
  TfrmDataDictC form(*c, access, state);
  // Group 5 holds the professional claim files. Of the four rows only BSCLAIM.DBF belongs to it;
  // BSROSTER.DBF is in group 6 and must stay unselected.
  form.cbMaintainGroupSelection->setCurrentIndex(5);
  form.cbMaintainGroupSelectionChange(5);
  EXPECT_EQ(Selected(form), std::vector<std::string>{"BSCLAIM.DBF"});
  // Group 8 takes the files that no other group names. BCCLAIM is in group 1, BSCLAIM in 5 and
  // BSROSTER in 6, so PATIENT.DBF is what remains, and the earlier selection of BSCLAIM must be
  // gone.
  form.cbMaintainGroupSelectionChange(8);
  EXPECT_EQ(Selected(form), std::vector<std::string>{"PATIENT.DBF"});
  form.TableListBoxClick();
  EXPECT_EQ(form.cbMaintainGroupSelection->currentIndex(), 0);
  // Nothing selected: the warning, nothing run.
  form.cmdUnTagClick();
  form.RunMaintenance(MaintenanceCommand::Pack);
  EXPECT_EQ(ui.texts().back(), "Please select one or more database files before performing this operation.");
}

TEST_F(SystemUtilitiesTest, SelectedFilesBackupWritesThePartialArchiveAndValidatesWhileOthersAreSignedOn) {
  platform::ScopedInteraction scoped(ui);
  core::UserAccessControl access(*c);
  ASSERT_TRUE(access.RegisterUserSession());
  c->IsSuperUser = true;
  TfrmDataDictC form(*c, access, state);
  // Stands in for the group choice: it fills in the files and returns true, as if the user had
  // accepted.
  form.selectBackupFiles = [](std::vector<std::string>& files) {
    files = {"BCCLAIM.DBF"};
    return true;
  };
  // setChecked does not emit clicked, so the click handler is called by hand on the next line.
  form.chkIncludeSelectedDatabaseFiles->setChecked(true);
  form.chkIncludeSelectedDatabaseFilesClick();
  EXPECT_FALSE(form.chkBackupComplete->isEnabled());
  // Answers are queued before the click because the handler asks its questions while it runs, and
  // the test gets control back only after it returns.
  ui.answerNext(ModalResult::ok);
  form.BtnBackupClick();
  // A selected-files backup has its own archive name, KESTRSBK.ZIP; the complete backup in the
  // tests below writes KESTRPBK.ZIP.
  EXPECT_TRUE(fs::exists(destination + "KESTRSBK.ZIP")) << testing::PrintToString(ui.texts());
  EXPECT_EQ(ui.texts().back(), "The backup operation has completed successfully.");

  // The validation takes no exclusive access: a second process signed on
  // does not stop it.
  int ready[2], done[2];
  // Two pipes keep the processes in step without sleeping: the child reports on ready that it has
  // signed on, and waits on done until the parent has finished validating.
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child registers through an access object of its own, so that it counts as a second
    // signed-on process and not as the parent's session.
    core::UserAccessControl other(*c);
    const char ok = other.RegisterUserSession() ? '1' : '0';
    // The child leaves through _exit on every path, so the fixture's teardown and the test
    // runner's exit code do not run a second time in the copied process.
    if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
    char byte;
    // Blocks until the parent writes its byte, which keeps the child alive and signed on during
    // the validation.
    if (::read(done[0], &byte, 1) != 1) ::_exit(3);
    ::_exit(0);
  }
  char signedOn = 0;
  ASSERT_EQ(::read(ready[0], &signedOn, 1), 1);
  ASSERT_EQ(signedOn, '1');
  // Proves that the other session really counts: exclusive access is refused with a negative
  // result, so the validation below cannot have succeeded by obtaining it.
  EXPECT_LT(access.AcquireExclusiveSystemAccess(false), 0);
  ui.answerNext(ModalResult::ok);  // partial archive only: the supervision question
  ui.answerNext(ModalResult::ok);  // ready to validate
  form.PageControlBackupRestore->setCurrentWidget(form.tabValidate);
  form.BtnValidateClick();
  const char byte = 'x';
  // Lets the child go; waitpid then collects it before the pipe ends are closed.
  EXPECT_EQ(::write(done[1], &byte, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  const std::string result = ui.texts().back();
  EXPECT_NE(result.find("The validation operation has completed successfully:"), std::string::npos) << result;
  EXPECT_NE(result.find("    Contents: Selected database files"), std::string::npos) << result;
}

TEST_F(SystemUtilitiesTest, ASuccessfulRestoreClosesTheDialogItself) {
  platform::ScopedInteraction scoped(ui);
  core::UserAccessControl access(*c);
  ASSERT_TRUE(access.RegisterUserSession());
  TfrmDataDictC form(*c, access, state);
  form.show();
  // Leaves the box checked whatever its starting state: from unchecked the first click is enough,
  // from checked the first click clears it and the second sets it again.
  form.chkBackupComplete->click();
  if (!form.chkBackupComplete->isChecked()) form.chkBackupComplete->click();
  ui.answerNext(ModalResult::ok);  // ready to back up
  form.BtnBackupClick();
  ASSERT_TRUE(fs::exists(destination + "KESTRPBK.ZIP")) << testing::PrintToString(ui.texts());
  // Queued ahead, since the restore asks its questions inside the click handler.
  for (int i = 0; i < 4; ++i) ui.answerNext(ModalResult::ok);  // the restore's questions
  form.PageControlBackupRestore->setCurrentWidget(form.tabRestore);
  form.BtnRestoreClick();
  ASSERT_TRUE(state.RestoreCompleted) << testing::PrintToString(ui.texts());
  // Nothing here pressed Close, so a hidden form with an Accepted result shows that the restore
  // handler ended the dialog.
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

// A pack before the backup that fails asks whether to go on: No backs up
// nothing, Yes backs up.
TEST_F(SystemUtilitiesTest, AFailedPackBeforeTheBackupAsksWhetherToGoOn) {
  platform::ScopedInteraction scoped(ui);
  core::UserAccessControl access(*c);
  ASSERT_TRUE(access.RegisterUserSession());
  TfrmDataDictC form(*c, access, state);
  form.show();
  if (!form.chkBackupComplete->isChecked()) form.chkBackupComplete->click();
  form.PackBeforeBackup = true;
  // Replaces the real pack with one that reports failure, so no database file has to be damaged
  // for the test.
  form.packDatabaseFiles = [] { return false; };
  // No comes first on purpose: the Yes run writes the archive, and the check that a refused backup
  // leaves none would then find that file.
  for (const ModalResult answer : {ModalResult::no, ModalResult::yes}) {
    SCOPED_TRACE(answer == ModalResult::yes ? "Yes" : "No");
    // Drops the texts of the previous round, so that index 1 below is the second text of this
    // round.
    ui.clear();
    ui.answerNext(ModalResult::ok);  // ready to back up
    ui.answerNext(answer);           // go on after the failed pack?
    form.BtnBackupClick();
    // At least three texts are expected: the ready question at 0, the failed pack at 1 and the
    // outcome last. The size is asserted first because the indexing below relies on it.
    ASSERT_GE(ui.texts().size(), 3u) << testing::PrintToString(ui.texts());
    EXPECT_EQ(ui.texts()[1].rfind("One or more errors have occurred attempting to pack the commonly accessed", 0), 0u);
    EXPECT_EQ(fs::exists(destination + "KESTRPBK.ZIP"), answer == ModalResult::yes);
    EXPECT_EQ(ui.texts().back(), answer == ModalResult::yes ? "The backup operation has completed successfully."
                                                            : "The backup operation has been cancelled at the user's request.");
  }
}

TEST_F(SystemUtilitiesTest, ClosingWithAnInvalidDestinationClearsItAndStillCloses) {
  platform::ScopedInteraction scoped(ui);
  core::UserAccessControl access(*c);
  TfrmDataDictC form(*c, access, state);
  form.show();
  // A plain file named afile makes afile/sub/ impossible to create whatever rights the test runs
  // with, so the destination is sure to be invalid.
  writeFile(root + "/afile", "x");
  form.BackupPath->setText(QString::fromStdString(root + "/afile/sub/"));
  form.BtnClose->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.BackupPath->text().isEmpty());
  // The stored setting must be emptied along with the edit field, or the bad path would come back
  // the next time it is read.
  EXPECT_TRUE(c->settings.DatabaseBackupPath.empty());
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back().rfind("The specified backup destination drive/folder is invalid and will be cleared. [", 0),
            0u);
}

// The keys, the help context of the pages and the first activation.
TEST_F(SystemUtilitiesTest, TheKeysTheHelpContextsAndTheFirstActivation) {
  platform::ScopedInteraction scoped(ui);
  core::UserAccessControl access(*c);
  TfrmDataDictC form(*c, access, state);

  // Ctrl+Alt+F10, which a desktop may take, or its second chord Ctrl+Shift+F10.
  struct Key {
    Qt::KeyboardModifiers modifiers;
    bool toggles;
  };
  // The last row holds both chords' modifiers together and must do nothing, so the handler has to
  // compare the modifiers exactly instead of testing for single ones.
  const Key keys[] = {
      {Qt::ControlModifier | Qt::AltModifier, true},
      {Qt::ControlModifier | Qt::ShiftModifier, true},
      {Qt::ControlModifier, false},
      {Qt::AltModifier, false},
      {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, false},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(static_cast<int>(k.modifiers));
    const bool before = form.ShowAllTables;
    QTest::keyClick(&form, Qt::Key_F10, k.modifiers);
    // before != toggles is the expected new value: a toggling chord flips it, another leaves it.
    // The first chord takes the flag from false to true with 5 rows, the second back to false with
    // 4, and the other three stay there.
    EXPECT_EQ(form.ShowAllTables, before != k.toggles);
    EXPECT_EQ(form.TableListBox->count(), form.ShowAllTables ? 5 : 4);
  }

  // 29 on Backup/Restore, 30 on File Maintenance, kept on every page change.
  EXPECT_EQ(form.property("HelpContext").toInt(), 29);
  form.PageControl1->setCurrentWidget(form.SheetFileMaintenance);
  EXPECT_EQ(form.property("HelpContext").toInt(), 30);
  form.PageControl1->setCurrentWidget(form.SheetBackupRestore);
  EXPECT_EQ(form.property("HelpContext").toInt(), 29);

  // Before the first activation a click of the backup box changes no option.
  const bool option = form.Options[backup::kIncludeAllFiles];
  // The box itself changes state, but the option must not follow until the form has been
  // activated.
  form.chkBackupComplete->click();
  EXPECT_EQ(form.Options[backup::kIncludeAllFiles], option);
  // This test does not show the form, so the activation event is sent to it directly.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&form, &activate);
  EXPECT_FALSE(form.FirstActivation);
  // Two clicks cover both states of the box, so the option is seen to follow it on and off.
  form.chkBackupComplete->click();
  EXPECT_EQ(form.Options[backup::kIncludeAllFiles], form.chkBackupComplete->isChecked());
  form.chkBackupComplete->click();
  EXPECT_EQ(form.Options[backup::kIncludeAllFiles], form.chkBackupComplete->isChecked());
}

}  // namespace
}  // namespace admin::utilities::qt
