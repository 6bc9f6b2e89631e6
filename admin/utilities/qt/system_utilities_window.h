// System Utilities: database file maintenance and backup, validation and
// restore, opened from the main window and by the utility starts of the
// command line.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/backup/qt/backup_windows.h"
#include "admin/utilities/system_utilities.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace core {
class Core;
class UserAccessControl;
}  // namespace core

namespace admin::utilities::qt {

class TfrmDataDictC : public QDialog, public backup::qt::BackupStatusWindow {
 public:
  TfrmDataDictC(core::Core& core, core::UserAccessControl& access, backup::BackupRunState& state,
                QWidget* parent = nullptr);
  ~TfrmDataDictC() override;

  void FillTableList();
  void PageControl1Change();
  void PageControlBackupRestoreChange();
  void TableListBoxClick();
  void cbMaintainGroupSelectionChange(int index);
  void cmdTagAllClick();
  void cmdUnTagClick();
  void RunMaintenance(MaintenanceCommand command);
  void BtnBackupClick();
  void BtnValidateClick();
  void BtnRestoreClick();
  void BtnBackupOptionsClick();
  void chkBackupCompleteClick();
  void chkIncludeSelectedDatabaseFilesClick();
  // The first activation: from then on the backup box's clicks count.
  void FormActivate();
  void UpdatePartialBackupWarning();
  // The close query's checks of the two paths; the form still closes.
  void FormCloseQuery();

  QLabel* BackupStatusLabel() override { return lblBackupProgress; }
  QLabel* RestoreStatusLabel(std::string& word) override;

  bool FirstActivation = true;
  bool ShowAllTables = false;
  bool Busy = false;
  backup::TBackupContentOptions Options;
  bool PackBeforeBackup = false;
  std::vector<TTableMaintInfoRecord> Tables;
  // The group choices of a partial backup or restore; tests answer them.
  std::function<bool(std::vector<std::string>&)> selectBackupFiles;
  // The pack before a complete backup; empty packs the selected files.
  std::function<bool()> packDatabaseFiles;
  std::function<bool(std::vector<std::string>&)> selectRestoreFiles;
  backup::qt::QtBackupEvents Events;

  QTabWidget* PageControl1;
  QWidget* SheetBackupRestore;
  QWidget* SheetFileMaintenance;
  QTabWidget* PageControlBackupRestore;
  QWidget* tabBackup;
  QWidget* tabValidate;
  QWidget* tabRestore;
  QLabel* lblBackupMsg;
  QLineEdit* BackupPath;
  QPushButton* BtnBackupPath;
  QCheckBox* chkBackupComplete;
  QCheckBox* chkIncludeSelectedDatabaseFiles;
  QPushButton* BtnBackupOptions;
  QPushButton* BtnBackup;
  QLabel* lblBackupProgress;
  QLabel* lblPartialBackupWarning;
  QLabel* lblValidateMsg;
  QLineEdit* ValidatePath;
  QPushButton* BtnValidatePath;
  QPushButton* BtnValidate;
  QLabel* lblValidateProgress;
  QLabel* lblRestoreMsg;
  QLineEdit* RestorePath;
  QPushButton* BtnRestorePath;
  QPushButton* BtnRestore;
  QCheckBox* chkRestoreConfigSettings;
  QLabel* lblRestoreProgress;
  QListWidget* TableListBox;
  QComboBox* cbMaintainGroupSelection;
  QPushButton* cmdTagAll;
  QPushButton* cmdUnTag;
  QPushButton* cmdPack;
  QPushButton* cmdReIndex;
  QPushButton* cmdReBuild;
  QPushButton* cmdCheckStru;
  QLabel* pnlDataDict;
  QPushButton* BtnClose;
  QPushButton* BtnCancelRun;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  bool commandLineMode() const;
  bool chooseArchive(const std::string& path, const char* operation, bool& partial);
  backup::BackupContext context();

  core::Core& core_;
  core::UserAccessControl& access_;
  backup::BackupRunState& state_;
  int groupIndex_ = 0;
};

// The dialog, modal; true when a restore was completed in it.
bool ShowSystemUtilities(core::Core& core, core::UserAccessControl& access, backup::BackupRunState& state,
                         QWidget* parent = nullptr);

}  // namespace admin::utilities::qt
