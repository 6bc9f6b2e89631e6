/*
 * Lets the user choose what to reverse, lists the claims concerned with check marks and deletes
 * the checked ones. RunClaimImportReversal shows the two dialogs in turn, and the
 * ReversalParameters built by the first are all that passes to the second. The first form asks a
 * ReversalChoice whether Continue may be pressed; the second mirrors a ClaimImportReversal, which
 * holds the check marks and does the deleting. In the list, claims_ ties each grid row to its
 * claim number, so rows and vector must stay in the same order.
 */
#include "claims/operations/import/qt/claim_import_reversal_forms.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "claims/operations/import/import_kind.h"
#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::import::qt {
namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// The mask admits digits only and shows missing ones as underscores. text() drops these blanks but
// keeps the separators, so an untouched box yields "//" and not an empty string.
QLineEdit* DateBox(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setInputMask(QStringLiteral("99/99/9999;_"));
  return e;
}

// Zero stands for no date and gives an empty cell; formatted, it would read 12/30/1899, the day a
// TDateTime counts from.
QString dateText(platform::delphi::TDateTime date) {
  return date == 0 ? QString() : platform::fromAnsi(platform::delphi::FormatDateTime("mm/dd/yyyy", date));
}

// The check-mark images, drawn as the style draws a check box.
QIcon CheckImage(bool checked) {
  QPixmap pixmap(14, 14);
  // A new pixmap has undefined content, so it is cleared before the style paints the box over it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QStyleOptionButton option;
  option.rect = pixmap.rect();
  option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
  QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
  return QIcon(pixmap);
}

}  // namespace

// ---------------------------------------------------------------------------
// What to reverse

TfrmClaimImportReverse::TfrmClaimImportReverse(bool institutional, QWidget* parent)
    : QDialog(parent), institutional_(institutional) {
  setObjectName(QStringLiteral("frmClaimImportReverse"));
  setWindowTitle(QStringLiteral("Claim Import Reversal Utility"));
  auto* layout = new QVBoxLayout(this);
  lblTop = new QLabel(QStringLiteral(
      "Use this utility to reverse the most recent claim import run or to delete all unprocessed claims for a "
      "specified date range. Only unprocessed claims (i.e., Status = 'UNP') will be considered for deletion."), this);
  lblTop->setWordWrap(true);
  layout->addWidget(lblTop);
  auto* grid = new QGridLayout;
  // Both radio buttons have the form as parent, which makes them exclude each other. Neither is
  // checked at the start, so option() gives none until the user picks one.
  rbMostRecent = new QRadioButton(QStringLiteral("Reverse most recent claim import operation"), this);
  rbMostRecent->setObjectName(QStringLiteral("rbMostRecent"));
  lblMostRecentDate = new QLabel(this);
  lblMostRecentDate->setObjectName(QStringLiteral("lblMostRecentDate"));
  rbDateRange = new QRadioButton(QStringLiteral("Delete all unprocessed claims for date range:"), this);
  rbDateRange->setObjectName(QStringLiteral("rbDateRange"));
  edtFromDate = DateBox(this, "edtFromDate");
  edtThruDate = DateBox(this, "edtThruDate");
  grid->addWidget(rbMostRecent, 0, 0);
  grid->addWidget(lblMostRecentDate, 0, 1, 1, 3);
  grid->addWidget(rbDateRange, 1, 0);
  grid->addWidget(edtFromDate, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("to"), this), 1, 2);
  grid->addWidget(edtThruDate, 1, 3);
  layout->addLayout(grid);
  lblBottom = new QLabel(QStringLiteral(
      "Select the most recent import run or specific date range and click the 'Continue' button to proceed. A "
      "list of claims to be deleted will then be presented for approval before the reversal proceeds."), this);
  lblBottom->setWordWrap(true);
  layout->addWidget(lblBottom);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnReverse = Button(this, "BtnReverse", "&Continue"));
  buttons->addWidget(BtnCancel = Button(this, "BtnCancel", "Cancel"));
  layout->addLayout(buttons);
  // Stays disabled until FormActivate has created choice_ and the entries satisfy it.
  BtnReverse->setEnabled(false);
  BtnReverse->setDefault(true);
  for (QRadioButton* r : {rbMostRecent, rbDateRange})
    connect(r, &QRadioButton::clicked, this, platform::guardedAction([this] { EnableFormControlsOnly(); }));
  // Every edit of either date is judged again, so Continue follows the text while it is being
  // typed.
  for (QLineEdit* e : {edtFromDate, edtThruDate})
    connect(e, &QLineEdit::textChanged, this, platform::guardedAction([this] { EnableFormControlsOnly(); }));
  connect(BtnReverse, &QPushButton::clicked, this, platform::guardedAction([this] { BtnReverseClick(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmClaimImportReverse::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Later show events skip this, so the recorded run is read once per dialog and the user's choice
  // is not disturbed.
  if (!activated_) platform::guarded([this] { FormActivate(); });
}

void TfrmClaimImportReverse::FormActivate() {
  // Set before the work, so a failure below is not repeated at the next show event.
  activated_ = true;
  choice_ = std::make_unique<ReversalChoice>(institutional_,
                                             ReadRecordedImportRun(core::core(), ImportKindOf(institutional_)));
  // An empty label means there is no run to offer: the date is hidden and the first option
  // disabled, which leaves the date range as the one choice.
  const std::string label = choice_->RunLabel();
  lblMostRecentDate->setText(platform::fromAnsi(label));
  lblMostRecentDate->setVisible(!label.empty());
  rbMostRecent->setEnabled(!label.empty());
  EnableFormControlsOnly();
}

ReversalOption TfrmClaimImportReverse::option() const {
  return rbMostRecent->isChecked() ? ReversalOption::mostRecent
         : rbDateRange->isChecked() ? ReversalOption::dateRange
                                    : ReversalOption::none;
}

void TfrmClaimImportReverse::EnableFormControlsOnly() {
  // Before FormActivate there is nothing to judge the entries by, and the button keeps its
  // disabled state.
  if (!choice_) return;
  BtnReverse->setEnabled(choice_->ContinueEnabled(option(), platform::toAnsi(edtFromDate->text()),
                                                  platform::toAnsi(edtThruDate->text())));
}

// Judges the entries afresh before using them, since this method is public and can be called
// without a click. parameters_ is filled before accept(), so a caller that sees Accepted can read
// Parameters(); after a cancel they keep their defaults.
void TfrmClaimImportReverse::BtnReverseClick() {
  EnableFormControlsOnly();
  if (!BtnReverse->isEnabled()) return;
  parameters_ = choice_->Parameters(option(), platform::toAnsi(edtFromDate->text()),
                                    platform::toAnsi(edtThruDate->text()));
  accept();
}

// ---------------------------------------------------------------------------
// The list

TfrmClaimImportReversalList::TfrmClaimImportReversalList(const ReversalParameters& parameters, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmClaimImportReversalList"));
  setWindowTitle(QStringLiteral("Claim Import Reversal Confirmation"));
  setMinimumSize(500, 230);
  core::gui::ScaleFormConstraints(this);
  auto* layout = new QVBoxLayout(this);
  ClaimReversalGrid = new QTableWidget(this);
  ClaimReversalGrid->setObjectName(QStringLiteral("ClaimReversalGrid"));
  ClaimReversalGrid->setColumnCount(9);
  ClaimReversalGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Import Date"), QStringLiteral("LOB"),
                                                QStringLiteral("Provider"), QStringLiteral("Patient PCN"),
                                                QStringLiteral("Patient Name"), QStringLiteral("Serv. From"),
                                                QStringLiteral("Serv. Thru"), QStringLiteral("Total Chgs.")});
  ClaimReversalGrid->horizontalHeaderItem(0)->setIcon(CheckImage(true));
  // Cells are for display; a check mark changes through eventFilter and ToggleRow, not through an
  // item editor.
  ClaimReversalGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ClaimReversalGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ClaimReversalGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  ClaimReversalGrid->verticalHeader()->hide();
  ClaimReversalGrid->setColumnWidth(0, 28);
  // No highlighted selection while the grid is not focused.
  QPalette palette = ClaimReversalGrid->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
  ClaimReversalGrid->setPalette(palette);
  // Two filters are needed because mouse events go to the viewport of the grid while key presses
  // go to the grid itself.
  ClaimReversalGrid->viewport()->installEventFilter(this);
  ClaimReversalGrid->installEventFilter(this);
  layout->addWidget(ClaimReversalGrid);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnCheckAll = Button(this, "BtnCheckAll", "C&heck All Claims"));
  buttons->addWidget(BtnUncheckAll = Button(this, "BtnUncheckAll", "&Uncheck All Claims"));
  buttons->addStretch();
  buttons->addWidget(BtnDeleteClaims = Button(this, "BtnDeleteClaims", "&Delete Checked Claims"));
  buttons->addWidget(BtnCancel = Button(this, "BtnCancel", "&Cancel"));
  layout->addLayout(buttons);
  BtnDeleteClaims->setEnabled(false);
  connect(BtnCheckAll, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCheckAllClick(); }));
  connect(BtnUncheckAll, &QPushButton::clicked, this, platform::guardedAction([this] { BtnUncheckAllClick(); }));
  connect(BtnDeleteClaims, &QPushButton::clicked, this, platform::guardedAction([this] { BtnDeleteClaimsClick(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Must exist before fillGrid, which takes the rows from it and asks it for the state of each
  // check mark.
  reversal_ = std::make_unique<ClaimImportReversal>(core::core(), parameters, platform::currentInteraction());
  fillGrid();
  resize(760, 320);
}

TfrmClaimImportReversalList::~TfrmClaimImportReversalList() = default;

// Builds the grid anew from the reversal's rows. claims_ is emptied and refilled in the same loop,
// so index r means the same claim in both.
void TfrmClaimImportReversalList::fillGrid() {
  const std::vector<ReversalRow> rows = reversal_->Rows();
  ClaimReversalGrid->setRowCount(static_cast<int>(rows.size()));
  claims_.clear();
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const ReversalRow& row = rows[static_cast<std::size_t>(r)];
    claims_.push_back(row.claim);
    // One text per column, in the order of the header labels; the first stays empty because that
    // column shows an icon. The second half of the charges format is for negative amounts: 1234.5
    // reads 1,234.50 and -12.5 reads (12.50).
    const QString texts[] = {QString(), dateText(row.importDate), platform::fromAnsi(row.lob),
                             platform::fromAnsi(row.provider), platform::fromAnsi(row.pcn),
                             platform::fromAnsi(row.patient), dateText(row.servFrom), dateText(row.servThru),
                             platform::fromAnsi(platform::delphi::FormatFloat("#,##0.00;(#,##0.00)", row.charges))};
    for (int c = 0; c < 9; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      if (c == 8) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      ClaimReversalGrid->setItem(r, c, item);
    }
    // Needs both the item in column 0 and the entry in claims_, so it follows them.
    drawCheck(r);
  }
}

// Redraws the mark from the state held by reversal_, so the grid keeps no check state of its own.
// A row whose claim is 0 gets no box at all.
void TfrmClaimImportReversalList::drawCheck(int row) {
  QTableWidgetItem* item = ClaimReversalGrid->item(row, 0);
  if (item == nullptr) return;
  const long claim = claims_[static_cast<std::size_t>(row)];
  item->setIcon(claim == 0 ? QIcon() : CheckImage(reversal_->Checked(claim)));
}

void TfrmClaimImportReversalList::updateDeleteButton() { BtnDeleteClaims->setEnabled(reversal_->DeleteEnabled()); }

void TfrmClaimImportReversalList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The focus is set at the first show only; a later show leaves it where the user put it.
  if (activated_) return;
  activated_ = true;
  updateDeleteButton();
  ClaimReversalGrid->setFocus();
}

void TfrmClaimImportReversalList::ToggleRow(int row) {
  // currentRow() is -1 when the grid has no current cell, so Space in an empty list ends here.
  if (row < 0 || row >= static_cast<int>(claims_.size())) return;
  reversal_->Toggle(claims_[static_cast<std::size_t>(row)]);
  drawCheck(row);
}

// Watches the grid for the two ways to change a check mark. Mouse events are passed on after the
// toggle, so the grid still selects the clicked row. The second press of a double click arrives as
// MouseButtonDblClick and therefore toggles nothing.
bool TfrmClaimImportReversalList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ClaimReversalGrid->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QModelIndex index = ClaimReversalGrid->indexAt(mouse->position().toPoint());
      // Only a left click in the check column counts; a click below the last row gives an invalid
      // index.
      if (mouse->button() == Qt::LeftButton && index.isValid() && index.column() == 0)
        platform::guarded([this, &index] { ToggleRow(index.row()); });
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // The press changes the mark and the release brings the Delete button up to date.
      updateDeleteButton();
    }
  } else if (watched == ClaimReversalGrid && event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    // There is no separate release step for the key, so the mark and the button are updated
    // together.
    platform::guarded([this] {
      ToggleRow(ClaimReversalGrid->currentRow());
      updateDeleteButton();
    });
    // Consumes the key, so the grid does not also apply its own handling of Space.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmClaimImportReversalList::BtnCheckAllClick() {
  // Painting is held back until the marks of all rows are redrawn, so the list changes in one go.
  ClaimReversalGrid->setUpdatesEnabled(false);
  reversal_->CheckAll();
  for (int r = 0; r < ClaimReversalGrid->rowCount(); ++r) drawCheck(r);
  ClaimReversalGrid->setUpdatesEnabled(true);
  // Returns to the top of the list; an empty grid has no cell 0,0 to go to.
  if (ClaimReversalGrid->rowCount() > 0) ClaimReversalGrid->setCurrentCell(0, 0);
  updateDeleteButton();
  ClaimReversalGrid->setFocus();
}

// Unlike checking all, this leaves the current row and the focus as they are.
void TfrmClaimImportReversalList::BtnUncheckAllClick() {
  reversal_->UncheckAll();
  for (int r = 0; r < ClaimReversalGrid->rowCount(); ++r) drawCheck(r);
  updateDeleteButton();
}

// The state is tested again because the method is public and can be reached without the button. If
// DeleteChecked returns false the dialog stays open with its marks; only true closes it as
// accepted.
void TfrmClaimImportReversalList::BtnDeleteClaimsClick() {
  if (!reversal_->DeleteEnabled()) return;
  ClaimReversalGrid->setUpdatesEnabled(false);
  const bool done = reversal_->DeleteChecked();
  ClaimReversalGrid->setUpdatesEnabled(true);
  if (done) accept();
}

// One shared instance, created at the first call. While Exec is empty, the dialogs run their
// normal modal loop.
ClaimImportReversalHooks& claimImportReversalHooks() {
  static ClaimImportReversalHooks hooks;
  return hooks;
}

// Shows the choice first and the list only if it was accepted; a cancelled choice ends the utility
// with nothing deleted.
void RunClaimImportReversal(bool isInstitutional, QWidget* parent) {
  const auto exec = [](QDialog& d) {
    return claimImportReversalHooks().Exec ? claimImportReversalHooks().Exec(d) : d.exec();
  };
  // Declared outside the block so that the values are copied out before the choice dialog is
  // destroyed at its end; the list then opens with the first dialog gone.
  ReversalParameters parameters;
  {
    TfrmClaimImportReverse choice(isInstitutional, parent);
    if (exec(choice) != QDialog::Accepted) return;
    parameters = choice.Parameters();
  }
  TfrmClaimImportReversalList list(parameters, parent);
  // The result is not needed, since BtnDeleteClaimsClick has already done the deleting by the time
  // the list is accepted.
  exec(list);
}

}  // namespace claims::operations::import::qt
