// TfrmEligReqEntryLite's logic over a FormView: one quick request from its
// start (number, appended and locked header row, edit mode) to its close,
// the choices' view, the field change and exit handling with the
// relationship rule, the form's two date checks, the save with its field
// and record passes and the gather, the error display, the keys and the
// row navigation. The Qt form gives widgets, a master panel and the ports.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_refs.h"
#include "claims/framework/control_table.h"
#include "claims/framework/document_form/document_host_form.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"
#include "claims/framework/header_panel.h"
#include "claims/framework/shortcut_table.h"
#include "dbaccess/cb_table.h"
#include "edits/validation_list.h"
#include "eligibility/document/request_document.h"
#include "eligibility/quick/choices/quick_choices.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace eligibility::quick {

// The steps of a start that the fault tests make fail.
enum class StartStep { NextId, Append, Lock };

// A control's box on its container, for the row navigation.
struct ControlBox {
  int left = 0, top = 0, width = 0;
};

// What the Qt form lends the logic, beyond what every document form takes
// (its popup controls are the edits with a lookup list).
struct LitePorts : claims::framework::DocumentPorts {
  // F2: the edit's lookup list below it; false when it has none.
  std::function<bool(std::string_view control)> showLookupList;
  // The choice boxes show the controller's items or selection again.
  std::function<void(ChoiceBox box)> itemsChanged;
  std::function<void(ChoiceBox box, int index)> selectionChanged;
  std::function<void()> processMessages;
  // Default: from the control table's grid places.
  std::function<ControlBox(std::string_view control)> geometry;
};

class LiteForm : public claims::framework::DocumentHostForm, private QuickChoicesView {
 public:
  LiteForm(const document::RequestKind& kind, core::Core& core, platform::UserInteraction& ui,
           EligibilityParties& parties, claims::framework::FormView& view, claims::framework::HeaderPanel& panel);
  ~LiteForm() override;

  // The header table: by default the kind's shared table.
  std::function<dbaccess::TCBTable*()> headerTable;
  // Headless: what happens while the form is shown (a test's user).
  std::function<void(LiteForm&)> whileShown;
  // Tests: true makes that step of the start fail.
  std::function<bool(StartStep)> failStep;

  const document::RequestKind& kind() const { return kind_; }
  const claims::framework::ControlTable& controls() const { return table_; }
  claims::framework::FormView& view() { return view_; }
  QuickChoices& choices() { return *choices_; }
  LitePorts& ports() { return ports_; }
  claims::framework::ErrorPresenter& presenter() { return *presenter_; }
  const edits::TEditValidationList& errors() const { return errors_; }
  dbaccess::TCBTable* header() const { return header_; }
  long requestNumber() const { return number_; }
  bool editing() const { return panel_.Editing(); }
  bool saved() const { return saved_; }
  const claims::framework::ShortcutTable& shortcuts() const { return keys_; }
  const std::string& errorFocus() const { return errorFocus_; }

  // Form events.
  void FormActivate() override;
  void ControlEvent(std::string_view control, claims::framework::ControlEvent event) override;
  // Key preview; true when the key was consumed.
  bool FormShortCut(claims::framework::FormKey key) override;
  void FlashErrorTimerTimer() override { presenter_->FlashErrorTimerTimer(); }
  void LookupListItemClick(std::string_view control, std::string_view caption);
  claims::framework::DocumentPorts& documentPorts() override { return ports_; }

  // The rules, open for the tests.
  struct LocalFindings {
    int count = 0;
    std::string messages;
  };
  LocalFindings LocalChecks(std::string_view control, const std::string& yyyymmdd) const;
  // The service dates of a save: from, thru (YYYYMMDD).
  static std::pair<std::string, std::string> ServiceDates(const std::string& from, const std::string& thru,
                                                          const std::string& added);
  // Field exit: the result of the field's rules (0 when none ran).
  int ValidateField(std::string_view control, bool focusBack);
  // The control Down (or Up) moves to from the bound edit; "" for none.
  std::string RowNavigationTarget(std::string_view from, bool down) const;

  // ClaimHostForm.
  bool InitializeForm(claims::framework::ClaimSession& session) override;
  void SaveSilently(claims::framework::ClaimSession& session) override;
  claims::framework::ClaimValidationOutcome ValidationOutcome() const override;
  void UnInitializeForm(claims::framework::ClaimSession& session, bool keepTablesOpen) override;
  void ReleaseRunTables() override;

 protected:
  void BeforeShow(claims::framework::ClaimSession& session) override;
  void WhileShown() override {
    if (whileShown) whileShown(*this);
  }
  claims::framework::DocumentEnding Ending() const override { return {saved_, cancelled_}; }
  // The quick form's own question; the panel's cancel would ask again.
  bool ConfirmAbandon() override;
  void ChangesAbandoned() override;
  void StopErrorFlash() override { presenter_->StopErrorFlash(); }

 private:
  // QuickChoicesView.
  void ItemsChanged(ChoiceBox box) override;
  void SetSelected(ChoiceBox box, int index) override;
  void SetEnabled(ChoiceBox box, bool enabled) override;
  void FocusTo(ChoiceBox box) override;
  void SetHiddenEdit(HiddenEdit edit, const std::string& value) override;
  std::string HiddenEditText(HiddenEdit edit) override;
  void WriteRowField(const char* field, const std::string& value) override;

  bool StartRequest(claims::framework::ClaimSession& session);
  bool Save(bool withErrors);
  bool SaveRoutine(bool withErrors);
  void Gather();
  bool StoreControl(std::string_view control);
  void Record(std::string_view control, const std::string& field, int result, bool fieldLevel,
              const std::string& messages, const std::string& fatalList);
  void SubPatientRelExit();
  void FieldChange(std::string_view control);
  void EditStatusChange(bool editing);
  void ResetValidationDisplay();
  void ShowErrorList(bool pressed);
  std::string GoToEntry(std::size_t index);
  void MoveToNextControl(std::string_view from) { MoveOnInTabOrder(from, false); }
  void BuildShortcuts();
  bool Fails(StartStep step) const { return failStep && failStep(step); }
  ControlBox BoxOf(std::string_view control) const;

  const document::RequestKind& kind_;
  claims::framework::FormGuards guards_;
  claims::framework::ClaimWriteGate gate_;
  claims::framework::ClaimFormContext ctx_;
  claims::framework::ControlRefs refs_;
  claims::framework::ShortcutTable keys_;
  edits::TEditValidationList errors_;
  std::unique_ptr<claims::framework::ErrorPresenter> presenter_;
  std::unique_ptr<QuickChoices> choices_;
  LitePorts ports_;
  dbaccess::TCBTable* header_ = nullptr;
  dbaccess::TCBTable* boundBefore_ = nullptr;
  long number_ = 0;
  std::int32_t recNo_ = 0;
  bool saved_ = false, cancelled_ = false, activatePending_ = true, creating_ = false;
  bool validationShown_ = false, relationshipChanged_ = false, errorListRunning_ = false;
  std::string errorFocus_;
  std::string serviceFrom_, serviceThru_;
  std::map<std::string, std::string> kept_;  // written by the choices, written again by the gather
};

}  // namespace eligibility::quick
