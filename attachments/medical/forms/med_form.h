// TfrmMedicalAttachUB92's logic over a FormView: one session from
// InitializeForm to UnInitializeForm (the type's group copy bound, the
// document loaded or created, the pages and caption of its type), the form
// events, the buttons, the edit status and the keyboard table, with the
// ESRD line grids under it. Field exits and the save validation attach to
// the hooks; the Qt window gives widgets, the master panel and the ports.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "attachments/medical/esrd_grids.h"
#include "attachments/medical/med_document.h"
#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"
#include "claims/framework/document_form/document_host_form.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"
#include "claims/framework/header_panel.h"
#include "claims/framework/shortcut_table.h"
#include "dbaccess/cb_table.h"
#include "edits/validation_list.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace attachments::medical {

// The session state of the form.
struct MedSessionState {
  AttachType attachType = AttachType::Esrd;
  long attachNumber = 0;
  std::int32_t headerRecNo = 0;
  bool existingDocument = false;
  bool readOnly = false;
  bool saveOnOpen = false;
  edits::TEditValidationList* errorListOut = nullptr;
  bool saved = false;
  bool cancelled = false;
  bool setupFailed = false;  // the last InitializeForm
  edits::TEditValidationList errors;
};

// What the Qt window lends the logic, beyond what every document form takes.
struct MedFormPorts : claims::framework::DocumentPorts {
  // F2: opens the control's own popup below it; false when it has none.
  std::function<bool(std::string_view control)> showOwnPopup;
  // Binds a data control to the master panel or takes it off.
  std::function<void(std::string_view control, bool bound)> bindControl;
  std::function<void(const std::string& caption)> setCaption;
  // A control's place on screen, for the arrow-key walk.
  std::function<claims::framework::ControlBox(const claims::framework::ControlSpec&)> box;
  // Posts a key press to a control, handled after the running handler.
  std::function<void(std::string_view control, claims::framework::FormKey key)> postKey;
  // The edits that carry a menu of the site's lookup lists.
  std::function<std::vector<std::string>()> lookupListControls;
};

// The field rules and the save attach here; without them the form stores
// each field on exit and a save gathers the document as it stands.
struct MedFormHooks {
  std::function<void(std::string_view control)> fieldExit;
  std::function<void(std::string_view control)> controlChanged;
  std::function<void(std::string_view control)> controlEnter;
  std::function<void()> rememberLookedUpValues;  // first activation of a session
  std::function<void()> clearErrorState;
  // The master's save event: false keeps the document unsaved.
  std::function<bool(bool withErrors)> saveButtonClick;
  std::function<void(std::string_view control)> tabNavigation;  // error navigation; see navigate
  std::function<bool(claims::framework::FormKey key)> navigate;  // Tab while errors flash; true when taken
  std::function<void()> showErrorList;
  std::function<void()> flashErrors;
  std::function<void(std::string_view control)> runLookup;
  std::function<void(bool on)> lookupFlash;  // Alt+F2
  std::function<void()> stopErrorFlash;      // Esc, close: the off phase and the message cleared
};

// Test points of a new document's creation.
enum class MedCreateStep { Number, HeaderAppend, HeaderLock, LineAppend, LineLock };

class MedicalAttachmentForm : public claims::framework::DocumentHostForm {
 public:
  MedicalAttachmentForm(core::Core& core, platform::UserInteraction& ui, claims::framework::FormView& view,
                        claims::framework::HeaderPanel& panel);
  ~MedicalAttachmentForm() override;

  // The shared BCMEDAT handle of a session (by default shared slot 10).
  std::function<dbaccess::TCBTable*(const claims::framework::ClaimSession&)> headerTable;
  // Headless: what happens while the form shows (a test's user).
  std::function<void(MedicalAttachmentForm&)> whileShown;
  // Adjusts the document's program services (tests).
  std::function<void(MedDocumentServices&)> documentServices;
  // Tests: true makes that step of a creation fail.
  std::function<bool(MedCreateStep)> failStep;

  // The entry points' settings before a session.
  void PrepareSession(AttachType type) { nextType_ = type; }

  const claims::framework::ControlTable& controls() const { return table_; }
  claims::framework::FormView& view() { return view_; }
  claims::framework::ClaimFormContext& context() { return ctx_; }
  MedSessionState& session() { return state_; }
  MedFormHooks& hooks() { return hooks_; }
  MedFormPorts& ports() { return ports_; }
  MedicalAttachmentDocument& document() { return *document_; }
  EsrdLineGrids& grids() { return *grids_; }
  dbaccess::TCBTable& linesTable() { return lines_; }
  dbaccess::TCBTable* header() const { return header_; }
  core::Core& core() { return core_; }
  platform::UserInteraction& interaction() { return ui_; }
  bool editing() const { return panel_.Editing(); }
  bool visible() const { return visible_; }
  bool forceCloseRequested() const { return forceClose_; }
  bool activated() const { return !firstActivation_; }
  claims::framework::FormGuards& guards() { return guards_; }
  bool lookupFlashing() const { return popupFlashing(); }
  void StopLookupFlash();
  void MoveToNextControl(std::string_view from);
  const std::string& caption() const { return caption_; }
  // The controls bound to the master in this session.
  bool bound(std::string_view control) const;
  void StartEdit();
  using DocumentHostForm::ReportDatabaseError;
  claims::framework::DocumentPorts& documentPorts() override { return ports_; }

  // Form events.
  void FormCreate();
  void FormShow() override;
  void FormActivate() override;
  void FormDestroy();
  void ControlEvent(std::string_view control, claims::framework::ControlEvent event) override;
  bool FormShortCut(claims::framework::FormKey key) override;
  void PageControl1Changing() { guards_.switchingPage = true; }
  void PageControl1Change() { guards_.switchingPage = false; }
  bool pageChanging() const { return guards_.switchingPage; }
  void FlashErrorTimerTimer() override;
  bool cbmMedAttUB92CancelButtonClick();
  void cbmMedAttUB92EditStatusChange(bool editing);
  bool BtnSaveClick(bool withErrors = false);
  // The header field of a bound control, written; false when refused.
  bool StoreControl(std::string_view control);
  // The same while the load counter is up (the automatic fills).
  bool StoreControlValue(std::string_view control);
  std::string HeaderText(std::string_view field) const;

  // ClaimHostForm.
  bool InitializeForm(claims::framework::ClaimSession& session) override;
  void SaveSilently(claims::framework::ClaimSession& session) override;
  claims::framework::ClaimValidationOutcome ValidationOutcome() const override;
  void UnInitializeForm(claims::framework::ClaimSession& session, bool keepTablesOpen) override;
  void ReleaseRunTables() override;
  void RequestClose() override;

  bool LoadMedicalAttachment(long number);

 protected:
  void BeforeShow(claims::framework::ClaimSession& session) override { state_.saveOnOpen = session.ValidateOnOpen; }
  void WhileShown() override {
    if (whileShown) whileShown(*this);
  }
  claims::framework::DocumentEnding Ending() const override { return {state_.saved, state_.cancelled}; }
  bool ConfirmAbandon() override;
  void ChangesAbandoned() override;
  // The validation's lookup flash in place of the popup colours.
  void ShowPopupFlash(bool on) override;
  void StopErrorFlash() override;

 private:
  void BindGroups(AttachType type);
  void ShowTypePages();
  void ClearUnboundControls();
  void SetDataControlsReadOnly(bool readOnly);
  bool DefaultSave();
  bool MovePage(std::string_view pages, bool forward, bool focusFirst);
  bool FocusFirstOfPage(std::string_view page);
  bool InButtonPanelOrPages(std::string_view control) const;
  std::string PageOf(std::string_view control) const;
  void BuildShortcuts();
  MedDocumentServices DocumentServices();
  bool Fails(MedCreateStep step) const { return failStep && failStep(step); }

  claims::framework::FormGuards guards_;
  claims::framework::ClaimWriteGate gate_;
  claims::framework::ClaimFormContext ctx_;
  claims::framework::ShortcutTable keys_;
  MedFormHooks hooks_;
  MedFormPorts ports_;
  MedSessionState state_;
  dbaccess::TCBTable lines_;  // MedAttLinesTable
  dbaccess::TCBTable* header_ = nullptr;
  std::unique_ptr<MedicalAttachmentDocument> document_;
  std::unique_ptr<EsrdLineGrids> grids_;
  std::set<std::string, std::less<>> unbound_;
  AttachType nextType_ = AttachType::Esrd;
  std::string caption_;
  bool firstActivation_ = true, newSession_ = false;
};

}  // namespace attachments::medical
