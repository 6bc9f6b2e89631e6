// The print run's forms on the screen: TfrmPrintClaim shown modally for the
// options, and created anew as the application-modal progress window; and
// the claim list's entry into the run.
#pragma once

#include <functional>
#include <memory>

#include "claims/operations/printing/claim_print_run.h"

class QWidget;

namespace claims::operations::printing::qt {

class TfrmPrintClaim;

class QtClaimPrintForms : public ClaimPrintForms {
 public:
  explicit QtClaimPrintForms(QWidget* parent) : parent_(parent) {}
  bool ShowOptions(TClaimPrintOptionsMode mode, common::TClaimPrintRequest& request,
                   ClaimPrintDialogState& state) override;
  std::unique_ptr<ClaimPrintProgress> ShowProgress(TClaimPrintOptionsMode mode, bool institutional) override;

  // Stand-ins for tests: the modal show of the options dialog (empty:
  // exec()), and a look at each progress window as it opens.
  static void SetOptionsExec(std::function<int(TfrmPrintClaim&)> exec);
  static void SetProgressShown(std::function<void(TfrmPrintClaim&)> shown);

 private:
  QWidget* parent_;
};

// The print action of the claim list window (the busy flag is the caller's).
void PrintFromClaimList(list::ClaimListActionHost& host, ClaimPrintListView view, ClaimPrintEntry entry,
                        QWidget* parent);

}  // namespace claims::operations::printing::qt
