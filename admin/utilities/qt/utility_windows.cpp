/*
 * Supplies the callbacks through which the administration services open System Utilities, ask
 * about a backup at close, run the periodic pack and carry out a command-line start. The paths
 * share the run state from ProgramBackupRunState, which is how a command-line start can silence
 * the later close prompt. For the periodic pack the decisions are made in PerformPeriodicPack,
 * which calls back into PeriodicPackWindow for counters, progress display and the pack itself.
 */
#include "admin/utilities/qt/utility_windows.h"

#include <QApplication>
#include <QLabel>

#include "admin/admin_services.h"
#include "admin/backup/program_tables.h"
#include "admin/backup/qt/backup_windows.h"
#include "admin/utilities/qt/system_utilities_window.h"
#include "admin/utilities/system_utilities.h"
#include "common/system_counters.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/gui/small_windows.h"
#include "core/maintenance/database_maintenance.h"
#include "platform/interaction/interaction.h"

namespace admin::utilities::qt {

namespace {

class PeriodicPackWindow : public PeriodicPackHost {
 public:
  explicit PeriodicPackWindow(core::Core& core) : core_(core) {}
  int ReadCurrentID(int counter) override {
    // With no database session open the answer is -1, which PerformPeriodicPack takes as a reason
    // not to pack.
    if (core_.CodeBaseSession == 0) return -1;
    return common::ReadCurrentID(core_.CodeBaseSession, core_.folders.DataDir, counter);
  }
  void ShowProgress() override {
    progress_ = std::make_unique<core::gui::TfrmSimpleProgress>();
    progress_->setWindowTitle(QStringLiteral("Periodic Database Pack Operation"));
    progress_->lblProgress1->setText(QStringLiteral("Now performing a scheduled database pack operation to maintain"));
    progress_->lblProgress2->setText(
        QStringLiteral("optimal system performance. This process may take several minutes"));
    progress_->lblProgress3->setText(QStringLiteral("to complete. The program will close automatically when finished."));
    progress_->show();
    // Lets the window paint now, because the pack that follows keeps this thread busy.
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  void HideProgress() override {
    // Override cursors form a stack in Qt, so this must be called once for each ShowProgress or
    // the wait cursor stays.
    QApplication::restoreOverrideCursor();
    progress_.reset();
  }
  bool PackDatabaseFiles() override {
    backup::BackupContext ctx{core_, platform::currentInteraction(), ProgramBackupRunState(), events_};
    backup::ProgramTablesHook hook(ctx);
    // The program's tables are closed before the pack starts on the database files.
    hook.CloseProgramTables();
    return core::PackDatabaseFiles(false, false);
  }

 private:
  core::Core& core_;
  backup::UnattendedBackupEvents events_{core_};
  std::unique_ptr<core::gui::TfrmSimpleProgress> progress_;
};

bool runUnattendedBackup(core::Core& core, bool lite) {
  QApplication::processEvents();
  backup::UnattendedBackupEvents events(core);
  backup::BackupContext ctx{core, platform::currentInteraction(), ProgramBackupRunState(), events};
  core::gui::TfrmSimpleProgress progress;
  progress.setWindowTitle(QStringLiteral("Performing System Backup ... Please Wait"));
  progress.lblProgress2->setText(QStringLiteral("Status: Preparing backup files ..."));
  progress.show();
  QApplication::processEvents();
  backup::ProgramTablesHook hook(ctx);
  const bool ok = RunUnattendedBackup(ctx, core::userAccess(), lite);
  progress.lblProgress2->clear();
  return ok;
}

}  // namespace

bool RunCommandLineUtilityStart() {
  core::Core& core = core::core();
  auto& state = ProgramBackupRunState();
  // If both modes are set the lite backup wins, since its flag is what is passed on.
  if (core.modes.UnattendedFullBackup || core.modes.UnattendedLiteBackup) {
    runUnattendedBackup(core, core.modes.UnattendedLiteBackup);
  } else {
    ShowSystemUtilities(core, core::userAccess(), state);
  }
  // Set after either branch, so the close callback below returns without asking about another
  // backup.
  state.SkipBackupPromptOnClose = true;
  // The result of an unattended backup is not returned; it goes to the activity log.
  return state.RestoreCompleted;
}

void InstallUtilityWindows() {
  UtilityWindows w;
  w.showSystemUtilities = [] {
    return ShowSystemUtilities(core::core(), core::userAccess(), ProgramBackupRunState());
  };
  w.runCommandLineUtilityStart = [] { return RunCommandLineUtilityStart(); };
  w.showBackupPromptOnClose = [] {
    if (ProgramBackupRunState().SkipBackupPromptOnClose) return;
    backup::qt::ShowBackupPrompt(core::core(), core::userAccess(), ProgramBackupRunState());
  };
  w.performPeriodicPack = [] {
    PeriodicPackWindow host(core::core());
    utilities::PerformPeriodicPack(core::core(), core::userAccess(), platform::currentInteraction(), host);
  };
  SetUtilityWindows(std::move(w));
}

}  // namespace admin::utilities::qt
