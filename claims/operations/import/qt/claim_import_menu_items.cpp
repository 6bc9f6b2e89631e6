#include "claims/operations/import/qt/claim_import_menu_items.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "claims/operations/import/import_entry.h"
#include "claims/operations/import/import_kind.h"
#include "claims/operations/import/import_report.h"
#include "claims/operations/import/qt/claim_import_reversal_forms.h"
#include "core/access_lock.h"
#include "core/gui/printer_selection.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"

namespace claims::operations::import::qt {

void PreviewLastClaimImportReport(bool institutional, bool rejects) {
  if (!core::CheckDefaultPrinter(true)) return;
  core::UserAccessControl& access = core::userAccess();
  if (access.AcquireClaimImportLock(true) < 0) {
    platform::currentInteraction().message(
        "Another user is currently importing claims or performing some other activity that requires exclusive "
        "claim import control. Please try viewing this report at a later time.",
        platform::MessageKind::error);
    return;
  }
  struct Release {
    core::UserAccessControl& access;
    ~Release() { access.ReleaseClaimImportLock(); }
  } release{access};
  const ClaimImportKind& kind = ImportKindOf(institutional);
  PreviewImportReport(kind, rejects, LastImportReportRun(kind));
}

int AddClaimImportMenuItems(QWidget& menu, QGridLayout& grid, int row, bool institutional) {
  const auto button = [&menu](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), &menu);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  auto* accepted = button("AcceptedClaims1", "&Accepted Claims");
  auto* rejected = button("RejectedClaims1", "&Rejected Claims");
  auto* reverse = button("ReverseClaimImport1", "&Reverse Claim Import");
  grid.addWidget(new QLabel(QStringLiteral("Last Claim Import Report:"), &menu), row, 0);
  grid.addWidget(accepted, row, 1);
  grid.addWidget(rejected, row, 2);
  grid.addWidget(reverse, row + 1, 0, 1, 3);
  QObject::connect(accepted, &QPushButton::clicked, &menu, platform::guardedAction([institutional] {
                     PreviewLastClaimImportReport(institutional, false);
                   }));
  QObject::connect(rejected, &QPushButton::clicked, &menu, platform::guardedAction([institutional] {
                     PreviewLastClaimImportReport(institutional, true);
                   }));
  QWidget* parent = &menu;
  QObject::connect(reverse, &QPushButton::clicked, &menu, platform::guardedAction([institutional, parent] {
                     ReverseClaimImportFromMenu(institutional,
                                                [institutional, parent] { RunClaimImportReversal(institutional, parent); });
                   }));
  return row + 2;
}

}  // namespace claims::operations::import::qt
