// TfrmPlanOfCareUB92's logic over a FormView: one opening from
// InitializeForm to UnInitializeForm (the shared header, the two line
// tables, a new document's rows, edit mode), the two line windows and their
// buttons, the line exits and deletes, the form events, the keyboard table
// and the lookups by kind. The save and the field rules attach to the hooks;
// the Qt form lends widgets, a master panel and the ports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "attachments/plan_of_care/poc_document.h"
#include "attachments/plan_of_care/treat_code_list.h"
#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"
#include "claims/framework/document_form/document_host_form.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/form_view.h"
#include "claims/framework/header_panel.h"
#include "claims/framework/position_search.h"
#include "claims/framework/shortcut_table.h"
#include "dbaccess/cb_table.h"
#include "edits/validation_list.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace attachments::plan_of_care::form {

inline constexpr const char* kReadOnlyText = "Plan of Care cannot be modified.";
inline constexpr const char* kAbandonText = "Are you sure you wish to abandon these changes?";

// The state of one opening.
struct PocOpening {
  std::int32_t number = 0;
  bool existing = false;
  bool readOnly = false;
  bool quickSave = false;
  bool saved = false;
  bool cancelled = false;
  std::string pendingPCN;
  edits::TEditValidationList* errorList = nullptr;  // the caller's copy
  edits::TEditValidationList errors;
};

struct PocCallRequest {
  bool quickSave = false;
  std::string pendingPCN;
  edits::TEditValidationList* errorList = nullptr;
};

// A lookup the form hands on: its kind and the values it starts from. What
// the lookup port gives back: the PCN for a patient, the record sequence
// for a provider, the UPIN for a physician, and for an ICD code its set's
// indicator ("9" or "0") followed by the code.
struct PocLookupRequest {
  int kind = 0;
  std::string control;
  int codeSet = 0;            // kinds 15, 16: 1 ICD-9, 2 ICD-10 offered
  std::string start;          // the typed value (PCN, provider ID, code)
  std::string discipline;     // kind 21
  std::int32_t providerRecord = 0;  // kind 9: T_PRECSEQ
  std::vector<std::string> physician;  // kinds 17, 18: UPIN, last, first, MI
};

inline constexpr const char* kProviderLookupFilter = "P_ID_LOB='MCA'.AND.(P_ASSIGNED<>'N')";
inline constexpr const char* kDisciplineFirstText =
    "The Discipline field must be specified before performing treatment code lookups.";

// What the Qt form lends the logic, beyond what every document form takes.
struct PocFormPorts : claims::framework::DocumentPorts {
  std::function<bool(std::string_view control)> showOwnPopup;  // F2 on a site lookup list
  // Where a control sits (Up and Down); the control table's grid by default.
  std::function<claims::framework::ControlBox(std::string_view control)> controlBox;
  // The lookup dialogs (Part of the reference data); the chosen value, or
  // "" when the user chose nothing. What a choice fills is the rules' unit.
  std::function<std::string(const PocLookupRequest& request)> lookup;
  std::function<std::string(const TPocTreatCodeSelectOptions& options)> selectTreatmentCode;
};

// The save, the rules and the fills hook in here.
struct PocFormHooks {
  std::function<bool()> save;            // BtnSaveClick; true when saved
  std::function<bool()> saveWithErrors;  // BtnSaveWithErrorsClick
  std::function<void()> showErrorList;
  std::function<bool()> cancel;          // the master's cancel question; true to cancel
  std::function<void(std::string_view control)> fieldExit;  // the common exit of the rules
  std::function<void(std::string_view control)> controlChanged;
  std::function<void(std::string_view control)> controlEnter;
  std::function<void(const PocLookupRequest& request, const std::string& chosen)> lookupChosen;
  std::function<void(const PocLookupRequest& request)> lookupCancelled;
  std::function<void()> pcnExit;  // the PCN's patient look-up at the first activation
  std::function<void()> flashErrors;
  std::function<bool(bool forward)> tabToError;  // Tab while errors flash
  std::function<bool()> errorsFlashing;
  std::function<void(bool editing)> editStatusChanged;
  std::function<void()> stopErrorFlash;  // Esc, save, close: the last tick and the message cleared
  std::function<int(std::string_view control)> offeredCodeSet;  // the ICD lookup's set
};

class PlanOfCareForm : public claims::framework::DocumentHostForm {
 public:
  PlanOfCareForm(core::Core& core, platform::UserInteraction& ui, claims::framework::FormView& view,
                 claims::framework::HeaderPanel& panel);
  ~PlanOfCareForm() override;

  // The header table of a session: the shared BCPOC by default.
  std::function<dbaccess::TCBTable*(const claims::framework::ClaimSession&)> headerTable;
  // The document's services (tests inject failures).
  std::function<PocDocumentServices()> documentServices;
  // Opens the edit engine for the form (edits::OpenEditEngine by default).
  std::function<bool()> openEditEngine;
  // Headless: what happens while the form is shown.
  std::function<void(PlanOfCareForm&)> whileShown;
  // What the entry point asks of the call under way (initialisation clears
  // QuickSave, which is set again for the show).
  std::function<PocCallRequest()> callRequest;
  // Whether InitializeForm ran since ResetAttempt, and how it ended.
  void ResetAttempt() { attempted_ = prepared_ = false; }
  bool attempted() const { return attempted_; }

  const claims::framework::ControlTable& controls() const { return table_; }
  claims::framework::FormView& view() { return view_; }
  claims::framework::ClaimFormContext& context() { return ctx_; }
  PocOpening& opening() { return state_; }
  PocFormHooks& hooks() { return hooks_; }
  PocFormPorts& ports() { return ports_; }
  PlanOfCareDocument* document() { return doc_.get(); }
  dbaccess::TCBTable& freqTable() { return freq_; }
  dbaccess::TCBTable& narrTable() { return narr_; }
  dbaccess::TCBTable* header() const { return header_; }
  bool editing() const { return panel_.Editing(); }
  bool prepared() const { return prepared_; }
  const claims::framework::ShortcutTable& shortcuts() const { return keys_; }
  int freqTop() const { return freqWin_.top; }
  int narrTop() const { return narrWin_.top; }
  const std::string& pendingFocus() const { return pendingFocus_; }
  bool changingPages() const { return guards_.switchingPage; }

  // The line windows.
  void ShowFrequencyLines(int top);
  void ShowNarrativeLines(int top);
  void BtnFreqDurLinesClick(LineStep step);
  void BtnNarrativeLinesClick(LineStep step);
  bool PositionLine(std::string_view control, bool appendWhenMissing);
  void DeleteFrequencyLine(int index);
  void DeleteNarrativeLine(int index);
  // The entry index a line control shows, -1 for other controls.
  int LineIndexOf(std::string_view control) const;

  // Form events.
  void FormShow() override;
  void FormActivate() override;
  void ControlEvent(std::string_view control, claims::framework::ControlEvent event) override;
  bool FormShortCut(claims::framework::FormKey key) override;
  void PageControl1Changing() { guards_.switchingPage = true; }
  void PageControl1Change() { guards_.switchingPage = false; }
  void FlashErrorTimerTimer() override;
  bool PopupAllowed(std::string_view control) const;
  // PopupEventHook: the lookup of the control's kind.
  void PopupEventHookPopup(std::string_view control);
  void LookupListItemClick(std::string_view control, std::string_view caption);
  bool StoreControl(std::string_view control);
  // The store without the load counter's guard, for the automatic fills.
  bool StoreControlValue(std::string_view control);
  // Positions the line table on entry index of that kind.
  bool PositionLineAt(PocLineKind kind, int index, bool appendWhenMissing);
  // The gather step of a save that goes ahead: header, line store, status.
  bool Gather() { return DefaultSave(); }
  core::Core& core() { return core_; }
  platform::UserInteraction& interaction() { return ui_; }
  bool activated() const { return !neverActivated_; }
  claims::framework::FormGuards& guards() { return guards_; }
  std::string HeaderText(std::string_view field) const;
  using DocumentHostForm::ReportDatabaseError;
  void StartEdit();
  // The load counter by steps: 1 raises, 0 lowers (below 0: reset and reported).
  void AdjustLoadCounter(int up);
  void MoveToNextControl(std::string_view from);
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
  bool ConfirmAbandon() override;
  void ChangesAbandoned() override { state_.cancelled = true; }
  void StopErrorFlash() override;

 private:
  bool Save();
  bool DefaultSave();
  void EditStatusChange(bool editing);
  // The master's cancel: the question, then out of edit mode.
  bool AskCancel();
  void Scatter();
  void ClearLineControls();
  void SetDataControlsReadOnly(bool readOnly);
  void Show486Pages(bool on);
  void FillFreqRow(int row);
  void FillNarrRow(int row);
  void LineExit(std::string_view control);
  void ServePendingFocus();
  bool MovePage(bool forward);
  bool MoveUpDown(bool down);
  bool TabMoves(bool shift);
  void AskDeleteLine();
  void BuildShortcuts();
  void ReportLoadCounter();
  std::string FieldReference(std::string_view control) const;
  std::vector<std::string> TabOrderOf(std::string_view container) const;
  int TabOrder(std::string_view control) const;
  bool InTabRange(std::string_view control, std::string_view first, std::string_view last) const;

  claims::framework::FormGuards guards_;
  claims::framework::ClaimWriteGate gate_;
  claims::framework::ClaimFormContext ctx_;
  claims::framework::ShortcutTable keys_;
  PocFormHooks hooks_;
  PocFormPorts ports_;
  PocOpening state_;
  dbaccess::TCBTable freq_, narr_;
  dbaccess::TCBTable* header_ = nullptr;
  std::unique_ptr<PlanOfCareDocument> doc_;
  PocLineWindow freqWin_ = FreqDurWindow(), narrWin_ = NarrativeWindow();
  int freqPos_ = -1, narrPos_ = -1;  // the remembered line positions
  std::string lastFreqControl_, lastNarrControl_, pendingFocus_;
  bool neverActivated_ = true, activatePending_ = true;
  bool prepared_ = false, attempted_ = false;
};

}  // namespace attachments::plan_of_care::form
