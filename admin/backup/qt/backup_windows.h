// The small windows around a backup: the close-time prompt, the options,
// the choice of database file groups, the disk request and the registry
// notice; and the zip events of a run as these windows show them.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/backup/backup_dialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace core {
class Core;
class UserAccessControl;
}  // namespace core

namespace admin::backup::qt {

class TfrmBackupOptions : public QDialog {
 public:
  explicit TfrmBackupOptions(QWidget* parent = nullptr);
  // Fills the boxes from the options; the conditional boxes only enabled
  // while their condition holds.
  void Fill(const TBackupContentOptions& options, bool packBeforeBackup, const BackupOptionsEnabling& enabling);
  // Copies the six boxes back.
  void CopyBack(TBackupContentOptions& options, bool& packBeforeBackup) const;

  QCheckBox* chkIncludeClaimArchivesInBackup;
  QCheckBox* chkIncludeArchivedEmcFiles;
  QCheckBox* chkIncludeAnsiResponseFiles;
  QCheckBox* chkIncludeRmtxFiles;
  QCheckBox* chkIncludeReportArchives;
  QCheckBox* chkPackDatabaseFilesBeforeBackup;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
};

class TfrmSelectDatabaseFiles : public QDialog {
 public:
  explicit TfrmSelectDatabaseFiles(QWidget* parent = nullptr);
  void BtnSelectAllClick();
  std::vector<bool> Checked() const;

  QLabel* lblBackupRestore;
  QListWidget* CheckListDatabaseFiles;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QPushButton* BtnSelectAll;
};

// Clears files; on OK the files of the checked groups, in table order.
bool SelectBackupDatabaseFiles(std::vector<std::string>& files, QWidget* parent = nullptr);
// files: in, the names the partial archive holds; out, the names to restore.
bool SelectRestoreDatabaseFiles(std::vector<std::string>& files, QWidget* parent = nullptr);

class TfrmBackupNextDisk : public QDialog {
 public:
  explicit TfrmBackupNextDisk(QWidget* parent = nullptr);
  int DiskNumber = 1;

  QLabel* Label1;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;
};

// Shows the disk request for disk (999: the last); true is OK.
bool AskForDisk(int disk, QWidget* parent = nullptr);

class TfrmRegistryBackupFailureNotify : public QDialog {
 public:
  explicit TfrmRegistryBackupFailureNotify(QWidget* parent = nullptr);

  QLabel* lblMessage;
  QLabel* imgWarning;
  QPushButton* BtnYes;
  QPushButton* BtnNo;
  QCheckBox* chkDoNotPromptAgain;
};

// Yes: true, and notifyRequired becomes the opposite of the check box; No:
// false, notifyRequired unchanged.
bool AskOmitRegistrySettings(bool& notifyRequired, QWidget* parent = nullptr);

// The window that shows System Utilities' status lines while it exists.
class BackupStatusWindow {
 public:
  virtual ~BackupStatusWindow() = default;
  virtual QLabel* BackupStatusLabel() = 0;
  // The active tab's label with its word ("Validate", "Restore"), or nullptr.
  virtual QLabel* RestoreStatusLabel(std::string& word) = 0;
};
// System Utilities registers itself here while it exists (nullptr after).
void SetSystemUtilitiesStatusWindow(BackupStatusWindow* window);

// The events of a run shown by the windows: the progress on the first
// visible status line, item failures as logged boxes (questions while the
// run asks), the disk request and the registry notice.
class QtBackupEvents : public BackupEvents {
 public:
  QtBackupEvents(core::Core& core, platform::UserInteraction& ui, ZipProcessType type = ZipProcessType::Add)
      : core_(core), ui_(ui), type_(type) {}
  // What the run does with its items: add (backup) or extract (validate, restore).
  void SetProcessType(ZipProcessType type) { type_ = type; }

  void Progress(BackupRunState& state, int percent, bool restore) override;
  bool ItemFailure(BackupRunState& state, const platform::ZipError& error) override;
  bool RequestBlankDisk(BackupRunState& state, int disk) override;
  bool AskOmitRegistrySettings(BackupRunState& state) override;

  // The disk request window; tests answer it.
  DiskAsk askDisk = [](int disk) { return AskForDisk(disk); };

 private:
  core::Core& core_;
  platform::UserInteraction& ui_;
  ZipProcessType type_;
};

// The status label a backup's progress goes to: System Utilities', the
// prompt's, the simple progress window's second line; nullptr for none.
QLabel* FindBackupStatusLabel();

// A Cancel button for beside a status line: shown only while a run is under
// way; a click sets Aborted, and the run stops at its next progress step.
QPushButton* MakeRunCancelButton(QWidget* parent, BackupRunState& state);
void ShowRunCancelButton(QPushButton* button, bool running);

class TfrmBackupPrompt : public QDialog {
 public:
  TfrmBackupPrompt(core::Core& core, core::UserAccessControl& access, BackupRunState& state,
                   QWidget* parent = nullptr);
  ~TfrmBackupPrompt() override;

  void BtnBackupPathClick();
  void BtnBackupOptionsClick();
  void BtnBackupClick();
  void UpdatePartialBackupWarning();

  BackupPromptModel Model;
  // The folder choice (the folder dialog); tests answer it. "" keeps the path.
  std::function<QString(const QString& title, const QString& initialFolder)> chooseFolder;
  // What Start Backup uses of the program; tests may replace it.
  std::unique_ptr<PromptBackupHost> Host;
  QtBackupEvents Events;

  QLabel* lblBackupMsg;
  QLabel* Label2;
  QLineEdit* BackupPath;
  QPushButton* BtnBackupPath;
  QCheckBox* chkBackupComplete;
  QPushButton* BtnBackupOptions;
  QPushButton* BtnBackup;
  QPushButton* BtnCancel;
  QLabel* lblBackupProgress;
  QPushButton* BtnCancelRun;
  QLabel* lblPartialBackupWarning;

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class PromptHost;
  core::Core& core_;
  core::UserAccessControl& access_;
  BackupRunState& state_;
};

// The prompt, modal; the run state is the program's.
void ShowBackupPrompt(core::Core& core, core::UserAccessControl& access, BackupRunState& state,
                      QWidget* parent = nullptr);

}  // namespace admin::backup::qt
