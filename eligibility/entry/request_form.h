// TfrmEligReqEntry's logic over a FormView, for either kind of request: one
// opening from InitializeForm to UnInitializeForm (tables, the lines table
// published for the rule functions, a new request's rows, edit mode), the
// form events, the edit hooks and edit status, and the keyboard table. The
// lines, the save and the fills (their own units) attach to the hooks; the
// Qt form gives widgets, a master panel and the ports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"
#include "claims/framework/document_form/document_host_form.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"
#include "claims/framework/header_panel.h"
#include "claims/framework/shortcut_table.h"
#include "dbaccess/cb_table.h"
#include "edits/validation_list.h"
#include "eligibility/document/request_document.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace eligibility::entry {

class InquiryLines;
class RequestValidation;
namespace fills {
class RequestFills;
}
namespace lookups {
class RequestLookups;
}

// The state of one opening.
struct OpeningState {
  long requestNumber = 0;
  bool existing = false;
  bool readOnly = false;
  bool saveAndClose = false;
  bool saved = false;
  bool cancelled = false;
  std::int32_t headerRecNo = 0;  // locked while the form is open
  document::LineBuffer lines;
  int firstVisibleLine = 0;
  int currentDetailLine = -1;  // none
  document::LineLimit limit;
  edits::TEditValidationList errors;
  // The control the inquiry tab focuses when it is entered again.
  std::string inquiryFocus = "DiagCode1";
};

// The steps of a new request's rows, for the fault tests.
enum class NewRowStep { HeaderAppend, HeaderLock, LineAppend, LineLock };

// What the Qt form lends the logic, beyond what every document form takes.
struct FormPorts : claims::framework::DocumentPorts {
  // F2: opens the control's own popup (value list or lookup); false when it has none.
  std::function<bool(std::string_view control)> showOwnPopup;
};

// The units of the lines, the save and the fills hook in here; without
// them the form still opens, shows, saves its header and closes.
struct FormHooks {
  std::function<void()> scatter;  // after the header is shown: the line rows from line 1
  std::function<void()> applyLineLimit;
  std::function<bool()> save;    // the save routine; true when saved
  std::function<bool()> cancel;  // the cancel confirmation; true to cancel
  std::function<void()> gather;
  std::function<void(std::string_view control)> fieldExit;
  std::function<void(std::string_view control)> controlChanged;
  std::function<void()> rememberFillValues;  // first activation
  std::function<void()> renumberLines;       // a close without changes
  std::function<bool(claims::framework::FormKey key)> lineCommand;  // F4, F5, F7, F8
  std::function<void(int by)> scrollLines;   // Alt+PageUp / Alt+PageDown
  // Tab, Shift+Tab, Up, Down where the lines move the focus; true when handled.
  std::function<bool(claims::framework::FormKey key)> navigate;
  std::function<void(std::string_view control)> controlEnter;
  std::function<void()> showErrorList;
  std::function<bool()> saveWithErrors;
  std::function<void()> flashErrors;         // the error timer's tick
  // The lookup dialog of a control whose tag names a lookup kind.
  std::function<void(std::string_view control)> runLookup;
};

class RequestForm : public claims::framework::DocumentHostForm {
 public:
  RequestForm(const document::RequestKind& kind, core::Core& core, platform::UserInteraction& ui,
              claims::framework::FormView& view, claims::framework::HeaderPanel& panel);
  ~RequestForm() override;

  // The header table of a session: by default the kind's shared table.
  std::function<dbaccess::TCBTable*(const claims::framework::ClaimSession&)> headerTable;
  // Headless: what happens while the form is shown (a test's user).
  std::function<void(RequestForm&)> whileShown;
  // Tests: true makes that step of a new request's rows fail.
  std::function<bool(NewRowStep)> failStep;

  const document::RequestKind& kind() const { return kind_; }
  const claims::framework::ControlTable& controls() const { return table_; }
  claims::framework::FormView& view() { return view_; }
  claims::framework::ClaimFormContext& context() { return ctx_; }
  OpeningState& opening() { return state_; }
  FormHooks& hooks() { return hooks_; }
  FormPorts& ports() { return ports_; }
  dbaccess::TCBTable& linesTable() { return lines_; }
  dbaccess::TCBTable* header() const { return header_; }
  bool editing() const { return panel_.Editing(); }
  core::Core& core() { return core_; }
  platform::UserInteraction& interaction() { return ui_; }
  // Edit mode, unless read-only.
  void StartEdit();
  // The opening may write its rows (not read-only).
  bool writesAllowed() const { return gate_.Allows(claims::framework::ClaimWrite::ClaimData); }
  using DocumentHostForm::ReportDatabaseError;
  const claims::framework::ShortcutTable& shortcuts() const { return keys_; }
  InquiryLines& inquiryLines() { return *inquiry_; }
  RequestValidation& validation() { return *validation_; }
  fills::RequestFills& fills() { return *fills_; }
  lookups::RequestLookups& lookups() { return *lookups_; }

  // Form events.
  void FormCreate();
  void FormActivate() override;
  void FormDestroy();
  void ControlEvent(std::string_view control, claims::framework::ControlEvent event) override;
  // Key preview; true when the form handled the key.
  bool FormShortCut(claims::framework::FormKey key) override;
  void PageControl1Changing();
  void PageControl1Change();
  void FlashErrorTimerTimer() override;
  // A popup may open on the control (not read-only, control not read-only).
  bool PopupAllowed(std::string_view control) const;
  // An entry of a value list was chosen for the control.
  void LookupListItemClick(std::string_view control, std::string_view caption);
  // Writes the control's text into its header field; false when refused.
  bool StoreControl(std::string_view control);
  std::string HeaderText(std::string_view field) const;
  // The focus on to the control after from in tab order.
  void MoveToNextControl(std::string_view from) { MoveOnInTabOrder(from, true); }
  bool activated() const { return !activatePending_; }
  claims::framework::DocumentPorts& documentPorts() override { return ports_; }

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
  claims::framework::DocumentEnding Ending() const override { return {state_.saved, state_.cancelled}; }
  void ClosingUnchanged() override;
  bool ConfirmAbandon() override;
  void ChangesAbandoned() override { state_.cancelled = true; }

 private:
  bool NewRequest(claims::framework::ClaimSession& session);
  bool Save();
  bool DefaultSave();
  void EditStatusChange(bool editing);
  void ClearDataControls();
  void SetDataControlsReadOnly(bool readOnly);
  bool MovePage(bool forward);
  bool InButtonPanelOrPages(std::string_view control) const;
  void BuildShortcuts();
  bool Fails(NewRowStep step) const { return failStep && failStep(step); }

  const document::RequestKind& kind_;
  claims::framework::FormGuards guards_;
  claims::framework::ClaimWriteGate gate_;
  claims::framework::ClaimFormContext ctx_;
  claims::framework::ShortcutTable keys_;
  FormHooks hooks_;
  FormPorts ports_;
  OpeningState state_;
  dbaccess::TCBTable lines_;
  dbaccess::TCBTable* header_ = nullptr;
  bool activatePending_ = true;
  bool published_ = false;
  std::unique_ptr<InquiryLines> inquiry_;
  std::unique_ptr<RequestValidation> validation_;
  std::unique_ptr<fills::RequestFills> fills_;
  std::unique_ptr<lookups::RequestLookups> lookups_;
};

}  // namespace eligibility::entry
