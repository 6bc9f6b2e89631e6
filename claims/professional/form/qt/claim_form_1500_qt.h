// TfrmClaimEntry1500, "Professional Claim Form": the claim form's widgets
// built from its control table, the master panel over the header, focus,
// clicks and keys handed to the form logic, and the modal window the edit
// cycle shows.
#pragma once

#include <QDialog>
#include <memory>

#include "claims/framework/qt/error_flash_timers.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/master_header_panel.h"
#include "claims/framework/qt/qt_form_view.h"
#include "claims/professional/form/claim_form_1500.h"
#include "claims/professional/recurring/qt/ref_id_pick_lists_qt.h"
#include "core/settings.h"

namespace claims::professional::form::qt {

// The Qt view of the claim form: pages of a page control are shown, hidden
// and captioned as tabs.
class ClaimFormView1500 : public framework::qt::QtFormView {
 public:
  using QtFormView::QtFormView;
  bool visible(std::string_view control) const override;
  void setVisible(std::string_view control, bool on) override;
  void setValue(std::string_view control, std::string_view text) override;
  std::string value(std::string_view control) const override;
};

// cbmClaim1500.
using MasterHeaderPanel = framework::qt::MasterHeaderPanel;

class TfrmClaimEntry1500 : public QDialog {
 public:
  TfrmClaimEntry1500(core::Core& core, platform::UserInteraction& interaction, QWidget* parent = nullptr);
  ~TfrmClaimEntry1500() override;

  ProfessionalClaimForm& logic();
  ClaimFormView1500& view() { return *view_; }
  const int HelpContext = kClaimForm1500HelpContext;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  // Captions, masks and lengths of the postal code edits.
  void ApplyPostalCodeSetting(bool nonZip);
  // The manual attachment codes on the popup menus of the line grid's
  // attachment column (LineAT1..LineAT6), when the site allows them.
  void AttachManualAttachmentMenus(const core::Settings& settings);
  static constexpr int kManualAttachmentColumns = 6;
  // The site's lookup lists on the edits of owner (the form or the DME
  // frame) under the name the lists know it by; an edit with a lookup of its
  // own keeps that instead.
  void AttachLookupMenus(QWidget* owner, const std::string& formName);
  class Logic;
  std::unique_ptr<ClaimFormView1500> view_;
  std::unique_ptr<MasterHeaderPanel> panel_;
  std::unique_ptr<framework::qt::FormFocus> focus_;
  std::unique_ptr<Logic> logic_;
  // The error display's two timers; they go before the form logic they drive.
  std::unique_ptr<framework::ErrorFlashTimers> flashTimers_;
  // The provider roles' pick lists; they go before the form logic they show.
  std::unique_ptr<recurring::qt::RefIdPickLists> pickLists_;
  bool closing_ = false;
};

// The host the professional edit cycle keeps: one form window for the run.
std::unique_ptr<framework::ClaimHostForm> MakeProfessionalClaimForm();

// Registers the form with the professional entry points.
void InstallProfessionalClaimForm();

}  // namespace claims::professional::form::qt
