// TfrmEligReqEntryLite: the quick request form's widgets built from its
// control table, the two owner-drawn party boxes and the two code boxes,
// the master panel cbmEligReq, the lookup lists and their timers, focus,
// clicks and keys handed to the form logic, and the modal window the edit
// cycle shows.
#pragma once

#include <memory>

#include "claims/framework/qt/document_window.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/master_header_panel.h"
#include "claims/framework/qt/qt_form_view.h"
#include "eligibility/preferences/eligibility_parties.h"
#include "eligibility/quick/form/quick_controls.h"
#include "eligibility/quick/form/quick_form.h"

class QComboBox;

namespace eligibility::quick::qt {

class TfrmEligReqEntryLite : public claims::framework::qt::DocumentWindow {
 public:
  TfrmEligReqEntryLite(bool institutional, core::Core& core, platform::UserInteraction& interaction,
                       EligibilityParties& parties, QWidget* parent = nullptr);
  ~TfrmEligReqEntryLite() override;

  LiteForm& logic();
  claims::framework::qt::QtFormView& view() { return *view_; }
  QComboBox* box(ChoiceBox which) const;
  static constexpr int HelpContext = kLiteHelpContext;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FrameGroups();
  void SetUpBoxes();
  void ConnectControls();
  void ConnectPorts();
  std::unique_ptr<claims::framework::qt::QtFormView> view_;
  std::unique_ptr<claims::framework::qt::MasterHeaderPanel> panel_;
  std::unique_ptr<claims::framework::qt::FormFocus> focus_;
  std::unique_ptr<LiteForm> logic_;
};

// The host the quick entry points keep: one form window for its kind.
std::unique_ptr<claims::framework::ClaimHostForm> MakeLiteForm(bool institutional);

// Registers the form with the quick entry points.
void InstallEligibilityRequestLiteForm();

}  // namespace eligibility::quick::qt
