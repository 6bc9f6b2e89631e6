/*
 * Shows the claim archives of one kind in a list and hands each button press to the maintenance
 * commands, refilling the list afterwards so that it matches the disk. The constructor only builds
 * and connects the widgets; texts, button visibility and the list wait for the first show, because
 * kind and mode are set between construction and showing. The list's selection is the state the
 * handlers share: it enables the buttons, names the archive a command works on, and is read as the
 * result once the dialog has closed.
 */
#include "claims/operations/archives/qt/claim_archive_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "claims/operations/archives/archive_maintenance.h"
#include "core/gui/input_query_dialog.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::archives {

TfrmClaimArchive::TfrmClaimArchive(const ArchiveServices& services, QWidget* parent)
    : QDialog(parent), services_(services) {
  setObjectName("frmClaimArchive");
  setWindowTitle("Claim Archive Maintenance");
  setProperty("HelpContext", 25);
  lblArchiveAction = new QLabel(this);
  lblArchiveAction->setObjectName("lblArchiveAction");
  ClaimArchivesList = new QListWidget(this);
  ClaimArchivesList->setObjectName("ClaimArchivesList");
  ClaimArchivesList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Auto-default is turned off because a QDialog otherwise makes its push buttons candidates for
  // the Enter key, so Enter in the list could press one of them.
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  BtnNew = button("BtnNew", "&New");
  BtnOpen = button("BtnOpen", "&Open");
  BtnRename = button("BtnRename", "&Rename");
  BtnDelete = button("BtnDelete", "&Delete");
  BtnCancel = button("BtnCancel", "&Cancel");

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {BtnNew, BtnOpen, BtnRename, BtnDelete}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnCancel);
  auto* row = new QHBoxLayout;
  row->addWidget(ClaimArchivesList, 1);
  row->addLayout(buttons);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(lblArchiveAction);
  outer->addLayout(row);
  resize(420, 260);

  // The selection signal is used rather than a click, so keyboard and programmatic changes also
  // update the buttons.
  connect(ClaimArchivesList, &QListWidget::itemSelectionChanged, this,
          platform::guardedAction([this] { ClaimArchivesListClick(); }));
  connect(ClaimArchivesList, &QListWidget::itemDoubleClicked, this,
          platform::guardedAction([this] { ClaimArchivesListDblClick(); }));
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] { BtnNewClick(); }));
  connect(BtnRename, &QPushButton::clicked, this, platform::guardedAction([this] { BtnRenameClick(); }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] { BtnDeleteClick(); }));
  // Open only accepts; the name is taken from the selection afterwards. The button is disabled
  // while nothing is selected, so it cannot accept an empty choice.
  connect(BtnOpen, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmClaimArchive::~TfrmClaimArchive() = default;

// Qt sends a show event each time the dialog is shown, so the flag limits the setup to the first.
// Setters called after that no longer change the texts, the buttons or the archive kind.
void TfrmClaimArchive::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!activated_) {
    activated_ = true;
    platform::guarded([this] { FormActivate(); });
  }
}

// The maintenance object is made here and not in the constructor because it takes the archive
// kind, which is final only now. Its input box is passed in as a callback, parented to nothing
// here and converting caption and prompt from ANSI.
void TfrmClaimArchive::FormActivate() {
  maintenance_ = std::make_unique<ClaimArchiveMaintenance>(
      services_, institutional_, [this](const std::string& caption, const std::string& prompt, std::string& value) {
        return core::InputQueryDialog(platform::fromAnsi(caption), platform::fromAnsi(prompt), value, 0);
      });
  const ArchiveDialogTexts t = ArchiveDialogTextsFor(institutional_, openMode_, allowNew_);
  setWindowTitle(platform::fromAnsi(t.caption));
  lblArchiveAction->setText(platform::fromAnsi(t.label));
  BtnCancel->setText(platform::fromAnsi(t.cancelCaption));
  BtnNew->setVisible(t.newVisible);
  BtnOpen->setVisible(t.openVisible);
  BtnRename->setVisible(t.renameVisible);
  BtnDelete->setVisible(t.deleteVisible);
  // Lays the dialog out again at once, since buttons were just hidden or shown.
  if (layout()) layout()->activate();
  FillList();
}

// Leaves nothing selected. The click handler is called directly because Qt sends no selection
// signal when nothing was selected before: on the first fill the new buttons would otherwise stay
// enabled.
void TfrmClaimArchive::FillList() {
  ClaimArchivesList->clear();
  if (maintenance_)
    for (const std::string& name : maintenance_->Archives()) ClaimArchivesList->addItem(platform::fromAnsi(name));
  ClaimArchivesList->clearSelection();
  ClaimArchivesList->setCurrentRow(-1);
  ClaimArchivesListClick();
}

// Single selection mode means the first item is the only one. The text is converted back to ANSI,
// the reverse of what FillList did, so the commands get the name in the form they supplied it.
std::string TfrmClaimArchive::Selected() const {
  const auto items = ClaimArchivesList->selectedItems();
  return items.isEmpty() ? std::string() : platform::toAnsi(items.front()->text());
}

std::string TfrmClaimArchive::ChosenArchive() const { return Selected(); }

void TfrmClaimArchive::ClaimArchivesListClick() {
  const bool any = !ClaimArchivesList->selectedItems().isEmpty();
  for (QPushButton* b : {BtnOpen, BtnRename, BtnDelete}) b->setEnabled(any);
}

// In maintain mode a double click is ignored, as there is no archive to open.
void TfrmClaimArchive::ClaimArchivesListDblClick() {
  if (openMode_ && !Selected().empty()) accept();
}

void TfrmClaimArchive::BtnNewClick() {
  if (!maintenance_) return;
  maintenance_->NewArchive();
  FillList();
}

// The list is refilled whether or not the rename happened, so a cancelled command also clears the
// selection. New and Delete do the same.
void TfrmClaimArchive::BtnRenameClick() {
  if (!maintenance_) return;
  maintenance_->RenameArchive(Selected());
  FillList();
}

void TfrmClaimArchive::BtnDeleteClick() {
  if (!maintenance_) return;
  maintenance_->DeleteArchive(Selected());
  FillList();
}

// The setters must run before exec, whose first show reads them. chosenName is overwritten on
// Cancel too, with whatever was selected, so callers must check the result before using it.
bool ShowClaimArchiveDialog(const ArchiveServices& services, QWidget* parent, bool institutional, bool openMode,
                            bool allowNew, std::string& chosenName) {
  TfrmClaimArchive dialog(services, parent);
  dialog.SetInstitutional(institutional);
  dialog.SetOpenMode(openMode);
  dialog.SetAllowNew(allowNew);
  const bool ok = dialog.exec() == QDialog::Accepted;
  chosenName = dialog.ChosenArchive();
  return ok;
}

}  // namespace claims::operations::archives
