// The institutional claim form's window: the widgets of its control table,
// its focus and key handling, and the edit cycle's host interface over the
// form logic.
#pragma once

#include <QDialog>
#include <memory>

#include "claims/framework/cycle/claim_host_form.h"
#include "claims/framework/qt/error_flash_timers.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/qt_form_view.h"
#include "claims/institutional/form/claim_form.h"
#include "claims/institutional/pages/page_handlers.h"

namespace claims::institutional::form::qt {

// The Qt view, with pages shown and hidden as their tabs.
class ClaimFormView : public framework::qt::QtFormView {
 public:
  using QtFormView::QtFormView;
  std::string value(std::string_view control) const override;
  bool visible(std::string_view control) const override;
  void setVisible(std::string_view control, bool on) override;
  void setValue(std::string_view control, std::string_view text) override;
};

class TfrmClaimEntryUB92 : public QDialog, public framework::ClaimHostForm {
 public:
  TfrmClaimEntryUB92(core::Core& core, platform::UserInteraction& interaction, QWidget* parent = nullptr);
  ~TfrmClaimEntryUB92() override;

  InstitutionalClaimForm& logic() { return *logic_; }
  ClaimFormView& view() { return *view_; }

  bool InitializeForm(framework::ClaimSession& session) override;
  void ShowModal(framework::ClaimSession& session) override;
  void SaveSilently(framework::ClaimSession& session) override;
  framework::ClaimValidationOutcome ValidationOutcome() const override;
  void UnInitializeForm(framework::ClaimSession& session, bool keepTablesOpen) override;
  void ReleaseRunTables() override;
  bool IsVisible() const override { return isVisible(); }
  bool HasUnsavedChanges() const override { return logic_->editing(); }
  void SetCancelRunVisible(bool visible) override;
  void RequestClose() override { close(); }

  void reject() override;  // Escape never closes the form; the window's close asks the close query

  int HelpContext = institutional::pages::kClaimFormHelpContext;  // the form's help topic

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The lookup lists of the site and the shared lookup values, on the edits they name.
  void attachLookupLists();
  void bindControls();
  // The LOB's pop-up list below the field; false when there is none.
  bool showLobMenu(QWidget* lob);
  void bindPages();

  std::unique_ptr<ClaimFormView> view_;
  std::unique_ptr<framework::qt::FormFocus> focus_;
  std::unique_ptr<InstitutionalClaimForm> logic_;
  // The error display's two timers; they go before the form logic they drive.
  std::unique_ptr<framework::ErrorFlashTimers> flashTimers_;
  bool shownOnce_ = false;
};

// The header table object of a session of the running program.
dbaccess::TCBTable* ProgramHeaderSource(const framework::ClaimSession& session);

// Registers the form with the institutional claim entry points.
void InstallInstitutionalClaimForm();

}  // namespace claims::institutional::form::qt
