/*
 * Shows a modal window from which institutional claims are entered, opened, listed, imported and
 * processed. The buttons hold no claim logic: each hands over to an entry point, and the number
 * field is what new and open share. A number returned by entering a claim lands in that field, so
 * the same claim can be opened next. The shared header table is held from before the window is
 * built until after it closes.
 */
#include "claims/institutional/form/qt/claim_entry_menu.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "claims/framework/cycle/claim_kind.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/operations/claim_menu_services.h"
#include "claims/operations/import/import_entry.h"
#include "claims/operations/import/qt/claim_import_menu_items.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/qtgui/guarded.h"

namespace claims::institutional::form::qt {

ClaimEntryMenu::ClaimEntryMenu(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmClaimEntryMenuUB92"));
  setWindowTitle(QStringLiteral("Institutional Claims"));
  auto* grid = new QGridLayout(this);
  auto* add = new QPushButton(QStringLiteral("&New Claim"), this);
  add->setObjectName(QStringLiteral("BtnNewClaim"));
  number_ = new QLineEdit(this);
  number_->setObjectName(QStringLiteral("edtClaimNumber"));
  // The upper bound of nine digits fits a 32-bit int. The validator still lets the field be empty,
  // so openClaim checks the text again.
  number_->setValidator(new QIntValidator(1, 999999999, number_));
  readOnly_ = new QCheckBox(QStringLiteral("&Read only"), this);
  readOnly_->setObjectName(QStringLiteral("chkReadOnly"));
  auto* open = new QPushButton(QStringLiteral("&Open Claim"), this);
  open->setObjectName(QStringLiteral("BtnOpenClaim"));
  auto* list = new QPushButton(QStringLiteral("Claim &List"), this);
  list->setObjectName(QStringLiteral("BtnClaimList"));
  auto* import = new QPushButton(QStringLiteral("&Import Claims"), this);
  import->setObjectName(QStringLiteral("cmdImport"));
  import->setToolTip(QStringLiteral("Import claims from another program"));
  auto* process = new QPushButton(QStringLiteral("P&rocess Claims"), this);
  process->setObjectName(QStringLiteral("cmdProcess"));
  process->setToolTip(QStringLiteral("Process claims automatically"));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  auto* label = new QLabel(QStringLiteral("Claim &number"), this);
  label->setBuddy(number_);
  grid->addWidget(add, 0, 0, 1, 3);
  grid->addWidget(label, 1, 0);
  grid->addWidget(number_, 1, 1);
  grid->addWidget(readOnly_, 1, 2);
  grid->addWidget(open, 2, 0, 1, 3);
  grid->addWidget(list, 4, 0, 1, 2);
  grid->addWidget(import, 3, 0, 1, 2);
  grid->addWidget(process, 4, 0, 1, 2);
  grid->addWidget(close, 4, 2);
  operations::import::qt::AddClaimImportMenuItems(*this, *grid, 5, true);
  connect(add, &QPushButton::clicked, this, &ClaimEntryMenu::newClaim);
  connect(open, &QPushButton::clicked, this, &ClaimEntryMenu::openClaim);
  // Return is signalled only for text the validator accepts, while a click on the Open button
  // comes through with whatever is in the field.
  connect(number_, &QLineEdit::returnPressed, this, &ClaimEntryMenu::openClaim);
  connect(list, &QPushButton::clicked, this, [] { operations::ShowClaimList(false); });
  connect(import, &QPushButton::clicked, this,
          platform::guardedAction([] { operations::import::ImportClaimsFromMenu(true); }));
  connect(process, &QPushButton::clicked, this,
          platform::guardedAction([] { operations::ProcessClaimsFromMenu(true); }));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void ClaimEntryMenu::newClaim() {
  // Zero or a negative result leaves the number already in the field untouched.
  const long n = EnterClaim();
  if (n > 0) number_->setText(QString::number(n));
}

void ClaimEntryMenu::openClaim() {
  bool ok = false;
  const long n = number_->text().toLong(&ok);
  // Empty text fails the conversion, giving ok false and n 0, and nothing opens; "125" gives 125
  // and goes on.
  if (!ok || n <= 0) return;
  ShowClaim(n, readOnly_->isChecked(), false, false, false, false, nullptr);
}

void ShowClaimEntryMenu() {
  // The entry points work on the shared header table while the menu is open.
  core::SharedTableUse header(framework::InstitutionalClaimKind().SharedSlot);
  // Runs before the window exists, so it cannot touch an import started from this menu.
  operations::import::EndInterruptedImportRuns(true);
  // Declared after the table use, so it is destroyed first and the table outlasts the window.
  ClaimEntryMenu menu;
  menu.exec();
}

}  // namespace claims::institutional::form::qt
