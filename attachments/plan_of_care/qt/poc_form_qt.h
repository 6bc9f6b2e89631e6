// TfrmPlanOfCareUB92: the plan of care form's widgets built from its control
// table (the pages' scroll boxes, the group box), the master panel
// cbmPocUB92, PopupEventHook with the lookups and their timers, focus,
// clicks and keys handed to the form logic, and the modal window the edit
// cycle shows.
#pragma once

#include <memory>

#include "attachments/plan_of_care/form/poc_controls.h"
#include "attachments/plan_of_care/form/poc_entry_points.h"
#include "attachments/plan_of_care/form/poc_form.h"
#include "attachments/plan_of_care/validation/poc_validation.h"
#include "claims/framework/qt/document_window.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/master_header_panel.h"
#include "claims/framework/qt/qt_form_view.h"

class QMenu;

namespace attachments::plan_of_care::qt {

class TfrmPlanOfCareUB92 : public claims::framework::qt::DocumentWindow {
 public:
  TfrmPlanOfCareUB92(core::Core& core, platform::UserInteraction& interaction, QWidget* parent = nullptr);
  ~TfrmPlanOfCareUB92() override;

  form::PlanOfCareForm& logic();
  validation::PocValidation& validation() { return *validation_; }
  claims::framework::qt::QtFormView& view() { return *view_; }
  static constexpr int HelpContext = form::kPlanOfCareHelpContext;

 private:
  void AttachPopups(core::Core& core);
  void ConnectControls();
  void ConnectPorts();
  std::unique_ptr<claims::framework::qt::QtFormView> view_;
  std::unique_ptr<claims::framework::qt::MasterHeaderPanel> panel_;
  std::unique_ptr<claims::framework::qt::FormFocus> focus_;
  std::unique_ptr<form::PlanOfCareForm> logic_;
  std::unique_ptr<validation::PocValidation> validation_;
  QMenu* popupEventHook_ = nullptr;
};

// The form the plan of care entry points keep.
form::MadePocForm MakePlanOfCareForm();
// Registers the form with the entry points.
void InstallPlanOfCareForm();

}  // namespace attachments::plan_of_care::qt
