// The institutional claim form as the handlers of other units see it: the
// shared context, the claim document with its working copy, the selection
// records the fills share, and the hooks the form calls (each may be empty;
// the form then does without it).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"
#include "claims/institutional/document/institutional_document.h"
#include "reference/parties/lookups/party_records.h"

namespace edits {
class TEditValidationList;
}

namespace claims::institutional::form {

// How the form asks for a save (the Save button, validate-on-open, a
// processing run).
struct SaveRequest {
  bool silent = false;          // a processing run: no dialogs
  bool interactive = false;     // a processing run that may talk to the user
  bool saveWithErrors = false;  // saved whatever its findings
  edits::TEditValidationList* runList = nullptr;
};

struct PayerSlotFlags {
  bool payerIdChanged = false;
  bool providerChanged = false;
};

struct InstitutionalFormHooks {
  // Payer slot n (0-based) filled from a payer selection, each control stored.
  std::function<void(int slot, const reference::parties::TPayerSelection& payer)> fillPayerFromSelection;
  // The slot's reference-filled fields cleared and stored; keepLobAndName
  // leaves the LOB and the payer name alone.
  std::function<void(int slot, bool keepLobAndName)> clearPayerReferenceFields;
  // The slot's provider filled when its payer ID and LOB name exactly one
  // institutional provider; false with nothing changed otherwise.
  std::function<bool(int slot)> autoFillUniqueProvider;
  // The COB frames of the three payers, made on first activation and shown
  // or hidden with the COB panels.
  std::function<void(bool active)> setCobFramesActive;
  // The control an error entry on control is shown on (surrogates, paged rows).
  std::function<std::string(std::string_view control)> errorTarget;
  // The master panel's Save; true when the claim was written.
  std::function<bool(const SaveRequest& request)> save;
  // A Save-With button (its control name); true when the claim was written.
  std::function<bool(std::string_view button)> saveWith;
  // The master panel's Cancel; true when the edit was abandoned.
  std::function<bool()> cancel;
  // The error list button.
  std::function<void()> showErrorList;
  // Runs the field lookup of a control (F2, the pop-up menu).
  std::function<void(std::string_view control)> runFieldLookup;
  // The pop-up list of a field without a lookup kind (the site's lookup
  // list, the LOB list) opened below it; false when it has none.
  std::function<bool(std::string_view control)> openListMenu;
  // The master panel entered or left edit mode: the Save and Close buttons
  // follow, and leaving it ends a validation run's list and flashing.
  std::function<void(bool editing)> editStatusChanged;

  // The COB frames: emptied for a new claim, read-only with the form, and
  // their linked controls filled.
  std::function<void()> resetCobFrames;
  std::function<void(bool readOnly)> setCobFramesReadOnly;
  std::function<void()> scatterCobFrames;
  // The window's screen density, and a COB frame (by its outer panel)
  // rescaled to the width of the page it sits on; the frames are drawn for
  // 96 dots per inch.
  std::function<int()> screenDpi;
  std::function<void(std::string_view frame, std::string_view page)> fitFrameToPage;
  // The header handlers' typed-change flags cleared for a new edit.
  std::function<void()> resetHeaderFlags;
  // The claim's LOB applied to the form (its line limit) and the home-health
  // indicator applied, after each preparation.
  std::function<void()> applyLobLineLimit;
  std::function<void()> applyHomeHealthTrigger;
  // The reference-ID list of a role shown again after its rows changed.
  std::function<void(std::string_view role)> showRefIdList;
  // Reading the reference files; the program's are set by the form, tests
  // put their own.
  std::function<bool(const std::string& payerId, const std::string& lob, reference::parties::TPayerSelection& payer)>
      retrievePayer;
  std::function<bool(std::int32_t recSeq, reference::parties::TProviderSelection& provider)> retrieveProvider;
};

struct InstitutionalFormContext : framework::ClaimFormContext {
  explicit InstitutionalFormContext(document::InstitutionalDocument& document);

  document::InstitutionalDocument& document;
  document::WorkingCopy& copy() { return document.copy; }

  // The form's selection records, shared by lookups, exits and fills.
  reference::parties::TPatientSelection patientSelection;
  reference::parties::TPayerSelection payerSelection;
  reference::parties::TUPINSelection physicianSelection;
  std::array<PayerSlotFlags, document::kPayerSlots> payerSlots{};

  InstitutionalFormHooks hooks;

  // Set by the form.
  const framework::ControlTable* controls = nullptr;
  // The controls of `controls` that show the current line's rows, listed
  // at their first showing (again for another table).
  struct CurrentLineControls {
    const framework::ControlSpec* of = nullptr;
    std::size_t count = 0;
    std::vector<const framework::ControlSpec*> list;
  } currentLineControls;
  edits::TEditValidationList* errorList = nullptr;
  // The master panel: into edit mode, whether it is, and the header
  // controls stored into the header record (false: a text was refused).
  std::function<void()> startEdit;
  std::function<bool()> editing;
  std::function<bool(std::string* problem)> storeHeaderControls;
  int patientCbsa = 0;  // the patient's CBSA code as a number (0: none)
  // The PCN of the last patient retrieval or lookup, and whether the PCN was
  // typed away from it since: one memory for the PCN exit, the patient
  // lookup and the form's start of an edit.
  struct PcnMemory {
    std::string lastRetrieved;
    bool changed = false;
  } pcn;
  // The COB row limits: payer adjustments, payer amounts, line adjudications,
  // their adjustments (each at least 3).
  struct CobLimits {
    int payerCas = 30, payerMoa = 50, lineSvd = 25, lineSvdCas = 594;
  } cobLimits;
};

}  // namespace claims::institutional::form
