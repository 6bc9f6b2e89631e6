/*
 * Shows a small modal menu from which the user opens a professional claim by number, enters a new
 * one, or starts the claim list, import and processing. The buttons call the claim entry points
 * directly while the menu stays open, so several claims can be handled in one visit. The shared
 * header table is held for the whole run of the menu, since those entry points depend on it.
 */
#include "claims/professional/form/qt/claim_menu_1500.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "claims/framework/cycle/claim_kind.h"
#include "claims/operations/claim_menu_services.h"
#include "claims/operations/import/import_entry.h"
#include "claims/operations/import/qt/claim_import_menu_items.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"

namespace claims::professional::form::qt {

// Blocks until the menu is closed. The table check comes first, so without the header table the
// user gets a message and no menu.
void ShowProfessionalClaimMenu() {
  // The entry points work on the shared header table, which their callers keep open.
  core::SharedTableUse header(framework::ProfessionalClaimKind().SharedSlot);
  if (!core::SharedTable(framework::ProfessionalClaimKind().SharedSlot)) {
    platform::currentInteraction().message("Unable to open the professional claim table.",
                                           platform::MessageKind::error);
    return;
  }
  // Runs once for each showing, before any button can start a new import.
  claims::operations::import::EndInterruptedImportRuns(false);
  // The dialog is on the stack and is the parent of the widgets made below, so they are freed on
  // return and need no delete.
  QDialog menu;
  menu.setObjectName(QStringLiteral("frmClaimMenu1500"));
  menu.setWindowTitle(QStringLiteral("Professional Claims"));
  auto* grid = new QGridLayout(&menu);
  auto* number = new QLineEdit(&menu);
  number->setObjectName(QStringLiteral("edtClaimNumber"));
  auto* open = new QPushButton(QStringLiteral("&Open Claim"), &menu);
  auto* add = new QPushButton(QStringLiteral("&New Claim"), &menu);
  auto* list = new QPushButton(QStringLiteral("Claim &List"), &menu);
  list->setObjectName(QStringLiteral("BtnClaimList"));
  auto* import = new QPushButton(QStringLiteral("&Import Claims"), &menu);
  import->setObjectName(QStringLiteral("cmdImport"));
  import->setToolTip(QStringLiteral("Import claims from another program"));
  auto* process = new QPushButton(QStringLiteral("P&rocess Claims"), &menu);
  process->setObjectName(QStringLiteral("cmdProcess"));
  process->setToolTip(QStringLiteral("Process claims automatically"));
  auto* close = new QPushButton(QStringLiteral("&Close"), &menu);
  grid->addWidget(new QLabel(QStringLiteral("Claim Number"), &menu), 0, 0);
  grid->addWidget(number, 0, 1);
  grid->addWidget(open, 0, 2);
  grid->addWidget(add, 1, 2);
  grid->addWidget(list, 3, 0, 1, 2);
  grid->addWidget(import, 2, 0, 1, 2);
  grid->addWidget(process, 3, 0, 1, 2);
  grid->addWidget(close, 3, 2);
  claims::operations::import::qt::AddClaimImportMenuItems(menu, *grid, 4, false);
  QObject::connect(open, &QPushButton::clicked, &menu, [number] {
    bool ok = false;
    // Spaces around the number are accepted: " 12 " opens claim 12. An empty box or "12a" leaves
    // ok false, and 0 or -3 fails the range test; all of these bring the warning and keep the menu
    // open.
    const long claim = number->text().trimmed().toLong(&ok);
    if (!ok || claim <= 0) {
      platform::currentInteraction().message("Enter the number of a professional claim.",
                                             platform::MessageKind::warning);
      return;
    }
    claims::professional::ShowClaim(claim, false, false, false, false, false, nullptr);
  });
  QObject::connect(add, &QPushButton::clicked, &menu, [number] {
    const long claim = claims::professional::EnterClaim();
    // A positive result is the number of a claim that was kept, and it goes into the box so that
    // Open Claim can bring it up again. After a cancelled entry, which returns 0, the box keeps
    // what it had.
    if (claim > 0) number->setText(QString::number(claim));
  });
  QObject::connect(list, &QPushButton::clicked, &menu, [] { claims::operations::ShowClaimList(true); });
  QObject::connect(import, &QPushButton::clicked, &menu,
                   platform::guardedAction([] { claims::operations::import::ImportClaimsFromMenu(false); }));
  QObject::connect(process, &QPushButton::clicked, &menu,
                   platform::guardedAction([] { claims::operations::ProcessClaimsFromMenu(false); }));
  // Accepting the dialog ends exec(), after which the function returns and its hold on the header
  // table ends.
  QObject::connect(close, &QPushButton::clicked, &menu, &QDialog::accept);
  menu.exec();
}

void InstallProfessionalClaimForm() {
  claims::professional::SetClaimFormFactory([] { return MakeProfessionalClaimForm(); });
  claims::operations::SetClaimMenu1500(ShowProfessionalClaimMenu);
}

}  // namespace claims::professional::form::qt
