/*
 * Builds the dialogs around a backup or restore and connects them to the backup logic declared in
 * other headers, which supplies the texts, the groups and the run itself. The prompt keeps the
 * user's choices in Model; Start Backup passes that model, the shared run state and a PromptHost
 * to RunPromptBackup, which works the window and the program through the host. During a run
 * QtBackupEvents turns progress into label text and then lets window messages run. That is how a
 * click on the run's Cancel button gets through and sets Aborted in the same run state.
 */
#include "admin/backup/qt/backup_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "admin/backup/program_tables.h"
#include "admin/backup/removable_media.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/gui/named_controls.h"
#include "core/gui/small_windows.h"
#include "core/maintenance/database_maintenance.h"
#include "core/maintenance_markers.h"
#include "core/settings.h"
#include "platform/paths/paths.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/one_line_entry.h"

namespace admin::backup::qt {
using core::gui::Named;
using core::gui::NamedButton;
using core::gui::NamedCheckBox;

namespace {

// Word wrap lets a long text, such as the registry notice, grow downwards instead of forcing the
// dialog wide.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text = {}) {
  auto* l = Named(new QLabel(text, parent), name);
  l->setWordWrap(true);
  return l;
}

// The stretch at both ends keeps the buttons centred. The returned row has no owner until the
// caller gives it to addLayout.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QWidget* b : buttons) row->addWidget(b);
  row->addStretch();
  return row;
}

// A plain pointer that does not notice the window's end: the window has to be unregistered with
// nullptr before it is destroyed, because the progress events call through it.
BackupStatusWindow* utilitiesStatus = nullptr;
// Turns null by itself when the prompt is destroyed, so the destructor has nothing to reset.
QPointer<TfrmBackupPrompt> frmBackupPrompt;

// isVisible() is also false while a parent window is hidden, so a label in a closed window is
// passed over and the search goes on to the next candidate.
QLabel* VisibleOrNull(QLabel* label) { return label && label->isVisible() ? label : nullptr; }

}  // namespace

// ------------------------------------------------------------------ options

TfrmBackupOptions::TfrmBackupOptions(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmBackupOptions"));
  setWindowTitle(QStringLiteral("Backup Options"));
  setProperty("HelpContext", kBackupHelpContext);
  auto* layout = new QVBoxLayout(this);
  chkIncludeClaimArchivesInBackup =
      NamedCheckBox(this, "chkIncludeClaimArchivesInBackup", "Include claim archive database files in backup");
  chkIncludeArchivedEmcFiles =
      NamedCheckBox(this, "chkIncludeArchivedEmcFiles", "Include archived claim transmission (EMC) files in backup");
  chkIncludeAnsiResponseFiles = NamedCheckBox(this, "chkIncludeAnsiResponseFiles",
                                              "Include archived ANSI response files in backup (271, 277, 997, etc)");
  chkIncludeRmtxFiles =
      NamedCheckBox(this, "chkIncludeRmtxFiles", "Include archived ANSI-835 remittance files in backup");
  chkIncludeReportArchives = NamedCheckBox(this, "chkIncludeReportArchives",
                                           "Include archived Report Manager response report files in backup");
  chkPackDatabaseFilesBeforeBackup =
      NamedCheckBox(this, "chkPackDatabaseFilesBeforeBackup", "Pack database files prior to system backup");
  // The order of this list is the order of the boxes on the screen.
  for (QCheckBox* box : {chkIncludeClaimArchivesInBackup, chkIncludeArchivedEmcFiles, chkIncludeAnsiResponseFiles,
                         chkIncludeRmtxFiles, chkIncludeReportArchives, chkPackDatabaseFilesBeforeBackup}) {
    layout->addWidget(box);
  }
  BtnOK = NamedButton(this, "BtnOK", "OK");
  BtnCancel = NamedButton(this, "BtnCancel", "Cancel");
  BtnOK->setDefault(true);
  layout->addLayout(ButtonRow({BtnOK, BtnCancel}));
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Enabling greys a box but does not change its tick. With claimArchives false and the option true,
// the box shows ticked and grey, and CopyBack returns true again, so a stored choice survives
// while its condition does not hold.
void TfrmBackupOptions::Fill(const TBackupContentOptions& o, bool packBeforeBackup,
                             const BackupOptionsEnabling& enabling) {
  chkIncludeClaimArchivesInBackup->setChecked(o[kIncludeClaimArchives]);
  chkIncludeClaimArchivesInBackup->setEnabled(enabling.claimArchives);
  chkIncludeArchivedEmcFiles->setChecked(o[kIncludeArchivedEmcFiles]);
  chkIncludeAnsiResponseFiles->setChecked(o[kIncludeAnsiResponseFiles]);
  chkIncludeRmtxFiles->setChecked(o[kIncludeRmtxFiles]);
  chkIncludeRmtxFiles->setEnabled(enabling.rmtx);
  chkIncludeReportArchives->setChecked(o[kIncludeReportArchives]);
  chkIncludeReportArchives->setEnabled(enabling.reportArchives);
  chkPackDatabaseFilesBeforeBackup->setChecked(packBeforeBackup);
}

// Writes into the caller's options in place, so an option without a box here, such as
// kIncludeAllFiles, keeps its value.
void TfrmBackupOptions::CopyBack(TBackupContentOptions& o, bool& packBeforeBackup) const {
  o[kIncludeClaimArchives] = chkIncludeClaimArchivesInBackup->isChecked();
  o[kIncludeArchivedEmcFiles] = chkIncludeArchivedEmcFiles->isChecked();
  o[kIncludeAnsiResponseFiles] = chkIncludeAnsiResponseFiles->isChecked();
  o[kIncludeRmtxFiles] = chkIncludeRmtxFiles->isChecked();
  o[kIncludeReportArchives] = chkIncludeReportArchives->isChecked();
  packBeforeBackup = chkPackDatabaseFilesBeforeBackup->isChecked();
}

// ------------------------------------------------------------ file groups

TfrmSelectDatabaseFiles::TfrmSelectDatabaseFiles(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSelectDatabaseFiles"));
  setWindowTitle(QStringLiteral("Backup/Restore Database File Selection"));
  auto* layout = new QVBoxLayout(this);
  lblBackupRestore = NamedLabel(this, "lblBackupRestore");
  CheckListDatabaseFiles = Named(new QListWidget(this), "CheckListDatabaseFiles");
  // One row is added for each group in table order, so the row number is the group number.
  // Checked() and the enabling in SelectRestoreDatabaseFiles depend on that; sorting or filtering
  // the list would select the wrong files.
  for (const TDatabaseFileListRecord& group : DatabaseFileGroups()) {
    auto* item = new QListWidgetItem(platform::fromAnsi(group.Caption), CheckListDatabaseFiles);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // An item shows a check box once it has a check state; the checkable flag alone does not draw
    // one.
    item->setCheckState(Qt::Unchecked);
  }
  layout->addWidget(lblBackupRestore);
  layout->addWidget(CheckListDatabaseFiles);
  BtnOK = NamedButton(this, "BtnOK", "OK");
  BtnCancel = NamedButton(this, "BtnCancel", "Cancel");
  BtnSelectAll = NamedButton(this, "BtnSelectAll", "&Select All");
  BtnOK->setDefault(true);
  layout->addLayout(ButtonRow({BtnOK, BtnCancel, BtnSelectAll}));
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnSelectAll, &QPushButton::clicked, this, platform::guardedAction([this] { BtnSelectAllClick(); }));
  resize(420, 460);
}

// setCheckState would tick a disabled row too, and Checked() looks at the tick without looking at
// the flags. Skipping disabled rows here keeps groups that cannot be restored out of the result.
void TfrmSelectDatabaseFiles::BtnSelectAllClick() {
  for (int i = 0; i < CheckListDatabaseFiles->count(); ++i) {
    QListWidgetItem* item = CheckListDatabaseFiles->item(i);
    if (item->flags().testFlag(Qt::ItemIsEnabled)) item->setCheckState(Qt::Checked);
  }
}

// The result has one entry per row, indexed by group number: with just row 11 ticked, checked[11]
// is true and the other entries are false. FilesOfGroups takes it in this form.
std::vector<bool> TfrmSelectDatabaseFiles::Checked() const {
  std::vector<bool> checked;
  for (int i = 0; i < CheckListDatabaseFiles->count(); ++i) {
    checked.push_back(CheckListDatabaseFiles->item(i)->checkState() == Qt::Checked);
  }
  return checked;
}

bool SelectBackupDatabaseFiles(std::vector<std::string>& files, QWidget* parent) {
  files.clear();
  TfrmSelectDatabaseFiles form(parent);
  form.setWindowTitle(QStringLiteral("Backup Database File Selection"));
  form.lblBackupRestore->setText(QStringLiteral("Select the desired database files to be included in the backup:"));
  form.BtnSelectAll->hide();
  // Cancel returns with the list already emptied above. OK returns true even with no box ticked,
  // so the result tells which button closed the dialog and not whether anything was chosen.
  if (form.exec() != QDialog::Accepted) return false;
  files = FilesOfGroups(form.Checked());
  return true;
}

bool SelectRestoreDatabaseFiles(std::vector<std::string>& files, QWidget* parent) {
  TfrmSelectDatabaseFiles form(parent);
  form.setWindowTitle(QStringLiteral("Restore Database File Selection"));
  form.lblBackupRestore->setText(QStringLiteral("Select the desired database files to be restored:"));
  // The incoming names have to be read before files is cleared below, since the same vector
  // carries the answer back.
  const std::vector<bool> enabled = RestorableGroups(files);
  for (int i = 0; i < form.CheckListDatabaseFiles->count(); ++i) {
    QListWidgetItem* item = form.CheckListDatabaseFiles->item(i);
    // A row beyond the end of enabled counts as not restorable, so a shorter vector cannot cause a
    // read past its end.
    const bool on = static_cast<std::size_t>(i) < enabled.size() && enabled[static_cast<std::size_t>(i)];
    // Changes the enabled bit alone and keeps the checkable and selectable ones. A row without it
    // cannot be ticked by the user.
    item->setFlags(on ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
  }
  const bool ok = form.exec() == QDialog::Accepted;
  // Emptied on Cancel as well, so the names held by the archive cannot be mistaken for a choice.
  files.clear();
  // Whole groups come back, including optional files the archive may lack: in the test 12 names of
  // group 0 go in and all 24 of the group come out.
  if (ok) files = FilesOfGroups(form.Checked());
  return ok;
}

// -------------------------------------------------------------- next disk

TfrmBackupNextDisk::TfrmBackupNextDisk(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmBackupNextDisk"));
  setWindowTitle(QStringLiteral("Next Backup Disk Request"));
  auto* layout = new QVBoxLayout(this);
  Label1 = NamedLabel(this, "Label1");
  Label1->setAlignment(Qt::AlignCenter);
  layout->addWidget(Label1);
  BtnOK = NamedButton(this, "BtnOK", "OK");
  BtnCancel = NamedButton(this, "BtnCancel", "Cancel");
  BtnOK->setDefault(true);
  layout->addLayout(ButtonRow({BtnOK, BtnCancel}));
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumWidth(340);
}

// The texts depend on DiskNumber, which is assigned after construction, so they are filled in when
// the dialog is shown. The title set by the constructor is replaced here.
void TfrmBackupNextDisk::showEvent(QShowEvent* event) {
  const DiskRequestTexts texts = DiskRequestTextsOf(DiskNumber);
  setWindowTitle(platform::fromAnsi(texts.caption));
  QString label = platform::fromAnsi(texts.label);
  // The label breaks lines at a plain newline, so the carriage return is taken out rather than
  // left in the text.
  label.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Label1->setText(label);
  // Only the top margin changes, to 8 or 11 pixels; the other three are read back and set again as
  // they were.
  if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
    box->setContentsMargins(box->contentsMargins().left(), texts.labelAtTop ? 8 : 11,
                            box->contentsMargins().right(), box->contentsMargins().bottom());
  }
  QDialog::showEvent(event);
  // The text asks for the ENTER key, so OK takes the focus after the base class has handled the
  // show event.
  BtnOK->setFocus();
}

bool AskForDisk(int disk, QWidget* parent) {
  TfrmBackupNextDisk form(parent);
  // Has to be set before exec(), because showEvent reads it.
  form.DiskNumber = disk;
  return form.exec() == QDialog::Accepted;
}

// --------------------------------------------------------- registry notice

TfrmRegistryBackupFailureNotify::TfrmRegistryBackupFailureNotify(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmRegistryBackupFailureNotify"));
  setWindowTitle(QStringLiteral("Registry Backup Failure Notification"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  imgWarning = Named(new QLabel(this), "imgWarning");
  imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  imgWarning->setAlignment(Qt::AlignTop);
  lblMessage = NamedLabel(
      this, "lblMessage",
      QStringLiteral("Access to the Windows Registry Editor program (REGEDIT.EXE) is required in order to include the "
                     "current registry settings in your backup. These settings consist primarily of user "
                     "preferences, and are not critical to the success or integrity of the backup. The backup "
                     "program has been unable to successfully execute the REGEDIT.EXE program. The program may not "
                     "be installed, or your system administrator may have restricted access to this program. Do you "
                     "want to omit these registry settings and continue with the backup?"));
  top->addWidget(imgWarning);
  top->addWidget(lblMessage, 1);
  layout->addLayout(top);
  chkDoNotPromptAgain = NamedCheckBox(this, "chkDoNotPromptAgain", "Do not show this warning in the future");
  layout->addWidget(chkDoNotPromptAgain);
  BtnYes = NamedButton(this, "BtnYes", "&Yes");
  BtnNo = NamedButton(this, "BtnNo", "&No");
  // Enter therefore means going on without the registry settings.
  BtnYes->setDefault(true);
  layout->addLayout(ButtonRow({BtnYes, BtnNo}));
  connect(BtnYes, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnNo, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumWidth(460);
}

bool AskOmitRegistrySettings(bool& notifyRequired, QWidget* parent) {
  TfrmRegistryBackupFailureNotify form(parent);
  if (form.exec() != QDialog::Accepted) return false;
  notifyRequired = !form.chkDoNotPromptAgain->isChecked();
  return true;
}

// ------------------------------------------------------------------ events

void SetSystemUtilitiesStatusWindow(BackupStatusWindow* window) { utilitiesStatus = window; }

// Looks the label up afresh at each call, so windows may open, close or hide during a run. The
// simple progress window does not register itself anywhere here and is found by its type among the
// top-level widgets.
QLabel* FindBackupStatusLabel() {
  if (utilitiesStatus) {
    if (QLabel* l = VisibleOrNull(utilitiesStatus->BackupStatusLabel())) return l;
  }
  if (frmBackupPrompt) {
    if (QLabel* l = VisibleOrNull(frmBackupPrompt->lblBackupProgress)) return l;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* progress = dynamic_cast<core::gui::TfrmSimpleProgress*>(w);
    if (progress && progress->isVisible()) return progress->lblProgress2;
  }
  return nullptr;
}

// AdvanceProgressStep decides whether the percentage is worth showing; when it refuses, no text is
// set and no messages run. Backup and restore count in separate fields of the state. The text is
// made from the state and not from percent: with the step at 5, a call with 7 shows "5 percent".
void QtBackupEvents::Progress(BackupRunState& state, int percent, bool restore) {
  if (!restore) {
    if (!AdvanceProgressStep(state.BackupProgressStep, percent)) return;
    QLabel* label = FindBackupStatusLabel();
    if (!label) return;
    label->setText(platform::fromAnsi(BackupProgressText(state)));
  } else {
    if (!AdvanceProgressStep(state.RestoreProgressStep, percent)) return;
    std::string word;
    // A restore has no fallback to the prompt or the simple progress window. The call also fills
    // word, so it has to come before RestoreProgressText uses it.
    QLabel* label = utilitiesStatus ? utilitiesStatus->RestoreStatusLabel(word) : nullptr;
    if (!label) return;
    label->setText(platform::fromAnsi(RestoreProgressText(state, word)));
  }
  // The run blocks the window thread. Letting messages through here repaints the label and
  // delivers a click on the run's Cancel, so Aborted may have changed when this returns.
  ui_.processPendingMessages();
}

// type_ goes into the report, so it has to fit the run before the first item fails; PromptHost
// sets it to Add just before its backup.
bool QtBackupEvents::ItemFailure(BackupRunState& state, const platform::ZipError& error) {
  return ReportItemFailure(core_, ui_, state, type_, error);
}

// A run already cancelled puts up no further disk request; it gets the same false as a refused
// disk.
bool QtBackupEvents::RequestBlankDisk(BackupRunState& state, int disk) {
  if (state.Aborted) return false;
  return askDisk(disk);
}

bool QtBackupEvents::AskOmitRegistrySettings(BackupRunState&) {
  // The qualification picks the free function; the bare name would find this member instead. The
  // setting is passed by reference, so a ticked box answered with Yes changes it directly.
  return qt::AskOmitRegistrySettings(core_.settings.BackupRegistryFailureNotifyRequired);
}

// The click handler keeps a reference to state, so the state has to outlive the button. The button
// starts hidden until ShowRunCancelButton brings it up.
QPushButton* MakeRunCancelButton(QWidget* parent, BackupRunState& state) {
  QPushButton* button = NamedButton(parent, "BtnCancelRun", "&Cancel");
  button->hide();
  QObject::connect(button, &QPushButton::clicked, button, [button, &state] {
    state.Aborted = true;
    // Shows that the click was taken while the run is still on its way to a stop.
    // ShowRunCancelButton enables the button again for the next run.
    button->setEnabled(false);
  });
  return button;
}

void ShowRunCancelButton(QPushButton* button, bool running) {
  button->setEnabled(running);
  button->setVisible(running);
}

// ------------------------------------------------------------------ prompt

class PromptHost : public PromptBackupHost {
 public:
  // The form owns this host through its Host member, so the reference stays valid as long as the
  // host does.
  explicit PromptHost(TfrmBackupPrompt& form) : form_(form) {}
  // Passes on the reason text alone. It starts empty, so the caller gets "" when
  // CheckBackupDestination writes no reason.
  std::string CheckDestination(const std::string& path) override {
    std::string reason;
    admin::backup::CheckBackupDestination(path, form_.core_.settings.EnableRemovableMediaBackups, reason);
    return reason;
  }
  // Zero or more counts as granted, a negative result as refused. granted_ keeps the outcome for
  // ReleaseExclusiveAccess, and the number itself goes back to the caller.
  int AcquireExclusiveAccess() override {
    const int result = form_.access_.AcquireExclusiveSystemAccess(true);
    granted_ = result >= 0;
    return result;
  }
  // Gives back only what was granted and then clears the flag, so a call after a refusal, or a
  // second call, does nothing.
  void ReleaseExclusiveAccess() override {
    if (granted_) form_.access_.ReleaseExclusiveSystemAccess();
    granted_ = false;
  }
  // Locks the inputs and swaps the start buttons for the run's Cancel. No method of this class
  // undoes it, which fits a prompt that closes after the run.
  void EnterRunning() override {
    form_.BtnBackup->hide();
    form_.BtnBackupOptions->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{form_.BackupPath, form_.BtnBackupPath,
                                                      form_.chkBackupComplete, form_.BtnCancel}) {
      w->setEnabled(false);
    }
    form_.lblPartialBackupWarning->clear();
    ShowRunCancelButton(form_.BtnCancelRun, true);
    // The run works on this same thread, so the changed controls are drawn now, before it begins.
    QApplication::processEvents();
  }
  void SetStatus(const std::string& text) override {
    form_.lblBackupProgress->setText(platform::fromAnsi(text));
    // An empty status marks the end of the run and takes the run's Cancel button away again.
    if (text.empty()) ShowRunCancelButton(form_.BtnCancelRun, false);
    QApplication::processEvents();
  }
  bool PackDatabaseFiles() override {
    ProgramTablesHook hook(ctx_);
    // The pack is not given ctx_, so it cannot reach the hook installed there, and the tables are
    // closed by a direct call. The hook object lives until the pack has returned.
    hook.CloseProgramTables();
    return core::PackDatabaseFiles(false, false);
  }
  void SavePeriodicPackMarkers() override {
    core::SavePeriodicPackMarkers(form_.core_, form_.core_.CodeBaseSession, form_.core_.folders.DataDir);
  }
  bool BackupCompleteSystem(const std::string& path, const TBackupContentOptions& options) override {
    form_.Events.SetProcessType(ZipProcessType::Add);
    // Here the engine gets ctx_ with the hook in it, so no direct call is needed. The hook has to
    // stay in scope for the whole backup.
    ProgramTablesHook hook(ctx_);
    return admin::backup::BackupCompleteSystem(ctx_, path, options, true);
  }

 private:
  TfrmBackupPrompt& form_;
  // Reads form_, so it has to stay declared after it. The interaction is the one current when the
  // prompt is built, not the one current when the run starts.
  BackupContext ctx_{form_.core_, platform::currentInteraction(), form_.state_, form_.Events};
  bool granted_ = false;
};

// The controls get their first values before their signals are connected, so filling them does not
// write back into Model.
TfrmBackupPrompt::TfrmBackupPrompt(core::Core& core, core::UserAccessControl& access, BackupRunState& state,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Model(CreateBackupPromptModel(core)),
      Events(core, platform::currentInteraction()),
      core_(core),
      access_(access),
      state_(state) {
  setObjectName(QStringLiteral("frmBackupPrompt"));
  setWindowTitle(QStringLiteral("Perform System Backup?"));
  setProperty("HelpContext", kBackupHelpContext);
  // PromptHost binds the form's core_, state_ and Events in its own constructor, so it is created
  // in the body, after those members are set.
  Host = std::make_unique<PromptHost>(*this);
  chooseFolder = [this](const QString& title, const QString& initial) {
    QFileDialog dialog(this, title, initial);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    dialog.selectFile(QStringLiteral("Not used ... select drive or folder only"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  };

  auto* layout = new QVBoxLayout(this);
  lblBackupMsg = NamedLabel(this, "lblBackupMsg", platform::fromAnsi(BackupPromptMessage(core.ApplicationTitle)));
  layout->addWidget(lblBackupMsg);
  Label2 = NamedLabel(this, "Label2", QStringLiteral("Destination Drive or Folder:"));
  layout->addWidget(Label2);
  auto* pathRow = new QHBoxLayout;
  BackupPath = Named(new QLineEdit(this), "BackupPath");
  BackupPath->setMaxLength(255);
  platform::KeepOneLine(BackupPath);
  BtnBackupPath = NamedButton(this, "BtnBackupPath", "...");
  BtnBackupPath->setAutoDefault(false);
  pathRow->addWidget(BackupPath, 1);
  pathRow->addWidget(BtnBackupPath);
  layout->addLayout(pathRow);
  chkBackupComplete = NamedCheckBox(this, "chkBackupComplete",
                                    "Include infrequently changed database files (backup will be larger)");
  layout->addWidget(chkBackupComplete);
  auto* statusRow = new QHBoxLayout;
  lblBackupProgress = NamedLabel(this, "lblBackupProgress");
  BtnCancelRun = MakeRunCancelButton(this, state_);
  statusRow->addWidget(lblBackupProgress, 1);
  statusRow->addWidget(BtnCancelRun);
  layout->addLayout(statusRow);
  lblPartialBackupWarning = NamedLabel(this, "lblPartialBackupWarning");
  layout->addWidget(lblPartialBackupWarning);
  BtnBackupOptions = NamedButton(this, "BtnBackupOptions", "&Options");
  BtnBackup = NamedButton(this, "BtnBackup", "Start &Backup");
  BtnCancel = NamedButton(this, "BtnCancel", "&Cancel");
  // With automatic defaults off here and Cancel as the default button, Enter closes the prompt
  // even when Start Backup has the focus. Starting takes a click, the space bar or the shortcut.
  BtnBackupOptions->setAutoDefault(false);
  BtnBackup->setAutoDefault(false);
  BtnCancel->setDefault(true);
  layout->addLayout(ButtonRow({BtnBackupOptions, BtnBackup, BtnCancel}));
  setMinimumWidth(480);

  BackupPath->setText(platform::fromAnsi(Model.BackupPath));
  // textChanged also fires for text set by code, so the folder chosen in BtnBackupPathClick
  // reaches Model through this same path.
  connect(BackupPath, &QLineEdit::textChanged, this,
          [this](const QString& text) { Model.BackupPath = platform::toAnsi(text); });
  chkBackupComplete->setChecked(Model.Options[kIncludeAllFiles]);
  connect(chkBackupComplete, &QCheckBox::toggled, this, [this](bool on) {
    if (!Model.FirstActivation) Model.Options[kIncludeAllFiles] = on;
  });
  UpdatePartialBackupWarning();
  connect(BtnBackupPath, &QPushButton::clicked, this, platform::guardedAction([this] { BtnBackupPathClick(); }));
  connect(BtnBackupOptions, &QPushButton::clicked, this,
          platform::guardedAction([this] { BtnBackupOptionsClick(); }));
  connect(BtnBackup, &QPushButton::clicked, this, platform::guardedAction([this] { BtnBackupClick(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Set last, when the label that FindBackupStatusLabel reads through this pointer exists.
  frmBackupPrompt = this;
}

TfrmBackupPrompt::~TfrmBackupPrompt() = default;

void TfrmBackupPrompt::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Model.FirstActivation = false;
}

// Escape and the Cancel button both end here. Busy is also set while the folder dialog is open, so
// the prompt cannot vanish beneath it.
void TfrmBackupPrompt::reject() {
  if (Model.Busy) return;  // during the run only the run's Cancel stops it
  QDialog::reject();
}

// The title bar's close button arrives as this event. Ignoring it keeps the form alive under a
// running backup, which still uses the host, Events and labels it owns.
void TfrmBackupPrompt::closeEvent(QCloseEvent* event) {
  if (Model.Busy) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmBackupPrompt::UpdatePartialBackupWarning() {
  lblPartialBackupWarning->setText(
      platform::fromAnsi(PartialBackupReminder(Model.Options, core_.settings, core_.folders)));
}

void TfrmBackupPrompt::BtnBackupPathClick() {
  if (Model.Busy) return;
  Model.Busy = true;
  const QString initial = platform::fromAnsi(platform::folderOf(Model.BackupPath));
  const QString chosen = chooseFolder(QStringLiteral("Select Backup Destination Directory"), initial);
  Model.Busy = false;
  if (chosen.isEmpty()) return;
  // folderPath puts the closing separator on: "/elsewhere" becomes "/elsewhere/".
  BackupPath->setText(platform::fromAnsi(platform::folderPath(platform::toAnsi(chosen))));
}

// The dialog works on its own boxes, so Cancel leaves Model as it was. OK changes the prompt's
// copy of the options and not the program's settings, and the reminder is then worked out again
// from that copy.
void TfrmBackupPrompt::BtnBackupOptionsClick() {
  TfrmBackupOptions form(this);
  form.Fill(Model.Options, Model.PackBeforeBackup, BackupOptionsEnablingOf(core_.settings, core_.folders));
  if (form.exec() != QDialog::Accepted) return;
  form.CopyBack(Model.Options, Model.PackBeforeBackup);
  UpdatePartialBackupWarning();
}

// True means that the prompt is finished, not that an archive was written: refusing the
// confirmation closes it too. An invalid destination or refused access gives false and leaves it
// open for another try. done() does not pass through the reject() override.
void TfrmBackupPrompt::BtnBackupClick() {
  if (RunPromptBackup(Model, state_, core_, platform::currentInteraction(), *Host)) done(QDialog::Accepted);
}

// The result of exec() is not passed on; what a caller learns about the run is in state.
void ShowBackupPrompt(core::Core& core, core::UserAccessControl& access, BackupRunState& state, QWidget* parent) {
  TfrmBackupPrompt form(core, access, state, parent);
  form.exec();
}

}  // namespace admin::backup::qt
