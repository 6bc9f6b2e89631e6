// The plan of care print run's forms on the screen: TfrmPrintPlanOfCare shown
// modally for the options and created anew as the application-modal
// progress window; and the plan of care list's entry into the run.
#pragma once

#include <functional>
#include <memory>

#include "attachments/printing/poc_print_run.h"

class QWidget;

namespace attachments::printing::qt {

class TfrmPrintPlanOfCare;

class QtPocPrintForms : public PocPrintForms {
 public:
  explicit QtPocPrintForms(QWidget* parent) : parent_(parent) {}
  bool ShowOptions(common::TPocPrintRequest& request, PocPrintOptionsState& state) override;
  std::unique_ptr<PocPrintProgress> ShowProgress(TPocPrintOptionsMode mode) override;

  // Stand-ins for tests: the modal show of the options (empty: exec()), and
  // a look at each progress window as it opens and at each document.
  static void SetOptionsExec(std::function<int(TfrmPrintPlanOfCare&)> exec);
  static void SetProgressShown(std::function<void(TfrmPrintPlanOfCare&)> shown);

 private:
  QWidget* parent_;
};

// The list's print command (the busy flag is the caller's); table is the
// list's BCPOC table of the command.
plan_of_care::list::PocCommandOutcome PrintPlanOfCareFromList(PocPrintEntry entry, const PocPrintListView& view,
                                                              dbaccess::TCBTable& table, QWidget* parent);

}  // namespace attachments::printing::qt
