// The professional claim form as the handlers of other units see it: the
// shared context, the claim document with its working copy, the form-wide
// limits and COB state, the row paging, and the hooks the form calls (each
// may be empty; the form then does without it).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "claims/framework/claim_form_context.h"
#include "claims/professional/document/professional_document.h"

namespace edits {
class TEditValidationList;
}

namespace claims::professional::form {

class RowPaging;  // the five paged groups and their deletes (row_paging.h)
class CobFrames;  // the two COB payer frames and the COB line frame (cobframes/)

// How the form asks for a save (the Save button, validate-on-open, a
// processing run).
struct SaveRequest {
  bool silent = false;
  bool interactive = false;
  bool saveWithErrors = false;
  edits::TEditValidationList* runList = nullptr;
};

// The service-line limit and the four COB row limits of the form.
struct RowLimits {
  int defaultMaxLines = 9999;  // smallest positive LOB maximum, at least 6
  int maxLines = 9999;         // the current LOB's limit
  int payerCas = 30, payerMoa = 50, lineSvd = 25, lineSvdCas = 594;
};

// What the exit handlers compare against, taken at each activation.
struct RememberedValues {
  std::string lob, pcn;
  bool lobChanged = false, pcnChanged = false;
  std::string billProvider, billProviderType, billProviderPayerId, billProviderGroup, billProviderNpi;
  long billProviderSeq = 0;
  bool billProviderChanged = false;
  std::string pin, pinType;
  long pinSeq = 0;
  bool pinChanged = false;
};

struct ProfessionalFormHooks {
  // Field exit processing: store and validate, store only (append allowed
  // or not; false when the control's text was refused), and the generic
  // change handler.
  std::function<void(std::string_view control)> fieldExit;
  std::function<bool(std::string_view control, bool append)> storeControlValue;
  std::function<void(std::string_view control)> controlChanged;
  // The extended line values' exit (Approved, OTAF and the Ext Details pages).
  std::function<void(std::string_view control)> storeExtLineItem;
  // Line totals recomputed into the header (charges too when asked).
  std::function<void(bool includeCharges)> recalculateClaimTotals;
  // The LOB's line limit applied (the header field events).
  std::function<void(std::string_view lob)> applyLobLineLimit;
  // The provider defaults of the claim's LOB.
  std::function<void()> providerAutoFillForLob;
  // The PIN and group provider edits enabled by the billing provider.
  std::function<void()> updateProviderPinFields;
  // Arrow-key row move from a bound edit (down: true for Down).
  std::function<void(std::string_view control, bool down)> navigateRowsByArrowKey;
  // The lookup of a control (F2, the pop-up menu).
  std::function<void(std::string_view control)> runFieldLookup;
  // Insured relationship picked from its list (payer 0-2).
  std::function<void(int slot)> insuredRelationshipChanged;

  // Line attachments: triggers of a line, the attachment values of a line
  // shown (store: each control also stored), the DME frame made, its
  // read-only state, and its reset for another claim.
  std::function<void(int line)> evaluateAttachmentTriggers;
  std::function<void(int line, bool store)> showLineAttachments;
  std::function<void()> createDmeFrame;
  std::function<void(bool readOnly)> setDmeFrameReadOnly;
  std::function<void()> resetDmeFrame;
  // The frame's menus freed before the form goes.
  std::function<void()> releaseDmeFrame;
  // Line attachments for the commands and the save: a line's flags shown
  // and stored (compare: only those that differ from the row), one kind's
  // values copied from line to line (the caller sets the flags and shows the
  // line with storing), the certification numbers filled from the provider
  // file, and whether a claim-level trigger selects a line.
  std::function<void(int line, bool compare)> showLineAttachmentFlags;
  std::function<void(int kind, int fromLine, int toLine)> copyLineAttachment;
  std::function<void(int line)> autoFillCertificationNumbers;
  std::function<bool(int kind, int line)> isClaimLevelAttachmentTriggered;
  // The attachment tabs were hidden for another claim: their state is forgotten.
  std::function<void()> forgetAttachmentTabs;
  // Recurring groups: emptied for a new claim, and the line-level groups
  // (rows, names, reference IDs) shown from their top for a new current line.
  std::function<void()> clearRecurringGroups;
  std::function<void(int line)> showLineRecurringGroups;
  // The claim-level recurring groups and roles shown from their first rows
  // (the scatter), and a payer's reference IDs deleted (payer 1-3, -1 all).
  std::function<void()> showRecurringGroups;
  std::function<void(int payer)> removePayerRefIds;
  // Local fields: captions and layout at creation, a line's values shown.
  std::function<void()> layoutLocalFields;
  // The window sizes a defined local field's edits (the first edit's width
  // for the entry's length; the others take the same); headless none.
  std::function<void(const std::vector<std::string>& edits, int length)> sizeLocalFieldEdits;
  std::function<void(int line, bool store)> showLineLocalFields;

  // The control an error entry on control is shown on (surrogates, paged rows).
  std::function<std::string(std::string_view control)> errorTarget;
  // The master panel's Save; true when the claim was written.
  std::function<bool(const SaveRequest& request)> save;
  // A Save-With button (its control name); true when the claim was written.
  std::function<bool(std::string_view button)> saveWith;
  // The master panel's Cancel (the close query asks it while the claim is
  // being edited); true when the edit was abandoned.
  std::function<bool()> cancel;
  // The master panel entered or left edit mode: Save and Close follow.
  std::function<void(bool editing)> editStatusChanged;
  // The error list: by the user's button, or after a save (which shows it
  // only when the site asks for it).
  std::function<void(bool byUser)> showErrorList;
  // The line pages' own page change, run when the main tabs leave or enter
  // the lines page (the remembered control and line).
  std::function<void()> linePagesChanging, linePagesChange;
  // The ICD-9 to ICD-10 mapping choices made on this claim (the lookups
  // count them, the save records them).
  std::function<int&()> gemLookupCount;

  // Keyboard commands: the form's key preview (true when the key goes no
  // further), and the automatic advance after a bound control changed.
  std::function<bool(framework::FormKey key)> formShortCut;
  std::function<void(std::string_view control)> autoAdvanceFullField;
};

struct ProfessionalFormContext : framework::ClaimFormContext {
  ProfessionalFormContext(framework::FormView& view, framework::FormGuards& guards,
                          document::ProfessionalDocument& document)
      : ClaimFormContext(view, guards, document.gate), document(document) {}

  document::ProfessionalDocument& document;
  document::WorkingCopy& copy() { return document.copy; }

  RowLimits limits;
  bool cobActive = false;      // the COB frames exist and their pages are shown
  bool cobEverActive = false;  // COB was on at some time of this session
  bool modifyTransmittedGranted = false;
  bool forceClose = false;  // a close the program asks for: unsaved changes are abandoned unasked
  // The control the user last changed by typing (a list pick leaves the
  // focus on it).
  std::string lastTypedControl;

  RememberedValues remembered;
  // Tags the form sets while it runs (the purchased-service lookups follow
  // a setting); a control not listed keeps the Tag of its control table.
  std::map<std::string, std::uint32_t, std::less<>> tags;

  // Set by the form once it has them.
  RowPaging* paging = nullptr;
  CobFrames* cobFrames = nullptr;

  ProfessionalFormHooks hooks;
};

}  // namespace claims::professional::form
