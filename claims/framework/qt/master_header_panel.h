// The data layer's master panel behind a form's HeaderPanel: non-interactive
// locking with the header lock kept by the form, no redisplay after a save.
#pragma once

#include <string_view>

#include "claims/framework/header_panel.h"
#include "claims/framework/qt/form_builder.h"

class QWidget;

namespace dbaccess {
class TRwtCBMasterHoriz;
}

namespace claims::framework::qt {

class MasterHeaderPanel : public HeaderPanel {
 public:
  // name: the master's object name (cbmClaim1500, cbmEligReq).
  MasterHeaderPanel(QWidget& form, const BuiltForm& built, std::string_view name);
  ~MasterHeaderPanel() override;
  void Bind(dbaccess::TCBTable* header) override;
  void Activate() override;
  void StartEdit() override;
  bool Editing() const override;
  bool CancelButtonClick() override;
  void EndEdit() override;
  dbaccess::TRwtCBMasterHoriz& master() { return *master_; }

 private:
  const BuiltForm& built_;
  dbaccess::TRwtCBMasterHoriz* master_;
};

}  // namespace claims::framework::qt
