/*
 * Takes waiting claims through validation as one run and tells the user, the activity log and the
 * results file how it went. Run resets the totals in info, selects the header's waiting tag and
 * lets selectClaims collect claim numbers; processClaims then seeks each number again, validates
 * it and adds its outcome to info. Once the header table is released, produceResults writes the
 * file and prints the reports, and finalMessage closes the run. A cancel can come from the view or
 * from the flag in the core, and both are looked at between claims.
 */
#include "claims/operations/processing/process_run.h"

#include <exception>
#include <string>
#include <utility>

#include "claims/institutional/claim_entry_services.h"
#include "claims/operations/processing/process_results_file.h"
#include "claims/operations/processing/process_selection.h"
#include "claims/professional/claim_entry_services.h"
#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/number_text.h"
#include "platform/engine/include/engine4.h"

namespace claims::operations::processing {

namespace {

namespace dl = platform::delphi;

constexpr const char* kWaitingTag = "CL_ONLY";

std::string money(double value) { return dl::FormatFloat("#,##0.00;(#,##0.00)", value); }

// The view points into the field's own memory in the record buffer, so it holds only until the
// table moves to another row. A field handle of 0 reads as empty text, which is how the type of
// bill reads in a professional run.
std::string_view fieldView(FIELD4 f) {
  if (f == 0) return {};
  const char* p = f4ptr(f);
  return p ? common::TrimRightView(std::string_view(p, f4len(f))) : std::string_view();
}

// The header fields the selection reads, looked up once per run.
struct SelectionFields {
  explicit SelectionFields(DATA4 d, bool institutional)
      : claim(d4field(d, "CLAIM")),
        status(d4field(d, "STATUS")),
        lob(d4field(d, "C_LOB")),
        tob(institutional ? d4field(d, "C_TOB") : 0),
        provider(d4field(d, "C_BILLPROV")),
        clerk(d4field(d, "CLERK")) {}
  // Built afresh for each row, since the views it returns go stale with the next skip.
  ClaimSelectionRow row() const {
    return {fieldView(status), fieldView(lob), fieldView(tob), fieldView(provider), fieldView(clerk)};
  }
  FIELD4 claim, status, lob, tob, provider, clerk;
};

// Copies the header's current row, so it has to be called while the header still stands on the
// claim. The outcome and errors are filled in later by processClaims.
TProcessClaimRecord claimRecord(dbaccess::TCBTable& header, bool institutional) {
  TProcessClaimRecord r;
  r.ClaimNumber = header.FieldAsInteger("CLAIM");
  r.Lob = header.FieldAsString("C_LOB");
  r.PayerID = header.FieldAsString("C_PAYER_I");
  r.PayerDescription = header.FieldAsString("C_PAYER_D");
  r.BillingProvider = header.FieldAsString("C_BILLPROV");
  if (institutional) r.TypeOfBill = header.FieldAsString("C_TOB");
  r.PatientControlNumber = header.FieldAsString("C_PCN");
  r.PatientLastName = header.FieldAsString("C_PATLNAME");
  r.PatientFirstName = header.FieldAsString("C_PATFNAME");
  r.PatientInitial = header.FieldAsString("C_PATINIT");
  r.ServiceFrom = header.FieldAsDate("C_SERVFROM");
  r.ServiceThrough = header.FieldAsDate("C_SERVTHRU");
  r.TotalCharges = header.FieldAsFloat("C_TOTCHGS");
  return r;
}

// Puts a claim in exactly one of the four groups; an outcome that is not clean, non-fatal or fatal
// counts as unprocessed. In a run cancelled after 4 of 10 claims that were all found, the four
// counts add up to 4 while SelectedCount stays 10.
void count(TProcessClaimsInfo& info, const TProcessClaimRecord& claim) {
  switch (claim.Outcome) {
    case kOutcomeClean:
      ++info.CleanCount;
      info.CleanCharges += claim.TotalCharges;
      break;
    case kOutcomeNonFatal:
      ++info.NonFatalCount;
      info.NonFatalCharges += claim.TotalCharges;
      break;
    case kOutcomeFatal:
      ++info.FatalCount;
      info.FatalCharges += claim.TotalCharges;
      break;
    default:
      ++info.UnprocessedCount;
      info.UnprocessedCharges += claim.TotalCharges;
  }
}

// The header's tag as it was, and the hourglass, put back on every way out.
class SelectedTag {
 public:
  // The old tag is read in the initializer list, before the body selects the new one; the other
  // way round the destructor would put back the wrong tag.
  SelectedTag(DATA4 d, const char* tag) : d_(d), previous_(d4tagSelected(d)) { d4tagSelect(d, d4tag(d, tag)); }
  ~SelectedTag() { d4tagSelect(d_, previous_); }
  SelectedTag(const SelectedTag&) = delete;
  SelectedTag& operator=(const SelectedTag&) = delete;

 private:
  DATA4 d_;
  TAG4 previous_;
};

}  // namespace

// Fills in what the caller left empty, so a caller can replace single parts, such as the
// validation call. The view and autoPrintReports get no default and are tested where they are
// used.
ProcessClaimsRun::ProcessClaimsRun(const ProcessingKind& kind, ProcessRunEnvironment environment)
    : kind_(kind), env_(std::move(environment)) {
  if (!env_.core) env_.core = &core::core();
  if (!env_.interaction) env_.interaction = &platform::currentInteraction();
  if (!env_.processClaim)
    env_.processClaim = kind.Institutional ? institutional::ClaimEntry::ProcessClaim : professional::ClaimEntry::ProcessClaim;
  if (!env_.processRunCleanup)
    env_.processRunCleanup = kind.Institutional ? institutional::ClaimEntry::ProcessRunCleanup : professional::ClaimEntry::ProcessRunCleanup;
}

void ProcessClaimsRun::WriteProcessLog(std::string_view text) const {
  core::WriteActivityLog(*env_.core, kind_.ActivityLog, text);
}

// The text is logged even when dialogs are off; in that case the answer is 1 and nobody is asked.
int ProcessClaimsRun::ReportProcessMessage(std::string_view text, platform::MessageKind kind) const {
  WriteProcessLog(text);
  if (!env_.showDialog) return 1;
  return static_cast<int>(env_.interaction->confirm(text, kind, platform::Button::ok, platform::Button::ok));
}

void ProcessClaimsRun::showProgress(const std::string& text, bool withTotals) const {
  if (env_.view) env_.view->ShowProcessProgress(text, withTotals);
}

bool ProcessClaimsRun::cancelRequested() const { return env_.view && env_.view->CancelRequested(); }

// Only numbers are collected, and validation starts after the walk is over, because validation
// moves the header and would lose the place in it. The walk follows the selected tag, so Run must
// have selected the waiting tag before this call.
void ProcessClaimsRun::selectClaims(TProcessClaimsInfo& info, std::vector<long>& claims) const {
  dbaccess::TCBTable& header = *core::SharedTable(kind_.SharedSlot);
  const DATA4 d = header.DataHandle();
  const ProcessSelection selection(info, kind_.Institutional, env_.core->settings.EnableUserIDProcessClaimsFilter);
  const SelectionFields fields(d, kind_.Institutional);
  env_.interaction->beginBusy();
  // Ends the busy state even if reading the table throws.
  struct EndBusy {
    platform::UserInteraction& ui;
    ~EndBusy() { ui.endBusy(); }
  } endBusy{*env_.interaction};
  // Stops at the end of the table and also at any non-zero return code of the engine.
  for (int r = d4top(d); r == 0 && !d4eof(d); r = d4skip(d, 1)) {
    if (IsClaimSelectedForProcessing(fields.row(), selection)) claims.push_back(f4long(fields.claim));
  }
}

bool ProcessClaimsRun::processClaims(TProcessClaimsInfo& info, const std::vector<long>& claims, bool interactive,
                                     bool includeErrorDetails) {
  core::Core& program = *env_.core;
  dbaccess::TCBTable& header = *core::SharedTable(kind_.SharedSlot);
  const DATA4 d = header.DataHandle();
  const TAG4 waiting = d4tag(d, kWaitingTag);
  // Drops a request left from before, which would otherwise cancel this run after its first claim.
  program.CancelProcessRunRequested = false;
  bool cancelled = false;
  int handedOn = 0;
  // What an earlier run or claim form left open goes before the first claim
  // too, so that each run starts from the same tables and settings.
  if (env_.processRunCleanup) env_.processRunCleanup();
  // Runs the cleanup on the normal end, on a cancel and when validation throws. It refers to the
  // function in env_ and does not copy it, which works because env_ outlives this call.
  struct Cleanup {
    const std::function<void()>& cleanup;
    ~Cleanup() {
      if (cleanup) cleanup();
    }
  } cleanup{env_.processRunCleanup};
  for (const long number : claims) {
    // Validation moves the header to its own tag; each claim is sought again.
    d4tagSelect(d, waiting);
    // A claim that is no longer found under the waiting tag is passed over without an outcome, so
    // the completed number can end below the selected one.
    if (core::recordsets::SeekFirstLiveRow(d, core::recordsets::RecordSetKey(number))) {
      // The row is copied before validation, which may leave the header elsewhere. If validation
      // throws, the record stays in Claims but has been added to none of the counts.
      info.Claims.push_back(claimRecord(header, kind_.Institutional));
      // The reference stays good because nothing more is appended to Claims until the next claim.
      TProcessClaimRecord& claim = info.Claims.back();
      claim.HasErrorList = includeErrorDetails;
      edits::TEditValidationList errors;
      // Without error details the validation gets a null list, and only the outcome comes back.
      claim.Outcome = env_.processClaim(number, interactive, includeErrorDetails ? &errors : nullptr);
      count(info, claim);
      if (includeErrorDetails) {
        // A non-empty reason goes in as the first entry, ahead of the validation's own, so the
        // reports and the results file show it like an error message.
        const std::string reason = UnprocessedReasonText(claim.Outcome, number);
        claim.Errors.reserve(errors.size() + (reason.empty() ? 0 : 1));
        if (!reason.empty()) {
          edits::TEditValidationRecord entry;
          entry.Messages = reason;
          claim.Errors.push_back(std::move(entry));
        }
        for (std::size_t i = 0; i < errors.size(); ++i) claim.Errors.push_back(errors[i]);
      }
      ++handedOn;
    }
    showProgress("Processing claims (" + std::to_string(handedOn) + " of " + std::to_string(info.SelectedCount) +
                     " completed)",
                 true);
    // Lets a waiting click on cancel arrive before the check below. A claim is therefore finished
    // before a cancel takes hold, and a cancel during the last claim still makes the run count as
    // cancelled.
    env_.interaction->processPendingMessages();
    if (cancelRequested() || program.CancelProcessRunRequested) {
      // The view is told as well, so that later calls of cancelRequested see a cancel that came
      // through the core flag, which is cleared next.
      if (env_.view) env_.view->SetCancelRequested();
      program.CancelProcessRunRequested = false;
      cancelled = true;
      break;
    }
  }
  return !cancelled;
}

void ProcessClaimsRun::logTotals(const TProcessClaimsInfo& info, bool includeErrorDetails) const {
  const auto line = [](const char* label, int count, double charges) {
    return std::string(label) + std::to_string(count) + " claims valued at $" + money(charges);
  };
  WriteProcessLog(std::string(kind_.Word) + " claim processing results:");
  WriteProcessLog(line("  Clean       : ", info.CleanCount, info.CleanCharges));
  // Without details the two error groups are logged as one: 3 non-fatal claims at 120.00 and 2
  // fatal ones at 80.00 give 5 claims valued at $200.00.
  if (includeErrorDetails) {
    WriteProcessLog(line("  Non-Fatal   : ", info.NonFatalCount, info.NonFatalCharges));
    WriteProcessLog(line("  Fatal       : ", info.FatalCount, info.FatalCharges));
  } else {
    WriteProcessLog(line("  Errors      : ", info.NonFatalCount + info.FatalCount,
                         info.NonFatalCharges + info.FatalCharges));
  }
  WriteProcessLog(line("  Unprocessed : ", info.UnprocessedCount, info.UnprocessedCharges));
}

void ProcessClaimsRun::finalMessage(const TProcessClaimsInfo& info, bool complete) const {
  using platform::MessageKind;
  if (!complete) {
    showProgress("Claim processing operation cancelled", false);
    ReportProcessMessage("The claim processing operation has been cancelled at the user's request. It is probable "
                         "that some claims remain unprocessed.",
                         MessageKind::information);
  } else if (info.SelectedCount < 1) {
    showProgress("No claims to be processed", false);
    // Reprocessing error claims counts as a criterion too, so the wording does not claim that the
    // system has no unprocessed claims. The type of bill filter matters for institutional runs
    // only.
    const bool filtered = !info.LobFilter.empty() || (kind_.Institutional && !info.TobFilter.empty()) ||
                          !info.ProviderFilter.empty() || !info.UserIDFilter.empty() || info.ReprocessErrorClaims;
    ReportProcessMessage(filtered ? "There are no claims eligible for processing based on the specified filter "
                                    "criteria."
                                  : "There are no unprocessed claims in the system.",
                         MessageKind::warning);
  } else {
    showProgress("Claim processing complete.", false);
    ReportProcessMessage("The claim processing operation has completed successfully.", MessageKind::information);
  }
}

bool ProcessClaimsRun::Run(TProcessClaimsInfo& info, bool interactive, bool includeErrorDetails) {
  const core::Settings& s = env_.core->settings;
  const std::string tail = info.ReprocessErrorClaims ? " ; Error Claims: YES" : " ; Error Claims: NO";
  WriteProcessLog("");
  WriteProcessLog(std::string("Starting ") + kind_.Word + " claim processing run");
  if (kind_.Institutional) {
    const bool any = !info.LobFilter.empty() || !info.TobFilter.empty() || !info.ProviderFilter.empty();
    WriteProcessLog(any ? "  LOB/TOB/Provider: " + info.LobFilter + "/" + info.TobFilter + "/" +
                              info.ProviderFilter + tail
                        : "  LOB/TOB/Provider: INCLUDE ALL" + tail);
  } else {
    const bool any = !info.LobFilter.empty() || !info.ProviderFilter.empty();
    WriteProcessLog(any ? "  LOB/Provider: " + info.LobFilter + "/" + info.ProviderFilter + tail
                        : "  LOB/Provider: INCLUDE ALL" + tail);
  }
  if (s.EnableUserIDProcessClaimsFilter && !info.UserIDFilter.empty())
    WriteProcessLog("  User ID Filter: " + info.UserIDFilter);

  // Results of an earlier run are cleared so that info can be used again; the filters stay, as
  // they are the input.
  info.RunTime = dl::Now();
  info.SelectedCount = 0;
  info.Claims.clear();
  info.CleanCount = info.NonFatalCount = info.FatalCount = info.UnprocessedCount = 0;
  info.CleanCharges = info.NonFatalCharges = info.FatalCharges = info.UnprocessedCharges = 0;

  // Stays false unless the claims are worked through, so a cancel during selection also ends as
  // cancelled.
  bool complete = false;
  std::exception_ptr failure;
  {
    // Declared outside the try block so that it outlives the tag object, which puts the old tag
    // back while the table is still in use here.
    core::SharedTableUse headerUse(kind_.SharedSlot);
    dbaccess::TCBTable* header = core::SharedTable(kind_.SharedSlot);
    try {
      const SelectedTag tag(header->DataHandle(), kWaitingTag);
      WriteProcessLog(std::string("Pre-processing ") + kind_.Word + " claims ...");
      showProgress("Pre-processing claims ...", true);
      std::vector<long> claims;
      selectClaims(info, claims);
      info.SelectedCount = static_cast<int>(claims.size());
      WriteProcessLog("Processing " + std::to_string(info.SelectedCount) + " " + kind_.Word + " claims ...");
      env_.interaction->processPendingMessages();
      if (!cancelRequested()) {
        // An empty selection counts as complete and never reaches processClaims. If a cancel came
        // during selection, neither processing nor the totals in the log take place.
        complete = info.SelectedCount < 1 || processClaims(info, claims, interactive, includeErrorDetails);
        logTotals(info, includeErrorDetails);
      }
    } catch (...) {
      complete = false;
      // The exception is kept, not passed on at once, so that the tag and the table are released
      // before the results are produced.
      failure = std::current_exception();
    }
  }
  if (failure) {
    // The results and the reports of what was done, and the cancel message
    // when one was asked for; then the caller learns of the failure.
    try {
      // Further exceptions from here are swallowed, so the caller gets the first failure and not
      // one that followed from it.
      produceResults(info);
      // The core flag is read as well, because an exception may have left processClaims before it
      // handled and cleared the request.
      if (cancelRequested() || env_.core->CancelProcessRunRequested) finalMessage(info, false);
    } catch (...) {
    }
    std::rethrow_exception(failure);
  }
  produceResults(info);
  finalMessage(info, complete);
  // True also when there was nothing to process; false means cancelled, since failures leave by
  // exception.
  return complete;
}

void ProcessClaimsRun::produceResults(const TProcessClaimsInfo& info) const {
  const core::Settings& s = env_.core->settings;
  if (info.SelectedCount < 1) return;
  // The kind holds pointers to members of the settings, so each kind of claim has its own switches
  // for the file and for printing.
  if (s.*kind_.DumpResults) {
    WriteProcessLog(std::string("Dumping ") + kind_.Word + " claim processing results to file");
    showProgress("Dumping processing results to file ...", false);
    // The claims are processed whether or not their results can be kept:
    // the user is told, and the run goes on to its reports and its end.
    try {
      DumpProcessResults(info, kind_, env_.core->folders.PrivateDir);
    } catch (const std::exception& e) {
      ReportProcessMessage(e.what(), platform::MessageKind::warning);
    }
  }
  // Reached after a failed dump too, and skipped when the caller gave no print function.
  if (s.*kind_.AutoPrint && env_.autoPrintReports) env_.autoPrintReports(info);
}

bool ProcessUB92Claims(TProcessClaimsInfo& info, bool interactive, bool includeErrorDetails,
                       ProcessRunEnvironment environment) {
  return ProcessClaimsRun(InstitutionalProcessing(), std::move(environment)).Run(info, interactive,
                                                                                 includeErrorDetails);
}

bool Process1500Claims(TProcessClaimsInfo& info, bool interactive, bool includeErrorDetails,
                       ProcessRunEnvironment environment) {
  return ProcessClaimsRun(ProfessionalProcessing(), std::move(environment)).Run(info, interactive,
                                                                                includeErrorDetails);
}

}  // namespace claims::operations::processing
