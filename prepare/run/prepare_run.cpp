/*
 * Carries one claim prepare from the submitter's numbers to the closing message, for both claim
 * kinds. PrepareRun locks the transmission log, writes a recovery marker, builds the process
 * table, puts warnings and questions to the user, and then lets the library write the file before
 * claims and submitter are updated. Up to the claim update a failure is cleaned up on the spot; if
 * the update itself fails, everything is left for the recovery and the program halts. The Execute
 * functions hand the run to an installed window or run it without one.
 */
#include "prepare/run/prepare_run.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/recordsets/edit_sessions.h"
#include "core/sharedtables/shared_tables.h"
#include "core/table_catalogue.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format.h"
#include "platform/delphi/number_text.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "prepare/run/ansi_translation.h"
#include "prepare/run/default_submitter_sequence.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_library_call.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/prepare_recovery_file.h"
#include "prepare/run/prepare_results_check.h"
#include "prepare/run/prepared_claim_status.h"
#include "prepare/run/process_table.h"
#include "prepare/run/run_file_steps.h"

namespace prepare::run {
namespace {

using platform::Button;
using platform::MessageKind;
using platform::ModalResult;

constexpr const char* kAborted = "Claim prepare operation aborted";
constexpr const char* kAmountPattern = "#,##0.00;(#,##0.00)";

std::string Amount(double value) { return platform::delphi::FormatFloat(kAmountPattern, value); }

// Holds the state of a single run. Run is to be called once, because success_, the marker and the
// build results are not reset.
class PrepareRun {
 public:
  PrepareRun(core::Core& core, const PrepareFamily& family, PrepareRunServices& services,
             common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info)
      : core_(core),
        family_(family),
        s_(core.settings),
        messages_(services.messages),
        progress_(services.progress),
        services_(services),
        request_(request),
        info_(info),
        marker_(core, family, request) {}

  // True also means a run that found nothing to prepare. False covers cancelled, refused and
  // failed runs, and a halt that returned.
  bool Run() {
    // 1, 2
    request_.RunDateTime = platform::delphi::Now();
    // These counts decide later steps: no process rows means no library call, and the skipped and
    // prepared counts choose the closing message.
    request_.ProcessRowCount = 0;
    request_.PreparedCount = 0;
    request_.SkippedCount = 0;
    // This has to come before the header and the marker, which both use the serial and file
    // sequence. At this point no log, table or marker is open, so a plain return is enough.
    if (!ReadDefaultSubmitterSequence(core_, family_, request_)) {
      messages_.Status(kAborted);
      messages_.Error(PrepareDatabaseFailureText(core_,
                                                 "Unable to retrieve necessary info from the default submitter "
                                                 "record. ",
                                                 kNothingPreparedTail),
                      true);
      return false;
    }
    // 3, 4
    const std::string output = OutputFilePath(request_);
    // A read-only file of the same name would stand in the way of writing or deleting the output
    // later.
    if (platform::fileExists(platform::resolvePath(output))) core::ClearReadOnlyAttribute(platform::resolvePath(output));
    LogHeader();
    // 5; an open failure is reported by the build, which tries again.
    try {
      SavePrepareSharedTables(core_, family_, shared_);
    } catch (...) {
    }

    // The chain stops at the first step that fails, and each step reports its own failure. The
    // lock comes first, so two runs of a kind cannot both pass the marker check; that check must
    // precede CreateMarker, which deletes an old marker.
    if (OpenLog() && CheckNoMarkerLeft() && CreateMarker() && BuildTable() && RunChecks()) {
      // Only a failed claim update gives false. Cancelled and refused runs come back true with
      // success_ still false, so their process table and marker are removed below.
      if (!CommitOrHalt()) return false;  // halted: the recovery finds everything as it is
      if (success_) messages_.Status("Claim prepare operation complete");
      // 16
      RemovePrepareProcessTable(core_, family_, messages_, request_, shared_);
      progress_.ProcessMessages();
      // The marker goes after the process table, so a run that breaks off during the table's
      // removal is still recognised as interrupted.
      marker_.Remove(messages_);
    }
    // This also covers a failed chain, including a log that was opened but could not be locked.
    CloseLog();
    // 17
    if (shared_.openedClaims) core::CloseSharedTable(family_.claimSlot);
    // A shared table that was open before the run stays open; only those this run opened are
    // closed.
    if (shared_.openedAttachments) core::CloseSharedTable(core::kSharedBCMedAt);
    FinalMessage();
    return success_;
  }

 private:
  bool UsesAttachments() const { return family_.hasAttachments && s_.EnableUB92MedicalAttachments; }

  void LogHeader() {
    const common::TPrepareClaimsRequest& r = request_;
    messages_.Log("");
    messages_.Log(std::string("Starting ") + family_.kindWord + " claim prepare operation");
    // The precision pads with zeros: serial 42 is logged as 000042.
    std::string serial = "  Serial No: " + platform::delphi::Format("%6.6d", static_cast<int>(r.SerialNumber));
    if (family_.keepsFileSequence) serial += " ; File Seq: " + std::to_string(static_cast<int>(r.FileSequence));
    messages_.Log(serial);
    messages_.Log(r.OutputFormat == 'E' ? "  Output Format: NSF" : "  Output Format: ANSI-837");
    messages_.Log("  Output Filename: " + r.OutputFileName.Get());
    messages_.Log(r.TestRun != 0 ? "  Status: TEST" : "  Status: PRODUCTION");
    messages_.Log(r.IncludeErrors != 0 ? "  Include Error Claims: YES" : "  Include Error Claims: NO");
    const std::string lob = common::Trim(r.Lob.Get()), payer = common::Trim(r.PayerID.Get()),
                      provider = common::Trim(r.ProviderID.Get());
    // One filter is enough to switch to the three-part line, where empty parts stay empty: payer
    // 123 alone reads /123/.
    if (lob.empty() && payer.empty() && provider.empty())
      messages_.Log("  LOB/Payer/Provider: INCLUDE ALL");
    else
      messages_.Log("  LOB/Payer/Provider: " + lob + "/" + payer + "/" + provider);
    if (s_.EnableUserIDPrepareClaimsFilter && !info_.UserIDFilter.empty())
      messages_.Log("  User ID Filter: " + info_.UserIDFilter);
  }

  // 6
  bool OpenLog() {
    messages_.Status("Opening and locking transmission log ...");
    log_.DataBaseName = core::kMainDataBaseName;
    log_.SetFileAlias(family_.logTable);
    try {
      log_.Open();
    } catch (...) {
    }
    // IsOpen is asked instead of relying on the exception, so an open that failed without throwing
    // is caught as well.
    if (!log_.IsOpen()) {
      messages_.Status(kAborted);
      messages_.Error(PrepareDatabaseFailureText(core_, "Unable to open the prepare log file. ", kNothingPreparedTail),
                      true);
      return false;
    }
    bool locked = false;
    try {
      locked = log_.FileLock();
    } catch (...) {
    }
    // A lock that is refused or throws is treated as another user at work. The database-error flag
    // stays off, since this is no sign of damaged data.
    if (!locked) {
      messages_.Status(kAborted);
      messages_.Error(
          "Unable to gain exclusive control of the prepare log file. Another user is preparing or transmitting "
          "claims as this time. Please try again later. No claims have been prepared for transmission.");
      return false;
    }
    // The lock is held until CloseLog, which keeps the sequence number chosen in
    // ValidatePrepareResults free for this run.
    return true;
  }

  // The run's result is settled by now, so an error while unlocking or closing is dropped and
  // cannot replace it.
  void CloseLog() {
    try {
      if (log_.IsOpen()) {
        log_.Unlock();
        log_.Close();
      }
    } catch (...) {
    }
  }

  // A marker left by an interrupted run stands for claims only its recovery
  // can put right; a new run would delete it and its process table.
  bool CheckNoMarkerLeft() {
    // The false return leaves the old marker and its process table untouched, because Run cleans
    // up only after the whole chain has passed.
    if (!InterruptedPrepareRunMarkerExists(core_, family_)) return true;
    messages_.Status(kAborted);
    messages_.Error(std::string("A previous ") + family_.kindWord +
                    " claim prepare run was interrupted and has not been recovered yet. Please restart the program "
                    "and follow the program's directions to recover from the interrupted run. No claims have been "
                    "prepared for transmission.");
    return false;
  }

  // 7
  bool CreateMarker() {
    messages_.Status("Creating prepare status summary file ...");
    // The numbers must be remembered before Create writes them and before the library moves the
    // request's fields on.
    marker_.RememberSubmitterSequence();
    if (marker_.Create(messages_)) return true;
    messages_.Status(kAborted);
    return false;
  }

  // 8
  bool BuildTable() {
    messages_.Status("Building prepare process table ...");
    if (BuildPrepareProcessTable(core_, family_, messages_, request_, info_, shared_, built_)) return true;
    messages_.Status(kAborted);
    // Run removes the marker only after a chain that passed, so this step has to take away the one
    // just created.
    marker_.Remove(messages_);
    return false;
  }

  // Ends a run after its process table was built. Table and marker are removed before the box
  // opens, so a program ended while the box waits leaves no interrupted run behind.
  void Abort(const std::string& text, MessageKind kind) {
    messages_.Status(kAborted);
    RemovePrepareProcessTable(core_, family_, messages_, request_, shared_);
    progress_.ProcessMessages();
    marker_.Remove(messages_);
    messages_.Message(text, kind, Button::ok, 0, false);
  }

  // The first letter is left out so that the caller can put C or c in front: "C" + n begins a
  // sentence and "c" + n stands inside one.
  std::string Claims() const { return built_.EligibleAttachments == 0 ? "laims" : "laims and/or medical attachments"; }

  // 9 to 13
  bool RunChecks() {
    // Refusals come first, then notices that let the run go on, then the questions. Every false
    // return from here has gone through Abort, so nothing is left to clean up.
    const std::string n = family_.hasAttachments ? Claims() : "laims";
    if (built_.Restricted.Found) {
      std::string w = " for LOB = \"" + built_.Restricted.Lob + "\"";
      if (!built_.Restricted.Payer.empty()) w += " and Payer = \"" + built_.Restricted.Payer + "\"";
      std::string text;
      if (family_.hasAttachments)
        text = "C" + n + w + " are currently eligible for preparation. These c" + n +
               " must be prepared and sent in a separate transmission. Please use the prepare 'Include Claims "
               "Matching' filter options to prepare these c" +
               n + " separately. Once this transmission file is sent, the remaining eligible c" + n +
               " may then be prepared. No c" + n + " have been prepared for transmission.";
      else
        text = "Claims" + w +
               " are currently eligible for preparation. These claims must be prepared and sent in a separate "
               "transmission. Please use the prepare 'Include Claims Matching' filter options to prepare these "
               "claims separately. Once this transmission file is sent, the remaining eligible claims may then be "
               "prepared. No claims have been prepared for transmission.";
      Abort(text, MessageKind::warning);
      return false;
    }
    // The family holds a pointer to a member of Settings, and s_.*family_.x reads the setting it
    // points to. Each claim kind can so have its own switch behind the same code.
    if (built_.MultipleMedicarePayers && s_.*family_.disallowMultipleMedicarePayers) {
      Abort("C" + n + " for multiple Medicare payers are currently eligible for preparation. C" + n +
                " for only a single Medicare payer may be included in each transmission file. Use the prepare "
                "filter options to specify the \"" +
                family_.medicareLob + "\" line of business and the desired Medicare \"Payer\" when preparing c" + n +
                " for each individual payer. No c" + n + " have been prepared for transmission.",
            MessageKind::error);
      return false;
    }
    // This is only a notice: the run goes on with the claims of the named version.
    if (built_.VersionSplit.Found)
      messages_.Message("The claims eligible for preparation represent multiple ANSI versions which cannot be "
                        "included in the same physical transmission file. Only claims to be prepared in ANSI "
                        "version " +
                            built_.VersionSplit.AnsiVersion +
                            " will be included in this transmission file. After submitting this file, perform this "
                            "operation again to prepare the remaining eligible claims.",
                        MessageKind::warning, Button::ok, 0, false);
    if (!family_.hasAttachments) return true;
    if (built_.MedicareAttachmentsExcluded)
      messages_.Message("Medicare medical attachments are no longer accepted in UB92 flat file format (effective "
                        "4/1/2006). One or more medical attachments will be excluded from the transmission file.",
                        MessageKind::warning, Button::ok, 0, false);
    return AttachmentQuestions();
  }

  void CancelAtUsersRequest() {
    Abort(std::string("The ") + family_.kindWord +
              " claim prepare run has been cancelled at the user's request. No claims or medical attachments have "
              "been prepared for transmission.",
          MessageKind::confirmation);
  }

  bool AttachmentQuestions() {
    // These are the counts from building the process table, before the library has accepted or
    // skipped anything.
    const int c = built_.ClaimsAdded, a = built_.EligibleAttachments;
    // The value is fixed before the format can change to E below, so it keeps telling what the
    // user had asked for.
    const bool ansiRefused = request_.OutputFormat == 'A' && s_.DisallowUB92AttachmentAnsiPrepare;
    // 12
    if (a > 0 && c == 0 && ansiRefused) {
      const ModalResult answer = messages_.Ask(
          "Medical attachments may not be prepared in an ANSI-837 format transmission file. If you continue with "
          "this prepare operation, the eligible medical attachments will instead be prepared into an NSF format "
          "transmission file. Ready to prepare the eligible medical attachments?",
          MessageKind::confirmation, Button::ok | Button::cancel);
      // A run without interaction gets none here and is cancelled, because the change of format
      // needs a clear OK.
      if (answer != ModalResult::ok) {
        CancelAtUsersRequest();
        return false;
      }
      // The library gets the format through this request, so the change has to be made before the
      // call. With attachments only, the run then goes on to the second question unless the silent
      // setting is on.
      request_.OutputFormat = 'E';
      messages_.Log("Overriding Medical Attachment Output Format from ANSI-837 to NSF");
    }
    // 13
    const std::string wc = c < 2 ? " claim" : " claims", wa = a < 2 ? " attachment" : " attachments";
    // Both kinds must be present for a separate run to make sense. With 3 claims and 2 attachments
    // the text names both counts but announces only the claims, and heldBack_ later keeps the
    // attachments out of the result lines.
    if ((s_.ForceUB92SeparateAttachmentPrepare || ansiRefused) && c > 0 && a > 0) {
      heldBack_ = true;
      // Shown directly, as the other attachment question: not logged.
      messages_.Ask("A total of " + std::to_string(c) + wc + " and " + std::to_string(a) + " standalone medical" +
                        wa + " are eligible for transmission. Only the eligible" + wc +
                        " will be included in this transmission file. After submitting this file, perform a "
                        "separate prepare run to build the medical attachment transmission file.",
                    MessageKind::warning, Button::ok);
    } else if (a > 0 && !s_.PrepareUB92MedicalAttachmentsSilently) {
      std::string text = c == 0 ? "This prepare run will include " + std::to_string(a) + " standalone medical" + wa + ". "
                                 : "This prepare run will include a total of " + std::to_string(c) + wc + " and " +
                                       std::to_string(a) + " standalone medical" + wa + ". ";
      text += "Medical attachments may be placed on hold to prevent their transmission. Continue with prepare "
              "operation?";
      // Only a clear cancel stops the run. The none of a run without interaction lets it continue,
      // unlike at the format question above.
      if (messages_.Ask(text, MessageKind::confirmation, Button::ok | Button::cancel) == ModalResult::cancel) {
        CancelAtUsersRequest();
        return false;
      }
    }
    return true;
  }

  // 14. False only when the commit failed and the halt came back (tests).
  bool CommitOrHalt() {
    // An empty process table counts as success without loading the library; noRows_ makes the
    // closing message say that nothing was eligible.
    if (request_.ProcessRowCount == 0) {
      noRows_ = true;
      success_ = true;
      return true;
    }
    // Pending window messages run first, so that a Cancel click still in the queue stops the run
    // before the library is loaded.
    progress_.ProcessMessages();
    if (progress_.Cancelled()) return true;
    const int result = services_.programFolder.empty()
                           ? CallPrepareLibrary(core_, family_, messages_, progress_, request_)
                           : CallPrepareLibrary(core_, family_, messages_, progress_, request_,
                                                services_.programFolder);
    // A library failure has been reported by the call, and a cancel is reported by FinalMessage
    // from the flag. In both cases success_ stays false.
    if (result != kPrepareDone) return true;
    if (progress_.Visible()) {
      // The button is disabled before the queue is emptied, so no new click can follow the ones
      // handled here.
      progress_.DisableCancel();
      progress_.ProcessMessages();
    }
    // A late click handled just above may have set the flag again. The file exists by now, and a
    // flag left set would make FinalMessage report the run as cancelled.
    progress_.SetCancelled(false);

    // This must come before RecordLogFileName, which copies the name chosen here into the marker.
    // A refused run has already had its output file deleted.
    if (!ValidatePrepareResults(core_, family_, messages_, request_, log_)) return true;
    // From here on the marker holds the log file name and both pairs of numbers, so the recovery
    // knows them if the translation or a later step breaks off.
    if (!marker_.RecordLogFileName()) {
      messages_.Error(PrepareDatabaseFailureText(
                          core_, "An unexpected exception error has occurred during prepare status file creation. ",
                          kNothingPreparedTail),
                      true);
      DeleteOutputFile(request_);
      return true;
    }
    // The serial and file sequence move on only once the file is whole:
    // a failed translation or split leaves them for the next run.
    std::vector<std::string> splitFiles;
    if (!PerformAnsiTranslation(core_, family_, messages_, request_, info_, &marker_, &splitFiles)) return true;
    // The file is refused when its serial cannot be saved: sent, it would
    // be sent again with the claims still at CL.
    if (!SaveDefaultSubmitterSequence(core_, family_, request_)) {
      messages_.Error("Unable to update the default submitter record with the serial and file sequence of this "
                      "transmission file. " +
                      core::ComposeSupportPersistText(s_) + kNothingPreparedTail);
      DeleteOutputFile(request_);
      // The split files are copies of the refused content in separate files, so deleting the
      // output file alone would leave them ready to be sent.
      for (const std::string& file : splitFiles) DeleteFileStep(file);
      return true;
    }
    // A failure here may leave some claims updated and others not. Marker and process table
    // therefore stay, and Run returns without its usual cleanup.
    if (!UpdatePreparedClaimStatus(core_, family_, messages_, request_, info_, log_)) {
      Halt();
      return false;
    }
    if (s_.*family_.autoPrintReport && services_.autoPrintReports) services_.autoPrintReports();
    ResultsLines();
    success_ = true;
    return true;
  }

  void Halt() {
    messages_.Status(kAborted);
    std::string text =
        "A fatal error has occurred during prepare processing. The program will now halt. Restart the program and "
        "follow the program's directions to recover from this error.";
    if (!family_.institutional) text += " " + core::ComposeSupportPersistText(s_);
    messages_.Error(text);
    try {
      // The claim table is unlocked before the program ends, but closed only if this run opened
      // it. Errors are dropped, since the halt has to follow in every case.
      if (dbaccess::TCBTable* claims = core::SharedTable(family_.claimSlot); claims != nullptr && claims->IsOpen()) {
        claims->Unlock();
        if (shared_.openedClaims) core::CloseSharedTable(family_.claimSlot);
      }
    } catch (...) {
    }
    // std::_Exit ends the process without running destructors, so nothing is tidied away that the
    // recovery needs. A supplied halt may return, and Run then gives false.
    if (services_.halt)
      services_.halt();
    else
      std::_Exit(EXIT_FAILURE);
  }

  // Logs what was prepared and skipped. With skipped rows the attachments cannot be told apart in
  // PreparedCount, so one line covers both: 5 claims and 2 attachments with a PreparedCount of 6
  // read as 6 claims/attachments. With none skipped, the counts of the build give 5 claims and 2
  // attachments on separate lines.
  void ResultsLines() {
    const common::TPrepareClaimsRequest& r = request_;
    messages_.Log(std::string(family_.kindWord) + " claim prepare results:");
    const int skipped = r.SkippedCount, prepared = r.PreparedCount;
    const int a = built_.EligibleAttachments;
    // Attachments are named only when the kind has them, some were eligible and they were not held
    // back for a separate run.
    const std::string w = !family_.hasAttachments || a == 0 || heldBack_ ? "claims" : "claims/attachments";
    if (!family_.hasAttachments) {
      messages_.Log("  Prepared " + std::to_string(prepared) + " claims valued at $" + Amount(r.PreparedAmount));
    } else if (skipped > 0) {
      messages_.Log("  Prepared " + std::to_string(prepared) + " " + w + " valued at $" + Amount(r.PreparedAmount));
    } else {
      messages_.Log("  Prepared " + std::to_string(built_.ClaimsAdded) + " claims valued at $" +
                    Amount(r.PreparedAmount));
      if (a > 0 && !heldBack_) messages_.Log("  Prepared " + std::to_string(a) + " standalone medical attachments");
    }
    messages_.Log("  Skipped " + std::to_string(skipped) + " " + w + " valued at $" + Amount(r.SkippedAmount));
    messages_.Log("  Serial: " + platform::delphi::Format("%-6.6d", static_cast<int>(r.FirstSerialNumber)) +
                  " ; Log File: " + common::Trim(r.TransmitLogFileName.Get()));
  }

  // 18
  void FinalMessage() {
    // The flag is looked at first, so a cancelled run gets this message even when it had found no
    // rows.
    if (progress_.Cancelled()) {
      messages_.Status("Claim prepare operation cancelled");
      progress_.ResetTotals();
      messages_.Message("The claim prepare operation has been cancelled at the user's request. No claims have been "
                        "prepared for transmission.",
                        MessageKind::information, Button::ok, 0, false);
      return;
    }
    // The steps that failed have shown their own messages, so a second box would add nothing.
    if (!success_) return;
    // This case must be tested before the skipped count, which is 0 here as well and would
    // announce a completed run.
    if (noRows_) {
      messages_.Message(std::string("There are no claims ") + (UsesAttachments() ? "or medical attachments " : "") +
                            "meeting the specified criteria that are eligible for preparation.",
                        MessageKind::warning, Button::ok, 0, false);
    } else if (request_.SkippedCount == 0) {
      messages_.Message("The claim prepare operation has completed successfully.", MessageKind::information,
                        Button::ok, 0, false);
    } else if (request_.PreparedCount > 0) {
      messages_.Message("The claim prepare operation has completed successfully, however, not all eligible claims "
                        "were prepared. Review the error report for more information.",
                        MessageKind::warning, Button::ok, 0, false);
    } else {
      messages_.Message("None of the eligible claims could be prepared. Review the error report for more "
                        "information.",
                        MessageKind::error, Button::ok, 0, false);
    }
  }

  core::Core& core_;
  const PrepareFamily& family_;
  const core::Settings& s_;
  PrepareMessageSink& messages_;
  PrepareProgress& progress_;
  PrepareRunServices& services_;
  common::TPrepareClaimsRequest& request_;
  TLocalPrepareClaimsInfo& info_;
  // Refers to the caller's request, so it sees each change that the library and the checks make
  // there.
  PrepareRecoveryFile marker_;
  PrepareSharedTablesState shared_;
  PrepareProcessTableResult built_;
  // Open and locked from OpenLog to CloseLog; the results check and the claim update use this same
  // table object.
  dbaccess::TCBTable log_;
  bool success_ = false, noRows_ = false, heldBack_ = false;
};

// The run until the progress window comes: no window, nothing to show.
class HeadlessProgress : public PrepareProgress {
 public:
  void UpdatePrepareStatus(const common::TPrepareStatusInfo&) override {}
};

// The static inside the function is created on first use, so a window can be installed at any
// time, even during the start of the program.
PrepareRunWindow& RunWindow() {
  static PrepareRunWindow window;
  return window;
}

bool Execute(const PrepareFamily& family, common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info) {
  // An installed window takes over the whole run, and its answer is returned unchanged. The rest
  // of this function serves only when none is installed.
  if (RunWindow()) return RunWindow()(family, request, info);
  core::Core& core = core::core();
  HeadlessProgress progress;
  // Interactive is true although there is no progress window: boxes and questions still appear,
  // while status texts end in the empty ShowStatus.
  PrepareMessage messages(core, family, platform::currentInteraction(), true, &progress);
  // The empty members select the defaults: the running program's folder, a halt through std::_Exit
  // and no automatic reports.
  PrepareRunServices services{messages, progress, {}, {}, {}};
  return PerformClaimPrepare(core, family, services, request, info);
}

}  // namespace

bool PerformClaimPrepare(core::Core& core, const PrepareFamily& family, PrepareRunServices& services,
                         common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info) {
  // The run takes no claim half-way through an edit that did not end.
  core::RollBackInterruptedEdits(core);
  // A fresh PrepareRun for each call keeps counters, flags and the marker's state from reaching
  // the next run.
  return PrepareRun(core, family, services, request, info).Run();
}

bool PerformUB92ClaimPrepare(core::Core& core, PrepareRunServices& services, common::TPrepareClaimsRequest& request,
                             TLocalPrepareClaimsInfo& info) {
  return PerformClaimPrepare(core, InstitutionalPrepare(), services, request, info);
}

bool Perform1500ClaimPrepare(core::Core& core, PrepareRunServices& services, common::TPrepareClaimsRequest& request,
                             TLocalPrepareClaimsInfo& info) {
  return PerformClaimPrepare(core, ProfessionalPrepare(), services, request, info);
}

// A later call replaces the window installed before, and an empty one brings back the run without
// a window.
void InstallPrepareRunWindow(PrepareRunWindow window) { RunWindow() = std::move(window); }

bool ExecuteUB92ClaimPrepare(common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info) {
  return Execute(InstitutionalPrepare(), request, info);
}

bool Execute1500ClaimPrepare(common::TPrepareClaimsRequest& request, TLocalPrepareClaimsInfo& info) {
  return Execute(ProfessionalPrepare(), request, info);
}

}  // namespace prepare::run
