// The claim list's print action: the request built from the claim kind's
// settings, the options dialog, the claims chosen and ordered, each printed
// once per payer code through the print library with the dialog class as
// progress window, the move of paper claims to "TR", the attachment pass,
// the closing messages and the list's refresh.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "claims/operations/list/list_filter.h"
#include "claims/operations/printing/claim_print_options.h"
#include "common/claim_print_records.h"
#include "platform/delphi/date_time.h"

namespace core {
class Core;
}
namespace claims::operations::list {
class ClaimListActionHost;
}

namespace claims::operations::printing {

enum class ClaimPrintEntry { SelectedClaim, CheckedClaims, PaperSubmission };

// The progress window of a running print action.
class ClaimPrintProgress {
 public:
  virtual ~ClaimPrintProgress() = default;
  virtual void SetOpsLabel(const std::string& text) = 0;
  virtual void SetProgressText(const std::string& text) = 0;
  virtual void EnableCancel(bool enabled) = 0;
  virtual bool CancelRequested() const = 0;
  virtual void ClearCancel() = 0;
  // Hidden, and the other windows of the program enabled again.
  virtual void Close() = 0;
};

// The forms of a print action: the options dialog shown modally (true on OK;
// the request and state take the choices), the progress window shown with
// every other window disabled.
class ClaimPrintForms {
 public:
  virtual ~ClaimPrintForms() = default;
  virtual bool ShowOptions(TClaimPrintOptionsMode mode, common::TClaimPrintRequest& request,
                           ClaimPrintDialogState& state) = 0;
  virtual std::unique_ptr<ClaimPrintProgress> ShowProgress(TClaimPrintOptionsMode mode, bool institutional) = 0;
};

// What the print action reads of the list besides the action host.
struct ClaimPrintListView {
  list::ClaimListSort sort = list::ClaimListSort::None;
  std::string location = list::kLocationCL;  // the Location box's text
  std::string status = list::kAllItem, lob = list::kAllItem;
  bool advancedFilter = false;
  // Every claim of the list's query, from its first row.
  std::function<std::vector<long>()> listedClaims;
};

inline constexpr const char* kPaperFiltersWarning =
    "Please select the \"CL\" (to be transmitted) location and clear all filter settings before printing claims for "
    "paper submission.";

// The request of a print action from the claim kind's settings: zeroed,
// then folders, session, user, start time, version, method, printer, font,
// reader, margins, signature, show decimal, double line count, payer source
// and ID, form version.
common::TClaimPrintRequest BuildClaimPrintRequest(const core::Core& core, bool professional, std::int32_t session,
                                                  platform::delphi::TDateTime started);

// Paper submission only from the unfiltered "CL" list.
bool PaperSubmissionAllowed(const ClaimPrintListView& view);

class ClaimPrintRun {
 public:
  ClaimPrintRun(const core::Core& core, list::ClaimListActionHost& host, ClaimPrintListView view,
                ClaimPrintForms& forms);

  // The whole action from one of the menu entries (the busy flag is the
  // caller's). The list is refreshed at the end when anything ran.
  void Run(ClaimPrintEntry entry);

 private:
  struct State;
  void runSingle(State& s, long claim);
  void runMultiple(State& s, long current);
  // Cancel pressed (or answered to the move question): the window closed,
  // the box when claims remain; true when the run stops here.
  static bool cancelled(ClaimPrintProgress& progress, bool moveCancelled, bool claimsRemain, const char* text);
  const core::Core& core_;
  list::ClaimListActionHost& host_;
  ClaimPrintListView view_;
  ClaimPrintForms& forms_;
};

}  // namespace claims::operations::printing
