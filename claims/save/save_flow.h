// One press of Save on a claim form, for both claim kinds: the submission
// payer, the edit context around the passes, the decision whether the claim
// is written, and what the decision leaves for the gather. The kind supplies
// its passes and its payer choice; the form its screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "claims/save/save_run.h"
#include "edits/validation_list.h"

namespace claims::save {

inline constexpr const char* kValidatingCaption = "Performing claim validation ...";

// The claim kind's part of a save. Every member may be left empty.
struct SaveSteps {
  // False: the user cancelled the submission payer dialog.
  std::function<bool(bool interactive)> chooseSubmissionPayer;
  std::function<void()> buildControlLists;
  // The ICD version cache reset, the reference tables and the claim's edit
  // session; the end runs on every way out of the passes.
  std::function<void()> beginEditContext;
  std::function<void(bool closeReferenceTables)> endEditContext;
  // Every positioned row forgotten (the pre-save optimisation).
  std::function<void()> resetRowMemories;
  std::function<void(SaveRun& run)> runPasses;
  std::function<void()> freeControlLists;
};

// What the form shows while and after a save runs.
struct SaveScreen {
  std::function<void()> stopFlash;
  std::function<void()> startFlash;
  std::function<void()> beep;
  std::function<void()> showErrorList;   // the error list button's click
  std::function<void()> refreshButtons;  // error list and Save With buttons
  std::function<void()> processMessages;
  std::function<void(std::string_view text, bool red)> setMessage;
  std::function<void(bool busy)> setBusyCursor;
  // After the decision; answers whether the save goes on (always yes).
  std::function<bool(bool clean)> confirmSave;
  // The validation-run flag of the error display.
  std::function<void(bool current)> setListCurrent;
};

struct SaveRequest {
  bool silent = false;            // a processing run: no dialogs, the claim is always written
  bool stopAtFirstError = false;  // the interactive processing run
  bool saveWithErrors = false;    // Save With ..., or a processing run
  bool modifyTransmitted = false;
  bool preSaveOptimization = true;
  bool beepOnError = true;
  bool saveErrorsWithClaim = false;
  edits::TEditValidationList* list = nullptr;
  edits::TEditValidationList* runList = nullptr;
  int gemCount = 0;
  char claimType = 'I';
  double today = 0;
  // Defaults to AddGEMUsageStatistic.
  std::function<void(char claimType, int count, double today)> gemStatistic;
};

struct SaveOutcome {
  bool shouldSave = true;
  bool saved = false;
  // Keep the header lock after the write (institutional) / no redisplay
  // after the gather (professional).
  bool keepAfterWrite = false;
  bool payerCancelled = false;
  bool validated = false;  // the passes ran
  std::string errorText;   // ERROR_CD
  std::string runMessages;
};

// Runs the save. An exception from a pass ends the edit context, restores
// the screen and passes on; nothing is written then.
SaveOutcome RunClaimSave(const SaveRequest& request, const SaveSteps& steps, const SaveScreen& screen);

}  // namespace claims::save
