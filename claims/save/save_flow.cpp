/*
 * Takes a claim's save from the payer choice through the validation passes to the decision whether
 * to save, and returns it in a SaveOutcome. The work itself happens in the callbacks of the steps
 * and the screen, while findings gather in one edit list that is cleared first. Two scope guards
 * pair the screen and edit context changes with their undoing, also on an early return.
 */
#include "claims/save/save_flow.h"

#include "claims/save/error_text.h"
#include "reference/codes/lookups/gem_statistics.h"

namespace claims::save {

namespace {
// An unset callback is skipped, so a step may be left out.
template <class F, class... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

// The message label and the cursor back as they are between saves.
class ScreenRestore {
 public:
  explicit ScreenRestore(const SaveScreen& s) : s_(s) {}
  ~ScreenRestore() {
    Call(s_.setMessage, std::string_view{}, true);
    Call(s_.setBusyCursor, false);
  }
  ScreenRestore(const ScreenRestore&) = delete;
  ScreenRestore& operator=(const ScreenRestore&) = delete;

 private:
  const SaveScreen& s_;
};

class EditContext {
 public:
  EditContext(const SaveSteps& s, bool close) : s_(s), close_(close) {
    Call(s_.buildControlLists);
    Call(s_.beginEditContext);
  }
  // Undoes the constructor in reverse: the context ends before the control lists are freed.
  ~EditContext() {
    Call(s_.endEditContext, close_);
    Call(s_.freeControlLists);
  }
  EditContext(const EditContext&) = delete;
  EditContext& operator=(const EditContext&) = delete;

 private:
  const SaveSteps& s_;
  bool close_;
};
}  // namespace

SaveOutcome RunClaimSave(const SaveRequest& r, const SaveSteps& steps, const SaveScreen& screen) {
  SaveOutcome out;
  edits::TEditValidationList scratch;
  edits::TEditValidationList& list = r.list ? *r.list : scratch;
  Call(screen.setListCurrent, true);
  if (!r.silent) Call(screen.stopFlash);
  edits::ClearEditValidationList(list);

  // Skips payer choice, validation and confirmation; the list stays empty and the run list gets no
  // copy.
  if (r.modifyTransmitted) {
    out.saved = true;
    out.keepAfterWrite = true;
    return out;
  }

  SaveRun run(r.stopAtFirstError);
  {
    // Its block closes before the decision below, so label and cursor are reset before
    // showErrorList or confirmSave runs.
    ScreenRestore restore(screen);
    Call(screen.setMessage, kValidatingCaption, false);
    Call(screen.processMessages);
    if (!r.silent) Call(screen.setBusyCursor, true);

    if (steps.chooseSubmissionPayer && !steps.chooseSubmissionPayer(!r.silent)) {
      Call(screen.setListCurrent, false);
      Call(screen.refreshButtons);
      out.shouldSave = false;
      out.saved = false;
      out.payerCancelled = true;
      return out;
    }

    {
      EditContext context(steps, !r.silent);
      if (r.preSaveOptimization) Call(steps.resetRowMemories);
      Call(steps.runPasses, run);
      out.validated = true;
    }
  }
  out.runMessages = run.Messages();

  // A silent save goes ahead even with errors listed, and the answer of confirmSave(false) is
  // ignored.
  if (r.silent) {
    edits::SortEditValidationList(list);
    if (!edits::EditValidationListHasErrors(list) && screen.confirmSave) screen.confirmSave(false);
    out.shouldSave = true;
  } else {
    // With messages and saveWithErrors false, the list is shown and confirmSave is not asked; with
    // it true, confirmSave(true) decides.
    if (!run.Messages().empty() && !r.saveWithErrors) {
      out.shouldSave = false;
      if (r.beepOnError) Call(screen.beep);
      edits::SortEditValidationList(list);
      Call(screen.showErrorList);
      Call(screen.startFlash);
    }
    Call(screen.refreshButtons);
    if (out.shouldSave) {
      Call(screen.stopFlash);
      if (screen.confirmSave) out.shouldSave = screen.confirmSave(true);
    }
  }

  // Copied even when the save is refused, unlike the error text and statistics below.
  if (r.runList) CopyToRunList(list, *r.runList);
  if (out.shouldSave && r.saveErrorsWithClaim) out.errorText = BuildEditErrorText(list);
  if (out.shouldSave && r.gemCount > 0) {
    if (r.gemStatistic)
      r.gemStatistic(r.claimType, r.gemCount, r.today);
    else
      reference::codes::AddGEMUsageStatistic(r.claimType, r.gemCount, r.today);
  }
  out.saved = out.shouldSave;
  out.keepAfterWrite = out.shouldSave;
  return out;
}

}  // namespace claims::save
