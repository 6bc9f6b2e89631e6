// The roster entry form without widgets: preparation of a new or existing
// roster, the header fields with their resolutions, the field-exit edits,
// the save with its validation passes and gather, and close and cancel. The
// header row is the shared roster table's; the lines are RosterLines on the
// form's own line table. Its widgets (or a headless view) come from outside.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/form_view.h"
#include "dbaccess/cb_table.h"
#include "reference/codes/lookups/code_records.h"
#include "reference/parties/lookups/party_records.h"
#include "roster/library/roster_library.h"
#include "roster/lines/roster_lines.h"

namespace rosterbilling {

using reference::codes::TFacilitySelection;
using reference::parties::TPayerSelection;
using reference::parties::TProvider1500RetrievalOptions;
using reference::parties::TProvider1500Selection;
using reference::parties::TUPINSelection;

inline constexpr const char* kAbandonQuestion = "Are you sure you wish to abandon these changes?";
inline constexpr const char* kReadOnlyLabel = "Roster cannot be modified.";
inline constexpr const char* kValidatingLabel = "Performing roster validation ...";

// The header's reference reads: the reference routines unless a test answers.
struct RosterHeaderReads {
  std::function<bool(const std::string& id, const std::string& lob, TPayerSelection&)> retrievePayer;
  std::function<bool(const TProvider1500RetrievalOptions&, TProvider1500Selection&)> retrieveProvider;
  std::function<bool(const std::string& id, TUPINSelection&)> retrievePhysician;
  std::function<bool(const std::string& id, TFacilitySelection&)> retrieveFacility;
};
RosterHeaderReads DefaultRosterHeaderReads();

class RosterEntryForm : public RosterLineHost {
 public:
  // header: the shared roster table, open.
  RosterEntryForm(claims::framework::FormView& view, dbaccess::TCBTable& header, const RosterLibrary& library,
                  bool readOnly, bool existing);
  ~RosterEntryForm() override;

  RosterHeaderReads reads = DefaultRosterHeaderReads();
  // The forced look-ups (the GUI's dialogs); none: nothing opens.
  std::function<void(std::string_view control)> forcedLookup;
  // The error list window: the chosen entry's control gets the focus.
  std::function<void(edits::TEditValidationList&)> showErrorList;
  // Seams for the failure paths of a new roster.
  std::function<bool()> headerAppendAllowed;
  claims::framework::ChildRowLocker headerLock;
  std::function<TDateTime()> today;

  // The form's own line table, opened at first use.
  dbaccess::TCBTable& LinesTable();
  const RosterLibrary& library() const { return library_; }
  dbaccess::TCBTable& headerTable() { return header_; }
  // The error list's reference of a control (the GUI's widgets); none: by name.
  std::function<edits::ControlRef(std::string_view control)> controlRef;
  edits::ControlRef ControlRefOf(std::string_view control) override {
    return controlRef ? controlRef(control) : RosterLineHost::ControlRefOf(control);
  }
  // The name behind an error entry's reference (the GUI's widgets); none: by name.
  std::function<std::string(edits::ControlRef)> controlName;
  std::string ControlNameOf(edits::ControlRef ref) const override {
    return controlName ? controlName(ref) : RosterLineHost::ControlNameOf(ref);
  }
  // The grid's logic, made by the grid over this form (or headless).
  void AttachLines(RosterLines& lines) { lines_ = &lines; }
  void UseHeadlessLines(claims::framework::FormView& lineView);
  RosterLines& lines() { return *lines_; }
  const RosterSettings& settings() const { return settings_; }
  claims::framework::FormView& view() { return view_; }

  // Preparation: false leaves the form unshown (the message was given).
  bool Prepare(std::int32_t existingNumber);
  // The activation after a preparation.
  void Activate();

  void ControlEnter(std::string_view control);
  void ControlExit(std::string_view control, bool toBottomButton = false);
  // The user typed into a header control: changes are pending from the first
  // keystroke, so Save is offered before the control is left.
  void ControlChange(std::string_view control);
  // BtnSave / BtnSaveWithErrors: true when saved (the form then closes).
  bool Save(bool withErrors);
  // BtnClose: true when the form closes.
  bool Close();

  // The payer look-up: professional payers, only Medicare ones unless the
  // library allows others, from the typed payer and line of business.
  reference::parties::TPayerSelectionOptions PayerLookupOptions() const;
  // The provider list opens on the resolved provider, else at the typed ID.
  reference::parties::TProvider1500SelectionOptions ProviderLookupOptions() const;

  // The error blinking runs from a refused save until Esc or the next save.
  void StopErrorBlinking() { errorBlinking_ = false; }
  // Tab / Shift+Tab from active while the blinking runs: the next / previous
  // error control in screen order (wrapping), its page and line brought into
  // view and its message shown; "" leaves the key to the normal Tab.
  std::string TabToError(std::string_view active, bool forward);

  bool saved() const { return saved_; }
  bool cancelled() const { return cancelled_; }
  bool changed() const { return changed_; }
  bool readOnly() const { return readOnly_; }
  std::int32_t rosterNumber() const { return number_; }
  std::int32_t headerRecNo() const { return headerRecNo_; }
  // The rows a failed preparation appended are gone again.
  void DiscardFailedPreparation();
  // Withdraws the published handles, closes the edit engine and the lines.
  void Release();

  // RosterLineHost
  std::int32_t RosterNumber() const override { return number_; }
  int RosterSequence() const override { return sequence_; }
  RosterHeaderValues HeaderValues() const override;
  DATA4 HeaderRow() const override { return header_.DataHandle(); }
  bool ReadOnly() const override { return readOnly_; }
  bool DiagnosisEntry() const override { return diagnosisEntry_; }
  void MarkRosterChanged() override;
  void ShowFieldError(std::string_view control, std::string_view message) override;
  void ClearFieldError() override;
  bool ErrorBlinking() const override { return errorBlinking_; }
  void FocusAboveGrid() override;

 private:
  bool prepareNew();
  bool prepareExisting(std::int32_t number);
  void showHeader();
  bool storeHeader(std::string_view control);
  void fieldExitEdit(std::string_view control);
  int dateChecks(std::string_view control, std::string& messages) const;
  void payerExit(bool toBottomButton);
  void providerExit(bool toBottomButton);
  void physicianExit(bool toBottomButton);
  void facilityExit(bool toBottomButton);
  void clearProvider();
  void fetchDiagnosisFlag();
  void setText(std::string_view control, std::string_view text);
  std::string text(std::string_view control) const;
  std::int64_t positionOf(std::string_view control) const;
  std::vector<std::string> headerControls() const;
  void updateErrorButtons(bool validated);
  TDateTime todayDate() const;

  claims::framework::FormView& view_;
  dbaccess::TCBTable& header_;
  const RosterLibrary& library_;
  dbaccess::TCBTable linesTable_;
  std::unique_ptr<RosterLines> ownLines_;
  RosterLines* lines_ = nullptr;
  RosterSettings settings_;
  bool readOnly_, existing_;
  bool saved_ = false, cancelled_ = false, changed_ = false, activated_ = false;
  bool diagnosisEntry_ = false;
  bool errorBlinking_ = false;
  bool editEngineOpen_ = false;
  std::int32_t number_ = 0;
  int sequence_ = 0;
  std::int32_t headerRecNo_ = 0;
  std::int32_t appendedHeader_ = 0;  // a new roster's header row, until it is prepared
  std::string entered_;
  RosterHeaderValues enteredValues_;
  std::string enteredProviderType_, enteredProviderPayer_;
  std::int32_t enteredProviderSeq_ = 0;
};

}  // namespace rosterbilling
