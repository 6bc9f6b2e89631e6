/*
 * Carries out one claim import from the input check to the closing message. Execute calls steps,
 * which goes through the preprocessor, checkInput, the journal and the process table to
 * callLibrary, and completeRun settles a full or partial import. The steps return nothing:
 * succeeded_ and armed_ tell Execute how they ended and whether endFailedRun has to clean up. The
 * journal opens before the process table is created and closes once the run is recorded or taken
 * back, so a run killed in between can be ended by the next one.
 */
#include "claims/operations/import/import_run.h"

#include <optional>

#include "claims/operations/import/child_programs.h"
#include "claims/operations/import/import_environment.h"
#include "claims/operations/import/import_folder.h"
#include "claims/operations/import/import_journal.h"
#include "claims/operations/import/import_library.h"
#include "claims/operations/import/import_messages.h"
#include "claims/operations/import/import_report.h"
#include "claims/operations/import/most_recent_run.h"
#include "claims/operations/import/process_table.h"
#include "claims/operations/import/run_take_back.h"
#include "common/system_counters.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "core/table_catalogue.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/number_text.h"
#include "platform/paths/paths.h"

namespace claims::operations::import {
namespace {

using platform::MessageKind;

// One name per kind, kept for the life of the process; it is empty until the first run of that
// kind.
std::string& sourceOf(bool institutional) {
  static std::string sources[2];
  return sources[institutional ? 0 : 1];
}

// Negative amounts appear in parentheses: -1234.5 becomes "(1,234.50)".
std::string money(double amount) { return platform::delphi::FormatFloat("#,##0.00;(#,##0.00)", amount); }

// Serves a single run. The request belongs to the caller and carries the counts, amounts and claim
// numbers back out.
class Run {
 public:
  Run(const ImportEnvironment& env, const std::string& fileName, common::TClaimImportRequest& request)
      : env_(env), fileName_(fileName), request_(request), method_(env.settings.Method) {}

  bool Execute();

 private:
  // Steps 5 to 13; false leaves the outcome to the end of the run.
  void steps();
  bool checkInput();
  void callLibrary();
  void completeRun(bool partial);
  void renameConsumedInput();
  void autoPrint();
  void logTotals();
  void endFailedRun();
  void closingMessage();

  const ImportEnvironment& env_;
  const std::string fileName_;
  common::TClaimImportRequest& request_;
  const int method_;
  // True while an unsuccessful end must still be cleaned up. Rejected input clears it because
  // nothing was changed, and completeRun clears it because the imported claims are to stay.
  bool armed_ = true;
  bool succeeded_ = false;
  std::string consumedInput_;  // the print or EMC file, as found in the folder
  ImportJournal journal_;
  // The first claim number the run can hand out; it stays 0 until the journal has begun.
  long firstClaim_ = 0;
};

bool Run::Execute() {
  sourceOf(env_.kind.Institutional) = fileName_;
  const std::string word = env_.kind.Word;
  env_.Log("");
  if (method_ == kMethodPrintImage) {
    env_.Log("Starting " + word + " claim import operation [Printmorph: " + fileName_ + "]");
  } else if (method_ == kMethodIntermediate) {
    env_.Log("Starting " + word + " claim import operation [*** Intermediate File ***]");
  } else {
    env_.Log("Starting " + word + " claim import operation [EMC File: " + fileName_ + "]");
  }
  request_.RunDateTime = platform::delphi::Now();
  request_.ImportedCount = 0;
  request_.RejectedCount = 0;
  {
    // The inner block ends this object's life before closingMessage, so it is not held while a
    // message box waits for the user.
    const core::SharedTableUse header(env_.kind.SharedSlot);
    // A run whose process died is ended before this one begins.
    EndInterruptedImportRun(env_);
    steps();
    // Must come before journal_.End(), because endFailedRun takes claims back only while the
    // journal is active.
    if (!succeeded_ && armed_) endFailedRun();
    journal_.End();
  }
  closingMessage();
  return succeeded_;
}

// Each early return leaves succeeded_ false, and Execute decides from armed_ what follows.
void Run::steps() {
  if (!env_.settings.Preprocessor.empty()) {
    env_.Status("Performing claim import preprocessing ...");
    if (!RunImportPreprocessor(env_, env_.settings.Preprocessor, fileName_, request_)) {
      env_.Status("Claim import operation aborted");
      return;
    }
  }
  if (!checkInput()) return;
  env_.ProcessPendingMessages();
  if (env_.host.CancelRequested) return;

  // The journal comes first: from here on a killed run is ended by the next.
  const CODE4 code = static_cast<CODE4>(env_.core.CodeBaseSession);
  const int current = common::ReadCurrentID(code, env_.core.folders.DataDir, env_.kind.ClaimCounter);
  env_.Status("Creating import process table ...");
  // A counter of 500 makes 501 the run's first claim, and the journal stores that number. A
  // negative counter stops here before any journal is begun.
  if (current < 0 ||
      !journal_.Begin(env_.core.folders.DataDir, env_.kind.JournalName, request_.RunDateTime, current + 1)) {
    env_.Report("An unexpected exception error has occurred during import process table creation. No claims have "
                "been imported. " +
                    env_.SupportContactText(),
                MessageKind::error);
    env_.Status("Claim import operation aborted");
    return;
  }
  firstClaim_ = current + 1;
  // CreateImportProcessTable has already reported its own failure, so just the status line is
  // added here.
  if (!CreateImportProcessTable(env_, request_)) {
    env_.Status("Claim import operation aborted");
    return;
  }
  callLibrary();
}

bool Run::checkInput() {
  const auto fail = [&](const std::string& status, const std::string& message) {
    env_.Status(status);
    env_.Report(message, MessageKind::warning);
    // Nothing was changed yet, so the previous run's process table and record must survive;
    // clearing the flag keeps endFailedRun from removing them.
    armed_ = false;
    return false;
  };
  // The intermediate method falls through both branches and passes without a check of its input.
  if (method_ == kMethodEmc) {
    const auto emc = ImportFilePath(env_.folder, fileName_);
    if (!emc) return fail("No claim import EMC file available", MissingEmcFileText(env_));
    if (!core::ClearReadOnlyAttribute(*emc))
      return fail("Claim import EMC file is read-only", ReadOnlyEmcFileText(env_, fileName_));
    consumedInput_ = platform::fileNameOf(*emc);
  } else if (method_ == kMethodPrintImage) {
    // The given name is that of the map file; the print file to be consumed is the one the map
    // names.
    const std::string print = PrintFileOfMap(env_.folder, fileName_);
    if (print.empty()) return fail("Missing/corrupt import map file", CorruptMapFileRunText(env_, fileName_));
    const auto printPath = ImportFilePath(env_.folder, print);
    if (!printPath) return fail("No claim import print file available", MissingPrintFileText(env_, print));
    if (!core::ClearReadOnlyAttribute(*printPath))
      return fail("Claim import print file is read-only", ReadOnlyPrintFileText(env_, print));
    consumedInput_ = platform::fileNameOf(*printPath);
    env_.Status("Translating claim print file ...");
    const auto map = ImportFilePath(env_.folder, fileName_);
    // Does not go through fail, so armed_ stays set and the run is cleaned up like any later
    // failure.
    if (!TranslatePrintFile(env_, platform::fileNameOf(*map))) {
      env_.Status("Claim import operation aborted");
      return false;
    }
  }
  return true;
}

void Run::callLibrary() {
  // The outputs start defined: a library that sets nothing records no claims.
  request_.ImportedAmount = 0.0;
  request_.RejectedAmount = 0.0;
  request_.FirstClaimNumber = -1;
  request_.LastClaimNumber = -1;
  env_.Status("Import Progress");
  env_.host.LibraryCallActive = true;
  const std::int32_t result = CallImportLibrary(env_, request_);
  env_.host.LibraryCallActive = false;
  // The library's result decides whether the run counts as cancelled. A request it did not act on
  // is dropped here, so closingMessage cannot claim that nothing was imported.
  env_.host.CancelRequested = result == kImportCancelled;
  if (result == kImportPartial) {
    // Claims were imported: they stay reversible through the table and the record.
    completeRun(true);
    return;
  }
  // Any other result leaves armed_ set, and Execute then takes the run's claims back.
  if (result != kImportDone) return;
  if (env_.host.Visible()) {
    env_.host.DisableCancel();
    env_.ProcessPendingMessages();
  }
  // The messages just processed may have included a late press of Cancel, which must not turn a
  // finished import into a cancelled one.
  env_.host.CancelRequested = false;
  completeRun(false);
}

void Run::completeRun(bool partial) {
  // From here the claims stay, even when the record cannot be written, so endFailedRun must not
  // run any more.
  armed_ = false;
  bool recorded = RecordMostRecentImportRun(env_, request_) == 0;
  // Once more before giving up: without the record the claims cannot be reversed.
  if (!recorded) recorded = RecordMostRecentImportRun(env_, request_) == 0;
  // Has to end before the slower steps below: a journal left by a process killed during printing
  // would make the next run treat this one as interrupted.
  journal_.End();
  renameConsumedInput();
  // A partial import ends here too, with its totals logged but no report printed; succeeded_ stays
  // false, so the caller gets false although claims were imported.
  if (partial || !recorded) {
    logTotals();
    env_.Status("Claim import operation incomplete");
    return;
  }
  autoPrint();
  logTotals();
  succeeded_ = true;
  env_.Status("Claim import operation complete");
}

void Run::renameConsumedInput() {
  if (method_ == kMethodIntermediate || consumedInput_.empty()) return;
  RenameToBackup(env_.folder, consumedInput_);
}

void Run::autoPrint() {
  if (!env_.settings.AutoPrintReport) return;
  if (request_.ImportedCount <= 0 && request_.RejectedCount <= 0) return;
  // A printer check that was never set counts as no printer, and nothing is printed.
  if (!env_.checkDefaultPrinter || !env_.checkDefaultPrinter()) return;
  env_.Log("Auto-printing imported claims reports");
  env_.Status("Printing imported claims report ...");
  const ImportReportRun run = ImportReportRunOf(request_, method_, fileName_);
  PrintImportReport(env_.core, env_.kind, false, run);
  // Rejected claims force their report even with the setting off: 40 imported and 2 rejected print
  // both reports.
  if (env_.settings.PrintErrorReport || request_.RejectedCount > 0) {
    env_.Status("Printing rejected claims report ...");
    PrintImportReport(env_.core, env_.kind, true, run);
  }
}

void Run::logTotals() {
  env_.Log(std::string(env_.kind.Word) + " claim import results:");
  env_.Log("  Imported " + std::to_string(request_.ImportedCount) + " claims valued at $" +
           money(request_.ImportedAmount));
  env_.Log("  Rejected " + std::to_string(request_.RejectedCount) + " claims valued at $" +
           money(request_.RejectedAmount));
}

void Run::endFailedRun() {
  // What the library began and left (a row is written before its claim).
  if (journal_.Active()) TakeBackRunClaims(env_, firstClaim_);
  // Goes after the claims are taken back, because the process table is where ClaimsOfProcessTable
  // finds a run's claim numbers.
  RemoveImportProcessTable(env_);
  // Stores -1 for both claim numbers, which ReadRecordedImportRun treats as not usable, so a
  // failed run is not offered for reversal.
  InvalidateMostRecentImportRun(env_, request_);
}

void Run::closingMessage() {
  if (env_.host.CancelRequested) {
    env_.Status("Claim import operation cancelled");
    env_.Report("The claim import operation has been cancelled at the user's request. No claims have been imported.",
                MessageKind::information);
    return;
  }
  // A run that failed or stayed partial gets no closing message here.
  if (!succeeded_) return;
  // Rejected claims count as content: a file with 0 imported and 3 rejected is reported as
  // completed, and the "empty" text needs both counts at 0.
  if (request_.ImportedCount + request_.RejectedCount >= 1) {
    env_.Report("The claim import operation has completed successfully.", MessageKind::information);
  } else {
    env_.Report("The claim import file is empty. No claims have been imported.", MessageKind::warning);
  }
}

}  // namespace

// Run keeps references to env and request, which is sound because it lives no longer than this one
// expression.
bool ImportClaimFile(const ImportEnvironment& env, const std::string& fileName, common::TClaimImportRequest& request) {
  return Run(env, fileName, request).Execute();
}

// The reference points at the stored name itself, so the next run of the kind changes what it
// shows.
const std::string& LastImportSource(const ClaimImportKind& kind) { return sourceOf(kind.Institutional); }

}  // namespace claims::operations::import
