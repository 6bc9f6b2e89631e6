/*
 * Keeps a hidden master control between the header table and the form's data controls. Bind comes
 * first: it hooks the master's events, sets the table and gives the master to the built controls
 * that name a field. Until a table is set, Activate and StartEdit do nothing.
 */
#include "claims/framework/qt/master_header_panel.h"

#include <string>

#include "dbaccess/controls/cb_datalink.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_master.h"

namespace claims::framework::qt {

MasterHeaderPanel::MasterHeaderPanel(QWidget& form, const BuiltForm& built, std::string_view name)
    : built_(built), master_(new dbaccess::TRwtCBMasterHoriz(&form)) {
  master_->setObjectName(QString::fromStdString(std::string(name)));
  master_->LockingMethod = dbaccess::TLockingMethod::lmNonInteractive;
  master_->KeepLock = true;
  master_->NoRedisplayAfterGather = true;
  master_->CancelDialog = false;
  master_->hide();
}

MasterHeaderPanel::~MasterHeaderPanel() = default;

void MasterHeaderPanel::Bind(dbaccess::TCBTable* header) {
  // Hooked once, though Bind may run again for another table. The panel's own callbacks are looked
  // up at each event, so they may be set or changed after Bind.
  if (!master_->OnScatter) {
    master_->OnScatter = [this](dbaccess::TCBMaster*) {
      if (onScatter) onScatter();
    };
    master_->OnEditStatusChange = [this](dbaccess::TCBMaster*, bool editing) {
      if (onEditStatusChange) onEditStatusChange(editing);
    };
  }
  if (master_->CBDataSource() == header) return;
  master_->SetCBDataSource(header);
  for (const auto& [name, w] : built_.controls)
    if (auto* c = dynamic_cast<dbaccess::TCBControl*>(w); c && !c->FieldName.empty()) c->SetCBMaster(master_);
}

void MasterHeaderPanel::Activate() {
  if (master_->CBDataSource()) master_->Activate();
}
void MasterHeaderPanel::StartEdit() {
  if (master_->CBDataSource() && !master_->Editing()) master_->StartEdit();
}
bool MasterHeaderPanel::Editing() const { return master_->Editing(); }
// With no edit under way there is nothing to cancel and the answer is true; otherwise the master
// decides.
bool MasterHeaderPanel::CancelButtonClick() { return !master_->Editing() || master_->CancelButtonClick(); }
void MasterHeaderPanel::EndEdit() {
  if (master_->Editing()) master_->EndEdit();
}

}  // namespace claims::framework::qt
