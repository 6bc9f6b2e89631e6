// TfrmEligReqEntry: the request form's widgets built from its control
// table (groups as group boxes, the tabs' scroll boxes), the master panel
// cbmEligReq, the popups and their timers, focus, clicks and keys handed to
// the form logic, and the modal window the edit cycle shows.
#pragma once

#include <memory>

#include "claims/framework/qt/document_window.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/master_header_panel.h"
#include "claims/framework/qt/qt_form_view.h"
#include "eligibility/entry/entry_controls.h"
#include "eligibility/entry/request_form.h"

class QMenu;

namespace eligibility::entry::qt {

// The form's view: a group's caption is its group box's title.
class RequestFormView : public claims::framework::qt::QtFormView {
 public:
  using QtFormView::QtFormView;
  void setValue(std::string_view control, std::string_view text) override;
  std::string value(std::string_view control) const override;
};

class TfrmEligReqEntry : public claims::framework::qt::DocumentWindow {
 public:
  TfrmEligReqEntry(const document::RequestKind& kind, core::Core& core, platform::UserInteraction& interaction,
                   QWidget* parent = nullptr);
  ~TfrmEligReqEntry() override;

  RequestForm& logic();
  RequestFormView& view() { return *view_; }
  static constexpr int HelpContext = kEligReqEntryHelpContext;

 private:
  void AttachPopups(core::Core& core);
  void ConnectControls();
  void ConnectPorts();
  std::unique_ptr<RequestFormView> view_;
  std::unique_ptr<claims::framework::qt::MasterHeaderPanel> panel_;
  std::unique_ptr<claims::framework::qt::FormFocus> focus_;
  std::unique_ptr<RequestForm> logic_;
  QMenu* popupEventHook_ = nullptr;
};

// The host the eligibility edit cycles keep: one form window for its kind.
std::unique_ptr<claims::framework::ClaimHostForm> MakeRequestForm(const document::RequestKind& kind);

// Registers the form with the eligibility entry points.
void InstallEligibilityRequestForm();

}  // namespace eligibility::entry::qt
