// What the professional line, lookup and provider handlers use of the form:
// the shared form context, the claim document, the settings, the reference
// reads, and the steps other units own, as hooks that may be empty. The
// handlers keep their own state in EntryState, one per form.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_table.h"
#include "claims/professional/document/professional_document.h"
#include "common/dated_rules.h"
#include "core/settings.h"
#include "reference/codes/lookups/code_records.h"
#include "reference/parties/lookups/party_records.h"

namespace claims::professional::lines {

using reference::codes::TChgMastSelection;
using reference::codes::TFacilitySelection;
using reference::codes::TICDSelectionOptions;
using reference::parties::TPatientSelection;
using reference::parties::TPayerSelection;
using reference::parties::TProvider1500RetrievalOptions;
using reference::parties::TProvider1500Selection;
using reference::parties::TUPINSelection;

// The reference reads the handlers make; the reference routines unless a
// test answers them.
struct ReferenceReads {
  std::function<bool(const TProvider1500RetrievalOptions&, TProvider1500Selection&)> retrieveProvider;
  std::function<bool(const std::string& code, const std::string& lob, const std::string& payerId, TChgMastSelection&)>
      retrieveChargesMaster;
  std::function<bool(const TICDSelectionOptions&, const std::string& code)> findIcdCode;
  std::function<bool(const std::string& payerId, const std::string& lob, TPayerSelection&)> retrievePayer;
};
ReferenceReads DefaultReferenceReads();

// The provider identity remembered at the last look-up.
struct RememberedProvider {
  std::string id, type, payerId, groupNumber, npi;
  std::int32_t recSeq = 0;
};
struct RememberedPin {
  std::string pin, type;
  std::int32_t recSeq = 0;
};

struct EntryState {
  TProvider1500Selection billProviderPick;
  bool billProviderChanged = false;
  RememberedProvider lastBillProvider;
  bool pinChanged = false;
  RememberedPin lastPin;
  bool rendPhysChanged = false;
  TChgMastSelection chargeMasterEntry;
  bool chargeMasterPicked = false;
  std::string chargeMasterPickedPayerId;
  bool hcpcsPicked = false;
  std::string pendingFocusControl;  // focus after the grid scrolled a line
  std::string lastLineControl;      // last grid control left
  std::string enteredId;            // an ID control's text when entered
  int gemLookupCount = 0;
  // Diagnosis checks: typed since entering, and the version found last
  // (0 none, 1 ICD-9, 2 ICD-10).
  bool diagChanged = false;
  int lastFoundIcdVersion = 0;
  TPayerSelection payerPick;
  std::array<bool, 3> payerPendingChange{};
  TPatientSelection patient;
  std::string lastPatientLookupPcn;
};

struct EntryPorts {
  EntryPorts(framework::ClaimFormContext& form, const framework::ControlTable& controls,
             document::ProfessionalDocument& doc, const core::Settings& settings);
  EntryPorts(const EntryPorts&) = delete;
  EntryPorts& operator=(const EntryPorts&) = delete;

  framework::ClaimFormContext& form;
  const framework::ControlTable& controls;
  document::ProfessionalDocument& doc;
  const core::Settings& settings;
  const common::TIcdVersionControlList* icdRules = nullptr;
  ReferenceReads reads = DefaultReferenceReads();
  EntryState state;
  // The grid's focus memories; the row paging's when it keeps them.
  std::string* pendingFocusControl = &state.pendingFocusControl;
  std::string* lastLineControl = &state.lastLineControl;

  // The Tag a control has now: the form sets some when it opens (the
  // purchased-service lookups follow a setting); without it the table's.
  std::function<std::uint32_t(const framework::ControlSpec& control)> tagOf;
  std::uint32_t TagOf(const framework::ControlSpec& control) const { return tagOf ? tagOf(control) : control.tag; }

  // Field exit processing. Store without validating (append: a missing row
  // is created), and store plus the field's edits.
  std::function<bool(std::string_view control, bool append)> storeControlValue;
  std::function<void(std::string_view control)> fieldExit;
  // The form's own field exit runs on the control besides these handlers.
  std::function<bool(std::string_view control)> fieldExitRunsFirst;
  std::function<void(std::string_view control)> controlChanged;
  std::function<void()> startClaimEdit;
  // The focus is leaving towards a button of the bottom panel.
  std::function<bool()> leavingToBottomButton;
  // The header's stored value ("" when none): C_PAYER_I, C_SERVFROM
  // ("YYYYMMDD").
  std::function<std::string(std::string_view field)> headerValue;
  std::function<bool(int slot)> payerHasData;

  // Row paging of the lines.
  std::function<int()> firstLineShown;
  std::function<void(int top)> showLinePage;
  std::function<void(int line)> selectServiceLine;
  std::function<void(int line)> deleteServiceLine;
  std::function<void(std::string_view control)> lineControlEnter;

  // Header events: claim totals, the PIN fields' state, the auto-jump
  // return point.
  std::function<void(bool includeCharges)> recalculateClaimTotals;
  std::function<void()> updateProviderPinFields;
  std::function<void(std::string_view page, std::string_view subPage, std::string_view control)> saveReturnTabStop;
  std::function<void()> returnFromAutoJump;
  std::function<bool()> errorFlashRunning;

  // Line attachments: the trigger refresh of a line (evaluate, show, repaint
  // the tabs), the certification fill, and the purchased-service and
  // hospice indicators of a line from its code and modifiers.
  std::function<void(int line)> refreshAttachmentTriggers;
  std::function<void(int line)> autoFillCertificationNumbers;
  std::function<void(int line)> setLineIndicators;

  // Helpers over the view.
  std::string text(std::string_view control) const;     // trimmed
  void show(std::string_view control, std::string_view text);  // sets the text
  bool Store(std::string_view control, bool append);
  // The field exit that ends a handler; skipped when the form's own field
  // exit already ran for the control, unless the handler rewrote it.
  void Exit(std::string_view control, bool rewritten = false);
  void StartEdit();
  bool LeavingToBottom() const { return leavingToBottomButton && leavingToBottomButton(); }
  int FirstLine() const { return firstLineShown ? firstLineShown() : 0; }
  std::string Header(std::string_view field) const;
  std::string Lob() const { return text("LOB"); }
  // The next control after control in tab order that can take the focus
  // ("" for none).
  std::string NextControl(std::string_view control) const;
  void FocusNext(std::string_view control);
  // F2 back on the control: the forced lookup.
  void ForceLookup(std::string_view control);
  // A provider of the billing group (payer and group number of the billing
  // provider, the payer compared even when empty).
  TProvider1500RetrievalOptions GroupMember(std::int32_t recSeq, std::string type, std::string id) const;
};

// The store the handlers fall back on while no field exit processing is
// attached: a LinkedField control's text into its row (line rows shifted
// by the first line shown), header controls left for the save's gather.
bool StoreToDocument(EntryPorts& ports, std::string_view control, bool append);

std::string Trim(std::string_view text);
// Numbers as the view and the table show them; "" and junk read as 0.
double ReadNumber(std::string_view text);
std::string FormatNumber(double value, int decimals);
// "MM/DD/YYYY" of a stored "YYYYMMDD" and back ("" stays "").
std::string StoredDateToView(std::string_view stored);
// "MM/DD/YYYY" of a day count ("" for none).
std::string DayToView(double date);
std::string ViewDateToStored(std::string_view view);

}  // namespace claims::professional::lines
