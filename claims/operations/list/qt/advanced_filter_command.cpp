/*
 * Runs the advanced filter dialog from start to finish under the list's busy flag. The host's
 * criteria go into the dialog, come back through AcceptAdvancedCriteria on OK, and then the list
 * is filtered again. After OK or Cancel alike, the actions are updated and the grid gets the
 * focus.
 */
#include "claims/operations/list/qt/advanced_filter_command.h"

#include <QCoreApplication>

#include "claims/operations/list/advanced/advanced_filter_opening.h"
#include "claims/operations/list/advanced_filter_host.h"
#include "claims/operations/list/qt/advanced_filter_dialog.h"
#include "claims/operations/list/qt/advanced_filter_reference_lookups.h"

namespace claims::operations::list::qt {

namespace {

// The list's busy flag for the life of the command, on every way out.
class BusyGate {
 public:
  explicit BusyGate(AdvancedFilterHost& host) : host_(host) { host_.SetBusy(true); }
  ~BusyGate() { host_.SetBusy(false); }
  BusyGate(const BusyGate&) = delete;
  BusyGate& operator=(const BusyGate&) = delete;

 private:
  AdvancedFilterHost& host_;
};

}  // namespace

void BtnAdvancedClick(AdvancedFilterHost& host, QWidget* parent) {
  if (host.Busy()) return;
  // Made after the check above, so a refused second click does not clear the flag the first one
  // holds.
  BusyGate busy(host);
  bool accepted = false;
  {
    std::unique_ptr<AdvancedFilterDialog> dialog =
        CreateAdvancedFilterDialog(host.IsProfessional(), AdvancedFilterLookupsInUse(), parent);
    dialog->LoadCriteria(host.AdvancedCriteria(), advanced::UnpaidAgeEditable(host.LocationText()));
    if (dialog->Exec() == QDialog::Accepted) {
      advanced::AcceptAdvancedCriteria(host, dialog->Criteria());
      accepted = true;
    }
    // Handles the events still waiting while the list is busy and the dialog object exists; the
    // dialog is destroyed at the end of this block, before the filter runs.
    QCoreApplication::processEvents();
  }
  if (accepted) {
    host.ApplyClaimListFilter(true);
    host.ClearCheckedClaims();
  }
  host.UpdateClaimListActions();
  host.FocusGrid();
}

}  // namespace claims::operations::list::qt
