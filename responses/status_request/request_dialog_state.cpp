/*
 * Turns the user's choices into a filled request record and then runs it. Creating the form fills
 * the lists, its first activation looks up the submitter, and each later LOB or payer change
 * repeats that lookup, because the test or production choice depends on it. Starting takes two
 * steps: BtnPrepareStatusClick checks and fills Request, and KickOffTimerTimer runs it, so the
 * second must follow a successful first. During the run, window_ carries button changes back into
 * this state, which BtnCancelClick consults.
 */
#include "responses/status_request/request_dialog_state.h"

#include <cstring>

#include "common/lob_lists.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "platform/interaction/interaction.h"
#include "prepare/gui/prepare_setup_state.h"
#include "prepare/gui/submitter_search.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"

namespace responses::status_request {
namespace {

using platform::MessageKind;

constexpr const char* kAllLobs = prepare::gui::kAllLobsEntry;
constexpr const char* kAllPayers = prepare::gui::kAllPayersEntry;

// The text of a payer entry up to its first blank.
std::string EntryID(const std::string& entry) { return entry.substr(0, entry.find(' ')); }

}  // namespace

ClaimStatusRequestDialogState::ClaimStatusRequestDialogState(core::Core& core, const StatusRequestFamily& family,
                                                             ClaimStatusRunWindow& window)
    : Core(core), Family(family), window_(*this, window) {
  // Clears the whole record bytewise, which is valid only while it stays plain data without
  // constructors or owning members.
  std::memset(&Request, 0, sizeof Request);
}

ClaimStatusRequestDialogState::~ClaimStatusRequestDialogState() = default;

void ClaimStatusRequestDialogState::FormCreate() {
  FirstActivation = true;
  RequestFileName.clear();
  PayerTypeAhead.clear();
  Busy = ReportShowing = false;
  RunResult = 1;
  // The LOB list comes first because FillPayerList reads the LOB selection.
  FillLobList();
  FillPayerList();
}

void ClaimStatusRequestDialogState::FormActivate() {
  if (!FirstActivation) return;
  FirstActivation = false;
  // With blank LOB and payer this asks for the default submitter. Without one, Prepare is
  // disabled.
  if (ApplySubmitterDefaults("", "")) return;
  PrepareEnabled = false;
  platform::currentInteraction().message(
      "The Submitter file is missing or empty ... the claim status request file prepare operation cannot proceed. "
      "You must set up a default Submitter before requesting claim status.",
      MessageKind::error);
}

void ClaimStatusRequestDialogState::FillLobList() {
  std::vector<std::string> codes;
  if (Family.institutional)
    common::GetInstitutionalLobCodes(codes);
  else
    common::GetProfessionalLobCodes(codes, false);
  // With a forced single LOB there is no entry for all LOBs and nothing is preselected. The index
  // of -1 makes SpecificLobSelected false until the user picks one.
  const bool single = Core.settings.*Family.forceSingleLob;
  LobEntries.clear();
  if (!single) LobEntries.push_back(kAllLobs);
  for (const std::string& code : codes) LobEntries.push_back(code);
  LobIndex = single ? -1 : 0;
}

bool ClaimStatusRequestDialogState::SpecificLobSelected() const {
  return LobIndex >= 0 && LobIndex < static_cast<int>(LobEntries.size()) && LobEntries[LobIndex] != kAllLobs;
}

// An empty result means no LOB filter, which is how the request record receives it.
std::string ClaimStatusRequestDialogState::SelectedLob() const {
  return SpecificLobSelected() ? common::Trim(LobEntries[LobIndex]) : "";
}

std::string ClaimStatusRequestDialogState::SelectedPayerID() const {
  // Entry 0 stands for all payers, so it gives an empty ID just as an index out of range does.
  if (PayerIndex <= 0 || PayerIndex >= static_cast<int>(PayerEntries.size())) return "";
  return EntryID(PayerEntries[PayerIndex]);
}

// Payers are listed only for one specific LOB. Index and typed text are reset because they
// belonged to the old entries.
void ClaimStatusRequestDialogState::FillPayerList() {
  PayerEntries = {kAllPayers};
  PayerEnabled = SpecificLobSelected();
  if (PayerEnabled)
    for (std::string& entry : prepare::gui::PayerEntriesOfLob(SelectedLob())) PayerEntries.push_back(std::move(entry));
  PayerIndex = 0;
  PayerTypeAhead.clear();
}

// Production can change even when the result is false, since a submitter found under a later key
// still supplies its options. If nothing is found, Production keeps its value.
bool ClaimStatusRequestDialogState::ApplySubmitterDefaults(const std::string& lob, const std::string& payerId) {
  bool first = false;
  try {
    const char type = Family.institutional ? 'U' : '1';
    const prepare::gui::SubmitterSearchResult found =
        prepare::gui::FindPrepareSubmitter(type, common::Trim(lob), common::Trim(payerId));
    if (found.options) Production = found.options->production;  // LoadSubmitterStatus
    first = found.foundKey == 1;
  } catch (...) {
    // No submitter table: nothing is found.
  }
  // Only a blank name is replaced, so a name the user entered survives every later lookup.
  if (common::Trim(RequestFileName).empty()) RequestFileName = Core.settings.*Family.defaultRequestFile;
  return first;
}

void ClaimStatusRequestDialogState::cbLOBChange() {
  // Refilling resets the payer to all payers, hence the lookup by LOB alone.
  FillPayerList();
  ApplySubmitterDefaults(SelectedLob(), "");
}

void ClaimStatusRequestDialogState::cbPayerChange() {
  ApplySubmitterDefaults(SelectedLob(), SelectedPayerID());
  PayerTypeAhead.clear();
}

char ClaimStatusRequestDialogState::cbPayerKeyPress(char key) {
  const int index = prepare::gui::PayerTypeAheadIndex(PayerEntries, PayerTypeAhead, key);
  // The lookup is repeated only when the key moved the selection. Unlike cbPayerChange, the typed
  // text is kept here for the next key.
  if (index != PayerIndex) {
    PayerIndex = index;
    ApplySubmitterDefaults(SelectedLob(), SelectedPayerID());
  }
  return 3;
}

bool ClaimStatusRequestDialogState::BtnPrepareStatusClick() {
  // Ignores a second click that arrives while the first is still in its message or confirmation.
  if (Busy) return false;
  Busy = true;
  // Clears Busy on every way out, the successful one and exceptions included.
  struct Release {
    bool& busy;
    ~Release() { busy = false; }
  } release{Busy};
  auto& ui = platform::currentInteraction();
  if (Core.settings.*Family.forceSingleLob && !SpecificLobSelected()) {
    ui.message("You must select the desired LOB or cancel the claim status request operation.", MessageKind::error);
    return false;
  }
  if (ui.confirm(std::string("Ready to prepare the ") + Family.kindWord + " claim status request file?",
                 MessageKind::confirmation, platform::Button::ok | platform::Button::cancel,
                 platform::Button::ok) != platform::ModalResult::ok)
    return false;
  const core::Folders& f = Core.folders;
  Request.Head.DataDir.Set(f.DataDir);
  Request.Head.ProgramDir.Set(f.ProgramDir);
  Request.Head.ServerDir.Set(f.ServerDir);
  Request.Head.InstallDir.Set(f.InstallDir);
  Request.Head.CodeBaseHandle = static_cast<std::int32_t>(Core.CodeBaseSession);
  Request.CenturyPivotYear = static_cast<std::int32_t>(Core.settings.CenturyDatePivotYear);
  Request.UserId.Set(Core.SessionUserID);
  // Cut to at most 20 characters before it goes into the record.
  Request.ProductVersion.Set(std::string(Core.settings.ProductVersion).substr(0, 20));
  Request.RequestFileName.Set(RequestFileName);
  Request.TestSubmission = Production ? 0 : 1;
  Request.LobFilter.Set(SelectedLob());
  Request.PayerFilter.Set(SelectedPayerID());
  return true;
}

void ClaimStatusRequestDialogState::KickOffTimerTimer() {
  PrepareEnabled = false;
  // The message object is made once and reused, while each run gets a new ClaimStatusRequestRun.
  if (!messages_)
    messages_ = std::make_unique<prepare::run::PrepareMessage>(Core, Family.prepare, platform::currentInteraction(),
                                                               true);
  run_ = std::make_unique<ClaimStatusRequestRun>(Core, Family, *messages_, window_,
                                                 ProgramFolder.empty() ? Core.folders.ProgramDir : ProgramFolder);
  const bool ok = run_->Run(Request);
  RunResult = ok ? 1 : 2;
  // Run may have enabled Prepare again through window_. If it did not, nothing more can be started
  // and the button becomes Close.
  if (!PrepareEnabled) CancelCaption = "&Close";
  CancelEnabled = true;
  ViewResultsVisible = ok && Request.RequestedCount > 0;
  ViewErrorsVisible = ok && Request.SkippedCount > 0;
  // Prepare gives way as soon as either view button is shown; after a failed run it stays visible.
  PrepareVisible = !ViewResultsVisible && !ViewErrorsVisible;
}

bool ClaimStatusRequestDialogState::Running() const { return run_ && run_->Running(); }

// While a run is active the dialog stays open and the click is at most a request to cancel.
// Otherwise it may close unless a report is showing.
bool ClaimStatusRequestDialogState::BtnCancelClick() {
  if (Running()) {
    // Escape comes here too: once the file is written Cancel is disabled
    // and the run can no longer be cancelled.
    if (CancelEnabled) run_->RequestCancel();
    return false;
  }
  return FormCloseQuery();
}

}  // namespace responses::status_request
