// TfrmMedicalAttachUB92: the medical attachment form's widgets built from
// its control table (captioned panels as group boxes, hidden pages as
// hidden tabs), the master panel cbmMedAttUB92 with only the type's group
// copy bound, the popups and their timers, focus, clicks and keys handed to
// the form logic, and the modal window the edit cycle shows.
#pragma once

#include <memory>

#include "attachments/medical/forms/med_entry_points.h"
#include "attachments/medical/forms/med_form.h"
#include "attachments/medical/validation/med_validation.h"
#include "claims/framework/qt/document_window.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/master_header_panel.h"
#include "claims/framework/qt/qt_form_view.h"

class QMenu;

namespace attachments::medical::qt {

// The form's view: a page's visibility is its tab's, a group's caption
// its group box's title.
class MedFormView : public claims::framework::qt::QtFormView {
 public:
  using QtFormView::QtFormView;
  bool visible(std::string_view control) const override;
  void setVisible(std::string_view control, bool on) override;
};

class TfrmMedicalAttachUB92 : public claims::framework::qt::DocumentWindow {
 public:
  TfrmMedicalAttachUB92(core::Core& core, platform::UserInteraction& interaction, QWidget* parent = nullptr);
  ~TfrmMedicalAttachUB92() override;

  MedicalAttachmentForm& logic();
  validation::MedValidation& validation() { return *validation_; }
  MedFormView& view() { return *view_; }

 private:
  void FrameGroups();
  void AttachPopups(core::Core& core);
  void ConnectControls();
  void ConnectPorts();
  std::unique_ptr<MedFormView> view_;
  std::unique_ptr<claims::framework::qt::MasterHeaderPanel> panel_;
  std::unique_ptr<claims::framework::qt::FormFocus> focus_;
  std::unique_ptr<MedicalAttachmentForm> logic_;
  std::unique_ptr<validation::MedValidation> validation_;
  QMenu* popupEventHook_ = nullptr;
};

// The host the medical attachment entry points keep.
MedFormHost MakeMedicalAttachmentForm();
// Registers the form with the entry points.
void InstallMedicalAttachmentForm();

}  // namespace attachments::medical::qt
