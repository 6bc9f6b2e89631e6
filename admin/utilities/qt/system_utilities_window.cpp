/*
 * Runs the modal System Utilities dialog, which backs up, validates and restores the databases and
 * does table maintenance. The constructor builds the tabs, trims them by start mode and session
 * rights, then connects the signals. A command refuses to start while Busy is set, checks its
 * input, asks the user, runs the work in the calling thread and reports the outcome.
 * BackupRunState carries the abort and failure flags between this dialog and the backup routines.
 * Every way of closing goes through done(), which stores the paths and is refused while a command
 * runs.
 */
#include "admin/utilities/qt/system_utilities_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "admin/backup/backup_roots.h"
#include "admin/backup/program_tables.h"
#include "admin/backup/removable_media.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/session_rights.h"
#include "core/gui/named_controls.h"
#include "core/maintenance/database_maintenance.h"
#include "core/maintenance_markers.h"
#include "core/table_catalogue.h"
#include "platform/delphi/format_date_time.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/one_line_entry.h"

namespace admin::utilities::qt {

using namespace core::gui;
using platform::MessageKind;
using platform::ModalResult;

namespace {

// Word wrap is on for each label because the instructions and warnings are longer than the dialog
// is wide. The text may be left out for labels that are filled later, such as the progress lines.
QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
  auto* l = Named(new QLabel(text, parent), name);
  l->setWordWrap(true);
  return l;
}

// Core and backup code take ANSI std::string while the widgets hold QString, so text crosses
// between them through q() on the way to the screen and a() on the way back.
QString q(const std::string& s) { return platform::fromAnsi(s); }
std::string a(const QString& s) { return platform::toAnsi(s); }

// Looked up on each call and not stored, so a prompt goes to whichever interaction is current when
// it is shown.
platform::UserInteraction& ui() { return platform::currentInteraction(); }

// The fourth argument has to be a button the prompt really has: ok when the set contains it,
// otherwise yes. So kOkCancel passes ok, while the yes/no/cancel question in chooseArchive passes
// yes.
ModalResult ask(const std::string& text, MessageKind kind, platform::Buttons buttons) {
  return ui().confirm(text, kind, buttons, buttons.has(platform::Button::ok) ? platform::Button::ok : platform::Button::yes);
}

// True only when the status could be read and the owner's write bit is missing. A file whose
// status can't be read counts as writable here, so the error is left to surface in the later
// operation. The error_code form keeps a bad path from throwing.
bool readOnly(const std::string& file) {
  std::error_code ec;
  const auto perms = std::filesystem::status(file, ec).permissions();
  return !ec && (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

// A path that can't be queried, such as an unready drive, gives false instead of an exception, so
// chooseArchive reports it as an archive that wasn't found.
bool exists(const std::string& file) {
  std::error_code ec;
  return std::filesystem::exists(file, ec);
}

// Held for one command; released whatever happens.
class ExclusiveAccess {
 public:
  // Zero and positive results both mean that access was granted; a negative one means it was
  // refused. The caller must test granted() before going on, since construction itself doesn't
  // fail.
  explicit ExclusiveAccess(core::UserAccessControl& access) : access_(access) {
    granted_ = access_.AcquireExclusiveSystemAccess(true) >= 0;
  }
  // Releases only what was obtained, so a refused request never gives back access that this object
  // didn't get.
  ~ExclusiveAccess() {
    if (granted_) access_.ReleaseExclusiveSystemAccess();
  }
  bool granted() const { return granted_; }

 private:
  core::UserAccessControl& access_;
  bool granted_ = false;
};

// Marks the dialog busy until the scope ends, early returns included. The destructor writes false
// and doesn't bring back the earlier value, so a scope must be opened only after Busy was found
// clear; a nested one would end the busy state too soon.
struct BusyScope {
  bool& busy;
  explicit BusyScope(bool& b) : busy(b) { busy = true; }
  ~BusyScope() { busy = false; }
};

// Adds an edit field and its "..." button as one row and hands back both: the field as the result,
// the button through the reference. The button isn't connected here; the constructor does that
// through folderButton once the page is complete.
QLineEdit* pathRow(QWidget* page, QVBoxLayout* layout, const char* name, const char* buttonName, QPushButton*& button) {
  auto* row = new QHBoxLayout;
  auto* edit = Named(new QLineEdit(page), name);
  edit->setMaxLength(255);
  platform::KeepOneLine(edit);
  button = NamedButton(page, buttonName, "...");
  // An auto-default button takes over the Enter key when it has focus. With this off, the browse
  // button doesn't become the dialog's default.
  button->setAutoDefault(false);
  row->addWidget(edit, 1);
  row->addWidget(button);
  layout->addLayout(row);
  return edit;
}

}  // namespace

// The dialog keeps references to core, access and state, so all three must outlive it. The initial
// values and tab choices are set before any signal is connected, so that setup doesn't run the
// change handlers; the one handler whose effect is needed at the start is called by hand.
TfrmDataDictC::TfrmDataDictC(core::Core& core, core::UserAccessControl& access, backup::BackupRunState& state,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Events(core, platform::currentInteraction(), backup::ZipProcessType::Add),
      core_(core),
      access_(access),
      state_(state) {
  setObjectName(QStringLiteral("frmDataDictC"));
  setWindowTitle(QStringLiteral("System Utilities"));
  const auto& modes = core.modes;
  const std::string title = core.ApplicationTitle;
  // The two file pickers are called through these members and not directly, so another picker can
  // be assigned without touching the commands. A picker returns false, or leaves the list empty,
  // to stop the command.
  selectBackupFiles = [this](std::vector<std::string>& files) { return backup::qt::SelectBackupDatabaseFiles(files, this); };
  selectRestoreFiles = [this](std::vector<std::string>& files) { return backup::qt::SelectRestoreDatabaseFiles(files, this); };

  auto* layout = new QVBoxLayout(this);
  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  layout->addWidget(PageControl1, 1);

  SheetBackupRestore = Named(new QWidget, "SheetBackupRestore");
  auto* brLayout = new QVBoxLayout(SheetBackupRestore);
  PageControlBackupRestore = Named(new QTabWidget(SheetBackupRestore), "PageControlBackupRestore");
  brLayout->addWidget(PageControlBackupRestore);

  tabBackup = Named(new QWidget, "tabBackup");
  auto* b = new QVBoxLayout(tabBackup);
  lblBackupMsg = label(tabBackup, "lblBackupMsg",
                       q("This utility performs a backup of the " + title +
                         " databases and configuration settings. Specify a destination drive (e.g., 'A:\\') or hard "
                         "disk folder path and click the 'Start Backup' button."));
  b->addWidget(lblBackupMsg);
  b->addWidget(label(tabBackup, "Label1", QStringLiteral("Destination Drive or Folder:")));
  BackupPath = pathRow(tabBackup, b, "BackupPath", "BtnBackupPath", BtnBackupPath);
  chkBackupComplete = NamedCheckBox(tabBackup, "chkBackupComplete",
                                    "Include infrequently changed database files (backup will be larger)");
  chkIncludeSelectedDatabaseFiles =
      NamedCheckBox(tabBackup, "chkIncludeSelectedDatabaseFiles",
                    "Include selected database files only (will be prompted for selection)");
  b->addWidget(chkBackupComplete);
  b->addWidget(chkIncludeSelectedDatabaseFiles);
  auto* statusRow = new QHBoxLayout;
  lblBackupProgress = label(tabBackup, "lblBackupProgress");
  // The button is tied to state_, the same object the backup routines receive through context().
  // BtnBackupClick shows it while a status text is up and hides it at the end of the run.
  BtnCancelRun = backup::qt::MakeRunCancelButton(tabBackup, state_);
  statusRow->addWidget(lblBackupProgress, 1);
  statusRow->addWidget(BtnCancelRun);
  b->addLayout(statusRow);
  lblPartialBackupWarning = label(tabBackup, "lblPartialBackupWarning");
  b->addWidget(lblPartialBackupWarning);
  auto* bButtons = new QHBoxLayout;
  BtnBackupOptions = NamedButton(tabBackup, "BtnBackupOptions", "&Options");
  BtnBackup = NamedButton(tabBackup, "BtnBackup", "Start &Backup");
  bButtons->addStretch();
  bButtons->addWidget(BtnBackupOptions);
  bButtons->addWidget(BtnBackup);
  b->addLayout(bButtons);
  b->addStretch();
  PageControlBackupRestore->addTab(tabBackup, QStringLiteral("Backup"));

  tabValidate = Named(new QWidget, "tabValidate");
  auto* v = new QVBoxLayout(tabValidate);
  lblValidateMsg = label(tabValidate, "lblValidateMsg",
                         q("This utility validates a previously made " + title +
                           " database and configuration setting backup archive file. Specify the source drive (e.g., "
                           "'A:\\') or hard disk folder path containing the backup and click the 'Start Validate' "
                           "button."));
  v->addWidget(lblValidateMsg);
  v->addWidget(label(tabValidate, "Label2",
                     QStringLiteral("Source Drive or Folder (containing backup to be validated):")));
  ValidatePath = pathRow(tabValidate, v, "ValidatePath", "BtnValidatePath", BtnValidatePath);
  lblValidateProgress = label(tabValidate, "lblValidateProgress");
  v->addWidget(lblValidateProgress);
  v->addWidget(label(tabValidate, "Label3",
                     QStringLiteral("Note: This process simply confirms that the backup archive has the expected "
                                    "format and that all files contained within the archive are readable. No data "
                                    "will be restored during this validation process.")));
  BtnValidate = NamedButton(tabValidate, "BtnValidate", "Start &Validate");
  v->addWidget(BtnValidate, 0, Qt::AlignRight);
  v->addStretch();
  PageControlBackupRestore->addTab(tabValidate, QStringLiteral("Validate"));

  tabRestore = Named(new QWidget, "tabRestore");
  auto* r = new QVBoxLayout(tabRestore);
  lblRestoreMsg = label(tabRestore, "lblRestoreMsg",
                        q("This utility performs a restore of the " + title +
                          " databases and configuration settings from a previously made backup. Specify the source "
                          "drive (e.g., 'A:\\') or hard disk folder path containing the backup and click the 'Start "
                          "Restore' button."));
  r->addWidget(lblRestoreMsg);
  r->addWidget(label(tabRestore, "Label4",
                     QStringLiteral("Source Drive or Folder (containing backup to be restored):")));
  RestorePath = pathRow(tabRestore, r, "RestorePath", "BtnRestorePath", BtnRestorePath);
  chkRestoreConfigSettings =
      NamedCheckBox(tabRestore, "chkRestoreConfigSettings",
                    "Restore system and user configuration settings (in addition to database files)");
  chkRestoreConfigSettings->setChecked(true);
  r->addWidget(chkRestoreConfigSettings);
  lblRestoreProgress = label(tabRestore, "lblRestoreProgress");
  r->addWidget(lblRestoreProgress);
  r->addWidget(label(tabRestore, "Label5",
                     QStringLiteral("Warning -- This restore operation will overwrite your current databases with "
                                    "older data from the specified backup. You should perform this operation under "
                                    "the supervision of authorized technical support personnel only.")));
  BtnRestore = NamedButton(tabRestore, "BtnRestore", "Start &Restore");
  r->addWidget(BtnRestore, 0, Qt::AlignRight);
  r->addStretch();
  PageControlBackupRestore->addTab(tabRestore, QStringLiteral("Restore"));
  PageControl1->addTab(SheetBackupRestore, QStringLiteral("Backup/Restore"));

  SheetFileMaintenance = Named(new QWidget, "SheetFileMaintenance");
  auto* m = new QVBoxLayout(SheetFileMaintenance);
  m->addWidget(label(SheetFileMaintenance, "Label6", QStringLiteral("Database Files (select one or more)")));
  auto* mRow = new QHBoxLayout;
  TableListBox = Named(new QListWidget(SheetFileMaintenance), "TableListBox");
  // MultiSelection makes each click toggle one row, so several tables can be picked without
  // holding a modifier key.
  TableListBox->setSelectionMode(QAbstractItemView::MultiSelection);
  mRow->addWidget(TableListBox, 1);
  auto* mButtons = new QVBoxLayout;
  cmdTagAll = NamedButton(SheetFileMaintenance, "cmdTagAll", "&Select All");
  cmdUnTag = NamedButton(SheetFileMaintenance, "cmdUnTag", "&Deselect All");
  cmdPack = NamedButton(SheetFileMaintenance, "cmdPack", "&Pack");
  cmdReIndex = NamedButton(SheetFileMaintenance, "cmdReIndex", "&Reindex");
  cmdReBuild = NamedButton(SheetFileMaintenance, "cmdReBuild", "Re&build");
  cmdCheckStru = NamedButton(SheetFileMaintenance, "cmdCheckStru", "&Check Structure");
  // With auto-default off, focus on one of these buttons doesn't turn Enter into a pack or
  // rebuild; Close stays the default button.
  for (QPushButton* p : {cmdTagAll, cmdUnTag, cmdPack, cmdReIndex, cmdReBuild, cmdCheckStru}) {
    p->setAutoDefault(false);
    mButtons->addWidget(p);
  }
  mButtons->addStretch();
  mRow->addLayout(mButtons);
  m->addLayout(mRow);
  auto* gRow = new QHBoxLayout;
  gRow->addWidget(label(SheetFileMaintenance, "Label7", QStringLiteral("Select Group:")));
  cbMaintainGroupSelection = Named(new QComboBox(SheetFileMaintenance), "cbMaintainGroupSelection");
  for (const std::string& item : MaintainGroupItems()) cbMaintainGroupSelection->addItem(q(item));
  gRow->addWidget(cbMaintainGroupSelection, 1);
  m->addLayout(gRow);
  pnlDataDict = label(SheetFileMaintenance, "pnlDataDict");
  m->addWidget(pnlDataDict);
  PageControl1->addTab(SheetFileMaintenance, QStringLiteral("File Maintenance"));

  BtnClose = NamedButton(this, "BtnClose", "Close");
  BtnClose->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(BtnClose);
  layout->addLayout(bottom);
  resize(620, 460);

  // Creation by mode and rights.
  BackupPath->setText(q(core.settings.DatabaseBackupPath));
  // Validate and restore share one stored setting, since both read a backup from the same kind of
  // source. The two fields start equal and are refilled together when the inner tab changes.
  RestorePath->setText(q(core.settings.DatabaseRestorePath));
  ValidatePath->setText(q(core.settings.DatabaseRestorePath));
  Options = backup::InitialBackupContentOptions(core.settings, core.folders);
  // Only the starting value: the options form can change it later. In backup mode it starts false
  // even if the setting asks for packing, for example setting true and BackupMode true gives
  // false.
  PackBeforeBackup = core.settings.PackDatabaseBeforeBackup && !modes.BackupMode;
  chkBackupComplete->setChecked(Options[backup::kIncludeAllFiles]);
  chkIncludeSelectedDatabaseFiles->setVisible(modes.BackupMode || core.IsSuperUser);
  UpdatePartialBackupWarning();
  // A hidden tab keeps its page and index, so its widgets stay valid and FormCloseQuery can still
  // ask whether the restore tab is visible.
  const auto hideTab = [](QTabWidget* tabs, QWidget* page) { tabs->setTabVisible(tabs->indexOf(page), false); };
  // The modes are tested in this order, so backup mode wins if more than one is set. Backup and
  // restore mode each hide the other's tab but leave Validate reachable. Neither fills the table
  // list, because the maintenance page is hidden there. The last branch is the ordinary start,
  // where the session rights decide which pages remain.
  if (modes.BackupMode) {
    hideTab(PageControl1, SheetFileMaintenance);
    hideTab(PageControlBackupRestore, tabRestore);
    PageControlBackupRestore->setCurrentWidget(tabBackup);
  } else if (modes.RestoreMode) {
    hideTab(PageControl1, SheetFileMaintenance);
    hideTab(PageControlBackupRestore, tabBackup);
    PageControlBackupRestore->setCurrentWidget(tabRestore);
  } else if (modes.MaintainMode) {
    cmdReBuild->setVisible(core.IsSuperUser);
    cmdCheckStru->setVisible(false);
    FillTableList();
    hideTab(PageControl1, SheetBackupRestore);
    PageControl1->setCurrentWidget(SheetFileMaintenance);
  } else {
    cmdReBuild->setVisible(core.IsSuperUser);
    cmdCheckStru->setVisible(core.IsSuperUser);
    FillTableList();
    if (!core.SessionRights[core::kRightPerformDatabaseMaintenance]) hideTab(PageControl1, SheetFileMaintenance);
    if (!core.SessionRights[core::kRightPerformSystemRestores]) hideTab(PageControlBackupRestore, tabRestore);
    PageControl1->setCurrentWidget(SheetBackupRestore);
    PageControlBackupRestore->setCurrentWidget(tabBackup);
  }
  // The signal isn't connected yet, so the help context for the first page has to be set by a
  // direct call.
  PageControl1Change();

  const auto guarded = [this](auto f) { return platform::guardedAction(std::move(f)); };
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
  connect(PageControlBackupRestore, &QTabWidget::currentChanged, this, [this](int) { PageControlBackupRestoreChange(); });
  // itemClicked comes from the user's mouse only. Selections made in code, as by the group box or
  // Select All, don't raise it, so they don't reset the group box by themselves.
  connect(TableListBox, &QListWidget::itemClicked, this, [this] { TableListBoxClick(); });
  // The activated signal is sent when the user picks an entry, not when code calls
  // setCurrentIndex. That lets TableListBoxClick put the box back to its first entry without
  // running this handler and wiping the selection.
  connect(cbMaintainGroupSelection, &QComboBox::activated, this, [this](int i) { cbMaintainGroupSelectionChange(i); });
  connect(cmdTagAll, &QPushButton::clicked, this, [this] { cmdTagAllClick(); });
  connect(cmdUnTag, &QPushButton::clicked, this, [this] { cmdUnTagClick(); });
  connect(cmdPack, &QPushButton::clicked, this, guarded([this] { RunMaintenance(MaintenanceCommand::Pack); }));
  connect(cmdReIndex, &QPushButton::clicked, this, guarded([this] { RunMaintenance(MaintenanceCommand::Reindex); }));
  connect(cmdReBuild, &QPushButton::clicked, this, guarded([this] { RunMaintenance(MaintenanceCommand::Rebuild); }));
  connect(cmdCheckStru, &QPushButton::clicked, this,
          guarded([this] { RunMaintenance(MaintenanceCommand::CheckStructure); }));
  connect(BtnBackup, &QPushButton::clicked, this, guarded([this] { BtnBackupClick(); }));
  connect(BtnValidate, &QPushButton::clicked, this, guarded([this] { BtnValidateClick(); }));
  connect(BtnRestore, &QPushButton::clicked, this, guarded([this] { BtnRestoreClick(); }));
  connect(BtnBackupOptions, &QPushButton::clicked, this, guarded([this] { BtnBackupOptionsClick(); }));
  // clicked isn't sent by setChecked, so the places that set these boxes from Options don't feed
  // back into Options. Code that changes a box must therefore update Options itself.
  connect(chkBackupComplete, &QCheckBox::clicked, this, [this] { chkBackupCompleteClick(); });
  connect(chkIncludeSelectedDatabaseFiles, &QCheckBox::clicked, this, [this] { chkIncludeSelectedDatabaseFilesClick(); });
  // Connects one browse button to its field. The title pointer is captured as it is and used at
  // each click, so it must be a string that lives as long as the dialog, such as a literal.
  const auto folderButton = [this](QPushButton* button, QLineEdit* edit, const char* title) {
    connect(button, &QPushButton::clicked, this, [this, edit, title] {
      if (Busy) return;
      // Busy stays set while the picker is open, so done() refuses to close the dialog beneath it
      // and no command can start.
      BusyScope busy(Busy);
      QFileDialog dialog(this, QString::fromLatin1(title), edit->text());
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
      dialog.selectFile(QStringLiteral("Not used ... select drive or folder only"));
      // The field changes only on an accepted, non-empty choice; cancelling leaves the typed path
      // alone. The choice goes through folderPath, which chooseArchive also applies before it
      // looks for an archive.
      if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edit->setText(q(platform::folderPath(a(dialog.selectedFiles().front()))));
    });
  };
  folderButton(BtnBackupPath, BackupPath, "Select Backup Destination Directory");
  folderButton(BtnValidatePath, ValidatePath, "Select Validate Source Directory");
  folderButton(BtnRestorePath, RestorePath, "Select Restore Source Directory");
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Registered last, when the labels that a status update may touch exist. The destructor takes
  // the registration back.
  backup::qt::SetSystemUtilitiesStatusWindow(this);
}

// Clears the registration made at the end of the constructor, so no status update can reach a
// destroyed dialog.
TfrmDataDictC::~TfrmDataDictC() { backup::qt::SetSystemUtilitiesStatusWindow(nullptr); }

// Picks the progress label by the visible inner tab and not by the running command. On the backup
// tab it returns null and leaves word unchanged, so a caller must test the pointer before using
// either.
QLabel* TfrmDataDictC::RestoreStatusLabel(std::string& word) {
  if (PageControlBackupRestore->currentWidget() == tabValidate) {
    word = "Validate";
    return lblValidateProgress;
  }
  if (PageControlBackupRestore->currentWidget() == tabRestore) {
    word = "Restore";
    return lblRestoreProgress;
  }
  return nullptr;
}

// True when the program was started for a single task. FormCloseQuery uses it to close without
// checking the paths or prompting.
bool TfrmDataDictC::commandLineMode() const {
  return core_.modes.BackupMode || core_.modes.RestoreMode || core_.modes.MaintainMode;
}

// Built afresh for each command, so it carries the interaction that is current at that moment
// together with the dialog's state and event object.
backup::BackupContext TfrmDataDictC::context() {
  return backup::BackupContext{core_, ui(), state_, Events};
}

// Row i of the list must be Tables[i]: RunMaintenance and the group selection both go from row
// number to table by that index. Both are therefore rebuilt together, and the list must not be
// sorted or filtered on its own. Rebuilding also drops the selection.
void TfrmDataDictC::FillTableList() {
  Tables = TableListOf(core::TableCatalog(), ShowAllTables);
  TableListBox->clear();
  for (const TTableMaintInfoRecord& t : Tables) TableListBox->addItem(q(t.Description));
}

void TfrmDataDictC::PageControl1Change() {
  setProperty("HelpContext", PageControl1->currentWidget() == SheetFileMaintenance ? kFileMaintenanceHelpContext
                                                                                    : kBackupRestoreHelpContext);
}

// Both fields go back to the stored path at each change of inner tab. Text typed there but not yet
// used by a command is replaced, which is why validate and restore store their path before the run
// starts.
void TfrmDataDictC::PageControlBackupRestoreChange() {
  RestorePath->setText(q(core_.settings.DatabaseRestorePath));
  ValidatePath->setText(q(core_.settings.DatabaseRestorePath));
}

// A selection made by hand no longer matches a chosen group, and the last result no longer
// describes it, so both displays are reset.
void TfrmDataDictC::TableListBoxClick() {
  pnlDataDict->clear();
  cbMaintainGroupSelection->setCurrentIndex(0);
}

void TfrmDataDictC::cbMaintainGroupSelectionChange(int index) {
  TableListBox->clearSelection();
  pnlDataDict->clear();
  std::vector<std::string> names;
  for (const auto& t : Tables) names.push_back(t.FileName);
  // The names are passed in list order and the answer is read by the same index, so it must hold
  // one flag for each row. With three tables and flags true, false, true, rows 0 and 2 end up
  // selected.
  const std::vector<bool> chosen = GroupSelection(index, names);
  for (int i = 0; i < TableListBox->count(); ++i) TableListBox->item(i)->setSelected(chosen[static_cast<std::size_t>(i)]);
}

void TfrmDataDictC::cmdTagAllClick() {
  if (Busy) return;
  TableListBox->selectAll();
  // Selecting in code doesn't send itemClicked, so the result text and group box are reset by a
  // direct call.
  TableListBoxClick();
}

void TfrmDataDictC::cmdUnTagClick() {
  if (Busy) return;
  TableListBox->clearSelection();
  TableListBoxClick();
}

bool TfrmDataDictC::event(QEvent* event) {
  // Window activation comes each time the dialog gets the focus back, for instance after a message
  // box. The flag lets only the first one through, and the event still goes to QDialog.
  if (event->type() == QEvent::WindowActivate && FirstActivation) FormActivate();
  return QDialog::event(event);
}

void TfrmDataDictC::FormActivate() {
  if (!FirstActivation) return;
  // From here on, clicks on the infrequently-changed-files box reach Options; until then
  // chkBackupCompleteClick ignores them.
  FirstActivation = false;
}

// The box is set from the options at creation; only a click after the
// dialog came up changes them.
void TfrmDataDictC::chkBackupCompleteClick() {
  if (FirstActivation) return;
  // Options is what BtnBackupClick hands to the complete backup and what the options form is
  // filled from, so the box and this flag have to agree.
  Options[backup::kIncludeAllFiles] = chkBackupComplete->isChecked();
}

void TfrmDataDictC::keyPressEvent(QKeyEvent* event) {
  // Desktops take Ctrl+Alt+F10 before the program sees it; Ctrl+Shift+F10
  // does the same here.
  const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  // The test is for exact equality after masking. Ctrl+Shift+F10 matches, but Ctrl+Alt+Shift+F10
  // doesn't, while states outside the mask, such as the keypad flag, are ignored.
  if (event->key() == Qt::Key_F10 &&
      (held == (Qt::ControlModifier | Qt::AltModifier) || held == (Qt::ControlModifier | Qt::ShiftModifier))) {
    // The flag is flipped before the refill because FillTableList reads it. Any current selection
    // is lost with the old rows.
    ShowAllTables = !ShowAllTables;
    FillTableList();
    cmdCheckStru->setVisible(core_.IsSuperUser);
    return;
  }
  QDialog::keyPressEvent(event);
}

// Collects the selected tables, gets exclusive access, asks where the command needs it, then runs
// it with the program's own tables closed. Pack and Reindex start at once; CheckStructure asks
// once and Rebuild twice, first about records marked for deletion and then about data loss.
void TfrmDataDictC::RunMaintenance(MaintenanceCommand command) {
  if (Busy) return;
  BusyScope busy(Busy);
  std::vector<std::string> files;
  for (int i = 0; i < TableListBox->count(); ++i)
    if (TableListBox->item(i)->isSelected()) files.push_back(Tables[static_cast<std::size_t>(i)].FileName);
  if (files.empty()) {
    ui().message("Please select one or more database files before performing this operation.", MessageKind::warning);
    return;
  }
  // Taken before the questions, so nobody can enter while the user is deciding. It's held to the
  // end of the method, and each early return below gives it back through the destructor.
  ExclusiveAccess lock(access_);
  if (!lock.granted()) {
    ui().message("Database file maintenance requires exclusive system access. Instruct all other users to exit this "
                 "program before performing file maintenance operations.",
                 MessageKind::error);
    return;
  }
  const std::string dataLoss =
      "Warning: This operation may result in irreversible loss of data. Always secure a full database backup before "
      "performing this operation. Perform this operation only under the direction of authorized support personnel. ";
  if (command == MaintenanceCommand::Rebuild) {
    if (ask("The rebuild process will un-delete all records currently marked for deletion. If this is not "
                 "desirable (and it usually is not), then you must first pack the selected tables. Proceed with this "
                 "rebuild only if you have already packed these tables. Do you want to continue with the rebuild "
                 "process?",
                 MessageKind::warning, platform::kOkCancel) != ModalResult::ok)
      return;
    if (ask(dataLoss + "Ready to rebuild the selected tables from the current structure file?",
                 MessageKind::confirmation, platform::kOkCancel) != ModalResult::ok)
      return;
  } else if (command == MaintenanceCommand::CheckStructure) {
    if (ask(dataLoss + "Ready to update the selected table's structure to match the current structure file?",
                 MessageKind::confirmation, platform::kOkCancel) != ModalResult::ok)
      return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool ok = false;
  {
    backup::BackupContext ctx = context();
    backup::ProgramTablesHook hook(ctx);
    hook.CloseProgramTables();
    ok = RunMaintenanceCommand(core_, ui(), command, files);
  }
  QApplication::restoreOverrideCursor();
  // The current row is the one that last had the focus and needn't be among the selected ones. It
  // can be null, for example when Select All was used without clicking a row, and then an empty
  // name is passed.
  const QListWidgetItem* current = TableListBox->currentItem();
  pnlDataDict->setText(q(MaintenanceResultText(command, static_cast<int>(files.size()),
                                               current ? a(current->text()) : std::string())));
  (void)ok;
}

// Shows no reminder while selected files only is ticked, because Options isn't used for that kind
// of backup. Otherwise the text depends on Options, so callers run this after they have changed
// them.
void TfrmDataDictC::UpdatePartialBackupWarning() {
  lblPartialBackupWarning->setText(chkIncludeSelectedDatabaseFiles->isChecked()
                                       ? QString()
                                       : q(backup::PartialBackupReminder(Options, core_.settings, core_.folders)));
}

void TfrmDataDictC::chkIncludeSelectedDatabaseFilesClick() {
  const bool selected = chkIncludeSelectedDatabaseFiles->isChecked();
  if (selected) {
    // Options must be reset separately, because setChecked doesn't run the click handler.
    // Unticking the box later enables the controls again but doesn't bring back the earlier
    // choices.
    chkBackupComplete->setChecked(false);
    Options = {};
  }
  chkBackupComplete->setEnabled(!selected);
  BtnBackupOptions->setEnabled(!selected);
  UpdatePartialBackupWarning();
}

void TfrmDataDictC::BtnBackupOptionsClick() {
  backup::qt::TfrmBackupOptions form(this);
  form.Fill(Options, PackBeforeBackup, backup::BackupOptionsEnablingOf(core_.settings, core_.folders));
  // Options and PackBeforeBackup are taken from the form only on acceptance. Since the form can
  // change the include-all flag, the box on the backup tab is then set again from Options.
  if (form.exec() != QDialog::Accepted) return;
  form.CopyBack(Options, PackBeforeBackup);
  chkBackupComplete->setChecked(Options[backup::kIncludeAllFiles]);
  UpdatePartialBackupWarning();
}

// Checks run from cheap to binding: destination, exclusive access, file selection, final
// confirmation. Nothing is stored and no run flag is reset until all of them have passed, so
// leaving early keeps the settings and the result of the previous run.
void TfrmDataDictC::BtnBackupClick() {
  if (Busy) return;
  BusyScope busy(Busy);
  const std::string path = a(BackupPath->text());
  std::string reason;
  backup::CheckBackupDestination(path, core_.settings.EnableRemovableMediaBackups, reason);
  // The reason text is the verdict here: empty means the destination was accepted. The return
  // value of the check isn't used, and validate, restore and FormCloseQuery judge their paths in
  // the same way.
  if (!reason.empty()) {
    ui().message("The specified backup destination drive/folder is invalid. [" + reason +
                     "]. No backup operation has been performed.",
                 MessageKind::error);
    return;
  }
  ExclusiveAccess lock(access_);
  if (!lock.granted()) {
    ui().message("Backup operations require exclusive access to the " + core_.ApplicationTitle +
                     " system. Instruct all other users to exit this program before performing a backup.",
                 MessageKind::error);
    return;
  }
  const bool selectedMode = chkIncludeSelectedDatabaseFiles->isChecked();
  std::vector<std::string> files;
  // Closing the picker, or accepting it with nothing chosen, ends the command without a message.
  if (selectedMode && (!selectBackupFiles(files) || files.empty())) return;
  if (ask("Ready to perform the backup operation to the specified destination?", MessageKind::confirmation,
               platform::kOkCancel) != ModalResult::ok)
    return;
  // The controls are locked because the status calls process events during the run, so the user
  // could otherwise edit the path or change the mode midway.
  for (QWidget* w : std::initializer_list<QWidget*>{BtnBackup, BackupPath, BtnBackupPath, chkBackupComplete,
                                                    chkIncludeSelectedDatabaseFiles})
    w->setEnabled(false);
  BtnBackupOptions->hide();
  lblPartialBackupWarning->clear();
  core_.settings.DatabaseBackupPath = path;
  // state_ outlives a single run, so flags from an earlier one must be cleared. A leftover Aborted
  // would skip the backup below and report it as cancelled.
  state_.Aborted = state_.BlankDiskRequested = state_.ItemFailed = state_.AskOnItemFailure = false;
  state_.NextDiskNumber = 1;
  backup::BackupContext ctx = context();
  Events.SetProcessType(backup::ZipProcessType::Add);
  // Updates the progress line and lets the window repaint, since the work occupies this thread. An
  // empty text means that the run is over: status("") clears the label and hides the cancel
  // button. Clicks are handled here too, which is why each command tests Busy.
  const auto status = [this](const char* text) {
    lblBackupProgress->setText(QString::fromLatin1(text));
    backup::qt::ShowRunCancelButton(BtnCancelRun, *text != 0);
    QApplication::processEvents();
  };
  bool ok = false;
  {
    backup::ProgramTablesHook hook(ctx);
    hook.CloseProgramTables();
    if (selectedMode) {
      status("Status: Preparing backup files ...");
      ok = backup::BackupSelectedDatabaseFiles(ctx, path, files);
    } else {
      if (PackBeforeBackup) {
        status("Status: Packing database files ...");
        // An assigned packDatabaseFiles takes the place of the core routine. The periodic pack
        // markers are saved only after a pack that succeeded. After a failure the user decides:
        // any answer but yes sets Aborted, which skips the backup and leads to the cancelled
        // message.
        if (packDatabaseFiles ? packDatabaseFiles() : core::PackDatabaseFiles(false, false)) {
          core::SavePeriodicPackMarkers(core_, core_.CodeBaseSession, core_.folders.DataDir);
        } else if (ask("One or more errors have occurred attempting to pack the commonly accessed database files. "
                       "This indicates possible database consistency problems. The specific error messages have "
                       "been written to the claim activity log. Do you want to continue with the system backup "
                       "operation?",
                       MessageKind::warning, platform::kYesNo) != ModalResult::yes) {
          state_.Aborted = true;
        }
      }
      // Tests the flag and not the answer above, so an abort raised in another way during packing
      // stops the backup as well.
      if (!state_.Aborted) {
        status("Status: Preparing backup files ...");
        ok = backup::BackupCompleteSystem(ctx, path, Options, true);
      }
    }
  }
  status("");
  // Success is tested first, so a backup that finished is reported as complete even if Aborted is
  // set. Otherwise Aborted tells a cancelled run from a failed one.
  if (ok) {
    state_.SkipBackupPromptOnClose = true;
    ui().message("The backup operation has completed successfully.", MessageKind::information);
  } else if (state_.Aborted) {
    ui().message("The backup operation has been cancelled at the user's request.", MessageKind::information);
  } else {
    ui().message("The backup operation has failed. Please correct any reported problems and attempt this backup "
                 "operation again.",
                 MessageKind::error);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{BtnBackup, BackupPath, BtnBackupPath,
                                                    chkIncludeSelectedDatabaseFiles})
    w->setEnabled(true);
  // These two stay disabled after a selected-files backup, matching what
  // chkIncludeSelectedDatabaseFilesClick sets. selectedMode is still right here because that box
  // was locked throughout the run.
  chkBackupComplete->setEnabled(!selectedMode);
  BtnBackupOptions->setEnabled(!selectedMode);
  BtnBackupOptions->show();
  UpdatePartialBackupWarning();
}

// Steps 2 to 5 of validate and restore: which archive. False ends the command.
bool TfrmDataDictC::chooseArchive(const std::string& path, const char* operation, bool& partial) {
  // Nothing is put between folder and file name below, so the path must already end in a separator
  // where one is needed.
  const std::string folder = platform::folderPath(path);
  const std::string complete = folder + backup::kCompleteArchiveName;
  const std::string part = folder + backup::kPartialArchiveName;
  const bool hasComplete = exists(complete), hasPartial = exists(part);
  const std::string op = operation;
  if (!hasComplete && !hasPartial) {
    ui().message("Unable to locate the backup archive file [KESTRPBK.ZIP] in the specified directory. No " + op +
                     " operation has been performed.",
                 MessageKind::error);
    return false;
  }
  // With both files present, either one being read-only blocks the command, before the user is
  // asked which to use. For example, a writable standard archive next to a read-only partial one
  // is refused, and the message names both files.
  const bool protectedFile = hasComplete ? (readOnly(complete) || (hasPartial && readOnly(part))) : readOnly(part);
  if (protectedFile) {
    const std::string name = hasComplete && hasPartial ? "KESTRPBK.ZIP or KESTRSBK.ZIP"
                             : hasComplete             ? "KESTRPBK.ZIP"
                                                       : "KESTRSBK.ZIP";
    ui().message("The backup archive file [" + name + "] is write-protected. You must write-enable this file before "
                     "performing the " + op + " operation. " +
                     (backup::IsRemovableBackupPath(path, core_.settings.EnableRemovableMediaBackups)
                          ? "If this is a multiple-floppy set, this file must be write-enabled on every floppy in the "
                            "set. "
                          : "") +
                     "No " + op + " operation has been performed.",
                 MessageKind::error);
    return false;
  }
  // The operation text also steers the wording: only the exact string "validation" selects the
  // validate questions, and any other value gets the restore ones.
  const bool validate = op == "validation";
  // With one archive this is already the answer. With both it starts as false, and only a No to
  // the question below turns it to true; Cancel ends the command.
  partial = !hasComplete;
  if (hasComplete && hasPartial) {
    const ModalResult answer = ask(
        std::string("Both a standard backup archive file (KESTRPBK.ZIP) and a partial backup archive file "
                    "(KESTRSBK.ZIP) containing selected database files are present in the source folder. ") +
            (validate ? "Do you wish to validate the standard backup archive file? You may click 'No' to validate "
                        "the partial backup archive file instead."
                      : "Do you wish to restore the standard backup archive file? You may click 'No' to restore "
                        "selected files from the partial backup archive file instead."),
        MessageKind::confirmation, platform::Button::yes | platform::Button::no | platform::Button::cancel);
    if (answer == ModalResult::cancel) return false;
    partial = answer == ModalResult::no;
  }
  // Asked whether the partial archive was the only one found or was chosen by the No above, so
  // that second path shows two questions in a row.
  if (partial &&
      ask("The backup archive file present in the source drive/folder contains selected database files. Such "
               "partial backup archives should be used only under the supervision of authorized " +
                   core_.ApplicationTitle + " support personnel. Do you " +
                   (validate ? "wish to validate this selected database files backup archive?"
                             : "wish to restore selected files from this partial backup archive?"),
               MessageKind::warning, platform::kOkCancel) != ModalResult::ok)
    return false;
  return true;
}

// Takes neither exclusive access nor the program tables hook, unlike backup and restore, because
// it only reads the archive and leaves the databases alone. Other users can go on working.
void TfrmDataDictC::BtnValidateClick() {
  if (Busy) return;
  BusyScope busy(Busy);
  const std::string path = a(ValidatePath->text());
  std::string reason;
  backup::CheckRestoreSource(path, core_.settings.EnableRemovableMediaBackups, reason);
  if (!reason.empty()) {
    ui().message("The specified validation source drive/folder is invalid. [" + reason +
                     "]. No validation operation has been performed.",
                 MessageKind::error);
    return;
  }
  bool partial = false;
  if (!chooseArchive(path, "validation", partial)) return;
  if (ask("Ready to validate the specified backup archive file?", MessageKind::confirmation,
               platform::kOkCancel) != ModalResult::ok)
    return;
  for (QWidget* w : std::initializer_list<QWidget*>{BtnValidate, ValidatePath, BtnValidatePath}) w->setEnabled(false);
  // Stored before the run because a change of inner tab refills both source fields from this
  // setting. If it were stored later, a tab change during the run would bring back the old path.
  core_.settings.DatabaseRestorePath = path;
  state_.Aborted = state_.ItemFailed = state_.AskOnItemFailure = false;
  state_.NextDiskNumber = 1;
  lblValidateProgress->setText(QStringLiteral("Status: Validating backup archive file ..."));
  QApplication::processEvents();
  backup::BackupContext ctx = context();
  Events.SetProcessType(backup::ZipProcessType::Extract);
  backup::TBackupDetails details;
  const bool ok = partial ? backup::ValidatePartialBackup(ctx, path, details)
                          : backup::ValidateCompleteBackup(ctx, path, details);
  lblValidateProgress->clear();
  // A true result means that the archive was read to the end, not that each item was good;
  // ItemFailed tells that and changes the first and last sentence. details is used only in this
  // branch, where the validation has filled it.
  if (ok) {
    std::string text = state_.ItemFailed ? "The validation operation has completed with errors:"
                                         : "The validation operation has completed successfully:";
    text += "\r\n\r\n    Backup Date: " + platform::delphi::DateToStr(details.BackupDate) + "\r\n    Computer: " +
            details.Computer + "\r\n";
    if (!details.Version.empty()) text += "    Version: " + details.Version + "\r\n";
    // One of three descriptions is chosen. For a standard archive with Complete false and
    // HasRegistry true, the text reads "Frequently updated databases only, plus" followed by "all
    // configuration settings". For a partial archive neither flag is looked at.
    if (partial) {
      text += "    Contents: Selected database files\r\n";
    } else if (details.Complete) {
      text += details.HasRegistry ? "    Contents: All databases and config settings\r\n"
                                  : "    Contents: All databases and partial config settings\r\n"
                                    "                    (no registry backup is included)\r\n";
    } else {
      text += std::string("    Contents: Frequently updated databases only, plus\r\n") +
              (details.HasRegistry ? "                    all configuration settings\r\n"
                                   : "                    partial config settings (no registry backup)\r\n");
    }
    text += state_.ItemFailed ? "\r\nProblems were detected with the backup archive file."
                              : "\r\nNo problems were detected with the backup archive file.";
    ui().message(text, MessageKind::information);
    // Carries the validated folder over to the restore tab, so a restore can follow without typing
    // it again.
    RestorePath->setText(ValidatePath->text());
  } else if (!state_.Aborted) {
    ui().message("The validation operation has failed. It is strongly recommended that you successfully validate a "
                 "backup archive file before using it as the source for any system restore operations.",
                 MessageKind::error);
  } else if (state_.ItemFailed) {
    ui().message("The validation operation has been cancelled at the user's request. Problems were detected with the "
                 "backup archive file.",
                 MessageKind::warning);
  } else {
    ui().message("The validation operation has been cancelled at the user's request. The state of the backup archive "
                 "file has not been determined.",
                 MessageKind::warning);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{BtnValidate, ValidatePath, BtnValidatePath}) w->setEnabled(true);
}

// Settles the archive first and takes exclusive access only then, so other users aren't shut out
// while that choice is made. For a partial archive, its file list is read and narrowed by the
// picker. After the final warning the program's tables are closed and the files replaced.
void TfrmDataDictC::BtnRestoreClick() {
  if (Busy) return;
  BusyScope busy(Busy);
  const std::string path = a(RestorePath->text());
  std::string reason;
  backup::CheckRestoreSource(path, core_.settings.EnableRemovableMediaBackups, reason);
  if (!reason.empty()) {
    ui().message("The specified restore source drive/folder is invalid. [" + reason +
                     "]. No restore operation has been performed.",
                 MessageKind::error);
    return;
  }
  bool partial = false;
  if (!chooseArchive(path, "restore", partial)) return;
  ExclusiveAccess lock(access_);
  if (!lock.granted()) {
    ui().message("Restore operations require exclusive access to the " + core_.ApplicationTitle +
                     " system. Instruct all other users to exit this program before performing a restore.",
                 MessageKind::error);
    return;
  }
  backup::BackupContext ctx = context();
  std::vector<std::string> files;
  if (partial) {
    // If the list can't be read the command ends here without a message of its own. The files
    // vector first holds what the archive contains and, after the picker, what is to be restored.
    if (!backup::ReadPartialBackupFileList(ctx, path, files)) return;
    if (!selectRestoreFiles(files) || files.empty()) return;
  }
  if (ask("WARNING: This restore operation will overwrite your current databases with older data from the "
               "specified backup. Do you want to continue the restore operation?",
               MessageKind::warning, platform::kOkCancel) != ModalResult::ok)
    return;
  // RestoreSelectedDatabaseFiles takes no configuration flag, so the box is cleared to agree with
  // what this run will do.
  if (partial) chkRestoreConfigSettings->setChecked(false);
  for (QWidget* w : std::initializer_list<QWidget*>{BtnRestore, RestorePath, BtnRestorePath, chkRestoreConfigSettings})
    w->setEnabled(false);
  core_.settings.DatabaseRestorePath = path;
  // RestoreStarted is reset here along with the shared flags, so what an earlier attempt left in
  // it isn't taken for progress of this one.
  state_.Aborted = state_.RestoreStarted = state_.ItemFailed = state_.AskOnItemFailure = false;
  state_.NextDiskNumber = 1;
  lblRestoreProgress->setText(QStringLiteral("Status: Preparing for file restore ..."));
  QApplication::processEvents();
  Events.SetProcessType(backup::ZipProcessType::Extract);
  bool ok = false;
  {
    backup::ProgramTablesHook hook(ctx);
    hook.CloseProgramTables();
    ok = partial ? backup::RestoreSelectedDatabaseFiles(ctx, path, files)
                 : backup::RestoreCompleteSystem(ctx, path, chkRestoreConfigSettings->isChecked());
  }
  lblRestoreProgress->clear();
  if (ok) {
    ui().message("The restore operation has completed successfully. To ensure proper initialization of the restored "
                 "data, this program will now close. The restored data will be available the next time this program "
                 "is executed.",
                 MessageKind::information);
    ValidatePath->setText(RestorePath->text());
    state_.RestoreCompleted = true;
  } else if (!backup::RestorePending(core_.folders)) {
    // The run put every folder back as it was.
    if (state_.Aborted)
      ui().message("The restore operation has been cancelled at the user's request. No files have been restored.",
                   MessageKind::information);
    else
      ui().message("The restore operation has failed. No files have been restored.", MessageKind::error);
  } else if (!state_.Aborted) {
    ui().message("ERROR: The restore operation has failed and may have left the system databases in an "
                 "indeterminate state. You must now perform a successful restore before using the system.",
                 MessageKind::error);
  } else {
    ui().message("WARNING: Cancelling this restore operation in progress has left the system databases in an "
                 "indeterminate state. You must now perform a complete restore before using the system.",
                 MessageKind::warning);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{BtnRestore, RestorePath, BtnRestorePath, chkRestoreConfigSettings})
    w->setEnabled(true);
  // Busy must be false before accept(), because done() returns at once while it is set and the
  // dialog would stay open. BusyScope clears it again on return, which does no harm.
  if (state_.RestoreCompleted) {
    Busy = false;  // the restore is over: the dialog closes itself, the program after it
    accept();
  }
}

// Checks the paths before they are stored, but can't stop the closing: a bad path is reported and
// cleared. An empty field counts as no path and isn't checked.
void TfrmDataDictC::FormCloseQuery() {
  if (commandLineMode()) return;
  std::string reason;
  const std::string backupPath = a(BackupPath->text());
  if (!backupPath.empty()) {
    backup::CheckBackupDestination(backupPath, core_.settings.EnableRemovableMediaBackups, reason);
    if (!reason.empty()) {
      // The page has to be in front before setFocus and the message, so the user sees the field
      // that is meant. The switch can also run PageControlBackupRestoreChange, which refills both
      // source fields.
      PageControl1->setCurrentWidget(SheetBackupRestore);
      PageControlBackupRestore->setCurrentWidget(tabBackup);
      BackupPath->setFocus();
      ui().message("The specified backup destination drive/folder is invalid and will be cleared. [" + reason + "]",
                   MessageKind::warning);
      BackupPath->clear();
    }
  }
  // Without this, the text left by a bad backup path could be taken for a fault in the restore
  // path.
  reason.clear();
  const std::string restorePath = a(RestorePath->text());
  // Read only now, because the tab switch above may have refilled the field. With the restore tab
  // hidden, the check is skipped, as the user couldn't reach the field to correct it.
  if (!restorePath.empty() && PageControlBackupRestore->isTabVisible(PageControlBackupRestore->indexOf(tabRestore))) {
    backup::CheckRestoreSource(restorePath, core_.settings.EnableRemovableMediaBackups, reason);
    if (!reason.empty()) {
      PageControl1->setCurrentWidget(SheetBackupRestore);
      PageControlBackupRestore->setCurrentWidget(tabRestore);
      RestorePath->setFocus();
      ui().message("The specified restore source drive/folder is invalid and will be cleared. [" + reason + "]",
                   MessageKind::warning);
      // Clearing has to come after the tab switch, which may have put the stored path back into
      // the field.
      RestorePath->clear();
    }
  }
}

// QDialog sends accept, reject, Escape and the window's close button through here, so the paths
// are stored whichever way the user leaves. FormCloseQuery goes first, so a path it cleared is
// stored as empty. Only the backup and restore fields are read; a validated path is already in the
// restore field.
void TfrmDataDictC::done(int result) {
  if (Busy) return;  // a running command keeps the dialog
  FormCloseQuery();
  core_.settings.DatabaseBackupPath = a(BackupPath->text());
  core_.settings.DatabaseRestorePath = a(RestorePath->text());
  QDialog::done(result);
}

// Blocks until the dialog is closed. The result is the restore flag in state and not the dialog
// code: true tells the caller that the databases were replaced and the program should end, as the
// success message has announced.
bool ShowSystemUtilities(core::Core& core, core::UserAccessControl& access, backup::BackupRunState& state,
                         QWidget* parent) {
  TfrmDataDictC form(core, access, state, parent);
  form.exec();
  return state.RestoreCompleted;
}

}  // namespace admin::utilities::qt
