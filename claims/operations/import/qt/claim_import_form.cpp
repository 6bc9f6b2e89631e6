/*
 * Builds the widgets of the claim import dialog and serves as the view of a ClaimImportDialog,
 * which makes the decisions. A button click goes to logic_, and the logic answers through the
 * setters here, which turn its ANSI strings into QString. The logic is created after the widgets,
 * and its FormCreate runs at the end of the constructor; FormActivate follows when the form is
 * shown. Closing by the window frame or by Escape asks the logic first. ExecuteInteractiveImport
 * picks the form for the kind, hands it the request and runs it modally.
 */
#include "claims/operations/import/qt/claim_import_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "claims/operations/import/import_entry.h"
#include "claims/operations/import/qt/import_report_form.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/gui/printer_selection.h"
#include "platform/delphi/number_text.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::import::qt {
namespace {

// Makes a read-only box for a total, kept out of the tab order. Its minimum width is that of
// digits + 2 zeros in the current font: 14 gives room for sixteen, enough for 1,234,567.00 with
// its separators.
QLineEdit* numberField(QWidget* parent, const char* name, int digits) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  edit->setAlignment(Qt::AlignRight);
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('0'))));
  return edit;
}

// Groups thousands and keeps two decimals: 1234.5 becomes 1,234.50 and 0 becomes 0.00.
QString money(double value) { return platform::fromAnsi(platform::delphi::FormatFloat("#,##0.00", value)); }

}  // namespace

TfrmClaimImportBase::TfrmClaimImportBase(core::Core& core, const ClaimImportKind& kind, platform::UserInteraction& ui,
                                         core::ScheduledRunLocks locks, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QString::fromLatin1(kind.DialogClass));
  setProperty("HelpContext", 42);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);

  MapSelectPanel = new QWidget(this);
  MapSelectPanel->setObjectName(QStringLiteral("MapSelectPanel"));
  auto* select = new QVBoxLayout(MapSelectPanel);
  select->setContentsMargins(0, 0, 0, 0);
  lblSelect = new QLabel(MapSelectPanel);
  lblSelect->setObjectName(QStringLiteral("lblSelect"));
  cbMapFile = new QComboBox(MapSelectPanel);
  cbMapFile->setObjectName(QStringLiteral("cbMapFile"));
  cbMapFile->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  select->addWidget(lblSelect);
  select->addWidget(cbMapFile);
  layout->addWidget(MapSelectPanel);

  ImportProgressPanel = new QWidget(this);
  ImportProgressPanel->setObjectName(QStringLiteral("ImportProgressPanel"));
  auto* progress = new QVBoxLayout(ImportProgressPanel);
  progress->setContentsMargins(0, 0, 0, 0);
  lblImportMessage = new QLabel(ImportProgressPanel);
  lblImportMessage->setObjectName(QStringLiteral("lblImportMessage"));
  lblImportMessage->setMinimumWidth(360);
  ImportProgressBar = new QProgressBar(ImportProgressPanel);
  ImportProgressBar->setObjectName(QStringLiteral("ImportProgressBar"));
  ImportProgressBar->setRange(0, 100);
  ImportProgressBar->setValue(0);
  auto* totals = new QGroupBox(QStringLiteral(" Claim Import Totals "), ImportProgressPanel);
  auto* grid = new QGridLayout(totals);
  grid->addWidget(new QLabel(QStringLiteral("Count"), totals), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Dollar Value"), totals), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Imported"), totals), 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("Rejected"), totals), 2, 0);
  ImportedClaims = numberField(totals, "ImportedClaims", 7);
  ImportedDollars = numberField(totals, "ImportedDollars", 14);
  RejectedClaims = numberField(totals, "RejectedClaims", 7);
  RejectedDollars = numberField(totals, "RejectedDollars", 14);
  grid->addWidget(ImportedClaims, 1, 1);
  grid->addWidget(ImportedDollars, 1, 2);
  grid->addWidget(RejectedClaims, 2, 1);
  grid->addWidget(RejectedDollars, 2, 2);
  progress->addWidget(lblImportMessage);
  progress->addWidget(ImportProgressBar);
  progress->addWidget(totals);
  layout->addWidget(ImportProgressPanel);

  auto* buttons = new QHBoxLayout;
  BtnImport = new QPushButton(QStringLiteral("&Import"), this);
  BtnCancel = new QPushButton(QStringLiteral("&Close"), this);
  BtnViewResults = new QPushButton(QStringLiteral("&View Results"), this);
  BtnViewErrors = new QPushButton(QStringLiteral("View &Rejects"), this);
  for (auto [button, name] : {std::pair{BtnImport, "BtnImport"}, std::pair{BtnCancel, "BtnCancel"},
                              std::pair{BtnViewResults, "BtnViewResults"}, std::pair{BtnViewErrors, "BtnViewErrors"}}) {
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter would press whichever has the focus;
    // with that off, Enter goes to BtnImport, the default set below.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  BtnImport->setDefault(true);
  BtnViewResults->hide();
  BtnViewErrors->hide();
  layout->addLayout(buttons);
  // Holds the dialog at its size hint, so it shrinks or grows as panels and buttons are hidden or
  // shown, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Takes *this as its view, so the widgets that the setters write to must exist by now.
  logic_ = std::make_unique<ClaimImportDialog>(core, kind, ui, *this, std::move(locks));
  logic_->CheckDefaultPrinter = [] { return core::CheckDefaultPrinter(true); };
  connect(BtnImport, &QPushButton::clicked, this, platform::guardedAction([this] { logic_->BtnImportClick(); }));
  connect(BtnCancel, &QPushButton::clicked, this, platform::guardedAction([this] { logic_->BtnCancelClick(); }));
  connect(BtnViewResults, &QPushButton::clicked, this,
          platform::guardedAction([this] { logic_->BtnViewResultsClick(false); }));
  connect(BtnViewErrors, &QPushButton::clicked, this,
          platform::guardedAction([this] { logic_->BtnViewResultsClick(true); }));
  // Comes last so that the logic finds the printer check set, the buttons connected and logic_
  // itself assigned if it calls back into the form.
  logic_->FormCreate();
}

// logic_ is destroyed before the QDialog base deletes the child widgets, so the widgets are still
// there while the logic goes.
TfrmClaimImportBase::~TfrmClaimImportBase() = default;

void TfrmClaimImportBase::SetCaption(const std::string& caption) { setWindowTitle(platform::fromAnsi(caption)); }
void TfrmClaimImportBase::SetSelectLabel(const std::string& text) { lblSelect->setText(platform::fromAnsi(text)); }

// Replaces the whole list. Adding to an empty combo box selects its first item, so the wanted
// index is set after the loop; -1 leaves nothing selected.
void TfrmClaimImportBase::SetFileList(const std::vector<std::string>& items, int selected) {
  cbMapFile->clear();
  for (const std::string& item : items) cbMapFile->addItem(platform::fromAnsi(item));
  cbMapFile->setCurrentIndex(selected);
}

void TfrmClaimImportBase::SetSelectPanelVisible(bool visible) { MapSelectPanel->setVisible(visible); }
// -1 when the list is empty or nothing is selected.
int TfrmClaimImportBase::SelectedIndex() const { return cbMapFile->currentIndex(); }
void TfrmClaimImportBase::SetImportVisible(bool visible) { BtnImport->setVisible(visible); }

void TfrmClaimImportBase::SetCancelButton(const std::string& caption, bool enabled) {
  BtnCancel->setText(platform::fromAnsi(caption));
  BtnCancel->setEnabled(enabled);
}

void TfrmClaimImportBase::SetResultButtons(bool results, bool rejects) {
  BtnViewResults->setVisible(results);
  BtnViewErrors->setVisible(rejects);
}

void TfrmClaimImportBase::ShowStatus(const std::string& text) { lblImportMessage->setText(platform::fromAnsi(text)); }

// A range of 0 to 0 would turn the bar into Qt's busy indicator, so a maximum of 0 or less becomes
// 1. The range is set first because the position is cut to it: with maximum 200, a position of 205
// shows 200 and one of -3 shows 0.
void TfrmClaimImportBase::ShowProgress(int maximum, int position) {
  ImportProgressBar->setRange(0, maximum > 0 ? maximum : 1);
  // A library may report more than its total: the bar takes what it can show.
  ImportProgressBar->setValue(std::min(std::max(position, 0), ImportProgressBar->maximum()));
}

void TfrmClaimImportBase::ShowTotals(int imported, double importedDollars, int rejected, double rejectedDollars) {
  ImportedClaims->setText(QString::number(imported));
  ImportedDollars->setText(money(importedDollars));
  RejectedClaims->setText(QString::number(rejected));
  RejectedDollars->setText(money(rejectedDollars));
}

// Handles waiting events while the caller is still on the stack, so a click, Escape or a close can
// arrive in the middle of a run; closeEvent and reject test Running() for that reason.
void TfrmClaimImportBase::ProcessPendingMessages() { QApplication::processEvents(); }

void TfrmClaimImportBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  logic_->FormActivate();
}

// The query is asked even during a run, and a run then refuses the close whatever the answer was.
// When idle, QDialog::closeEvent goes on to call the virtual reject(), so FormCloseQuery is asked
// a second time there.
void TfrmClaimImportBase::closeEvent(QCloseEvent* event) {
  if (!logic_->FormCloseQuery() || logic_->Running()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmClaimImportBase::reject() {
  // Escape during a run asks for the cancel, as the Cancel button does.
  if (logic_->Running()) {
    platform::guarded([this] { logic_->BtnCancelClick(); });
    return;
  }
  // Without a run the dialog closes only if the query agrees, and exec() then returns Rejected.
  if (logic_->FormCloseQuery()) QDialog::reject();
}

TfrmClaimImport::TfrmClaimImport(core::Core& core, platform::UserInteraction& ui, core::ScheduledRunLocks locks,
                                 QWidget* parent)
    : TfrmClaimImportBase(core, InstitutionalImportKind(), ui, std::move(locks), parent) {}

TfrmClaimImport1500::TfrmClaimImport1500(core::Core& core, platform::UserInteraction& ui,
                                         core::ScheduledRunLocks locks, QWidget* parent)
    : TfrmClaimImportBase(core, ProfessionalImportKind(), ui, std::move(locks), parent) {}

// The form lives only for this call, so the request has to outlive the modal loop and no longer.
bool ExecuteInteractiveImport(const ClaimImportKind& kind, common::TClaimImportRequest* request) {
  std::unique_ptr<TfrmClaimImportBase> form;
  core::ScheduledRunLocks locks = core::AccessControlLocks(core::userAccess());
  if (kind.Institutional) {
    form = std::make_unique<TfrmClaimImport>(core::core(), platform::currentInteraction(), std::move(locks));
  } else {
    form = std::make_unique<TfrmClaimImport1500>(core::core(), platform::currentInteraction(), std::move(locks));
  }
  // Set after construction, so FormCreate has already run without it; it must be in place before
  // exec(), which shows the form and so triggers FormActivate.
  form->logic().Request = request;
  return form->exec() == ClaimImportDialog::kCloseResult;
}

void InstallClaimImportForms() {
  // Registers the interactive entry together with the same printer check that the form gives its
  // own logic.
  InstallClaimImport(ExecuteInteractiveImport, [] { return core::CheckDefaultPrinter(true); });
  InstallImportReportForms();
}

}  // namespace claims::operations::import::qt
