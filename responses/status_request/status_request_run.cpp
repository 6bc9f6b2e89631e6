/*
 * Prepares one claim status request file for the queued claims of one kind, from building the
 * process table to marking the claims as requested. Run drives it: roll back a run that died,
 * build and check the table, begin the journal, let the library write the file, convert it, then
 * update claims and history. The journal spans both the file and the marks, so that a run ending
 * between them can be undone. The shared claim table has to stay open with its record locks until
 * the update or its rollback is over. Window messages are pumped between steps, which lets a
 * cancel arrive in mid-run.
 */
#include "responses/status_request/status_request_run.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/program_command.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "core/table_catalogue.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/engine/include/engine4.h"
#include "platform/paths/paths.h"
#include "libs/prepcore/flat_file_writer.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/run_file_steps.h"
#include "prepare/run/work_table.h"

namespace responses::status_request {
namespace {

using platform::MessageKind;
using prepare::run::CopyFileReplacing;
using prepare::run::DeleteFileStep;

constexpr const char* kAborted = "Claim status request prepare operation aborted";
constexpr const char* kNotCreatedTail = "The claim status request file has not been created. ";
// Starting value of the exit code in the conversion error. It is what gets reported when the
// request file is missing or cannot be copied to the translator's input, because no translator has
// run by then.
constexpr std::uint32_t kNoRequestFile = 99;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The second section of the format is for negative amounts: 1234.5 gives 1,234.50 and -5 gives
// (5.00).
std::string Money(double value) { return platform::delphi::FormatFloat("#,##0.00;(#,##0.00)", value); }

bool Exists(const std::string& path) { return platform::fileExists(platform::resolvePath(path)); }

// Thrown inside the update: the step fails as a whole.
struct UpdateFailure {};

// The claim fields a request marks, in the order a journal note keeps them.
const char* const kMarkFields[] = {"C_STREQIND", "C_STREQDT", "C_TRACENO"};
// First field of the journal note that carries the run's date and time. Claim notes begin with a
// record number instead, so the two kinds of note cannot be confused.
constexpr const char* kStampNote = "RUN";

// Field contents at full width, trailing blanks included, so that a journalled value can be put
// back exactly. The length has to come from f4len, because f4ptr points into the record buffer,
// where no terminator follows the field. A field the table does not have gives an empty string.
std::string rawField(DATA4 d, const char* name) {
  const FIELD4 f = d4field(d, name);
  return f == 0 ? std::string() : std::string(f4ptr(f), f4len(f));
}

// Puts back, newest first, every noted claim: its history row of the run
// goes, then its marks as they were, when nothing has moved them on since.
bool putBackMarkedClaims(core::Core& core, const StatusRequestFamily& family, const common::RequestFileRun& run) {
  // The stamp note has three fields: RUN, date, time. UpdateRequestDetails writes it before the
  // first claim note, so a journal without one belongs to a run that had not marked any claim, and
  // there is nothing to put back.
  std::string date, time;
  for (const std::string& note : run.notes) {
    const std::vector<std::string> parts = common::NoteFields(note);
    if (parts.size() == 3 && parts[0] == kStampNote) {
      date = parts[1];
      time = parts[2];
    }
  }
  if (date.empty()) return true;  // no claim was marked
  dbaccess::TCBTable* claims = core::SharedTable(family.claimSlot);
  if (claims == nullptr || !claims->IsOpen()) return false;
  try {
    dbaccess::TCBTable history;
    history.DataBaseName = core::kMainDataBaseName;
    history.SetFileAlias(family.responseTable);
    history.Open();
    history.SetTag("CR_CLAIM");
    const DATA4 d = claims->DataHandle();
    // Newest first matters when a claim was noted twice: the second note already holds the "R"
    // mark of this run, and only the first holds the values from before it. Undone in this order,
    // the oldest values are the ones that remain.
    for (auto it = run.notes.rbegin(); it != run.notes.rend(); ++it) {
      const std::vector<std::string> parts = common::NoteFields(*it);
      // A claim note has five fields: record number, claim number and the three mark fields. Notes
      // of another length and the stamp note are passed over.
      if (parts.size() != 2 + std::size(kMarkFields) || parts[0] == kStampNote) continue;
      const long recNo = std::atol(parts[0].c_str()), claim = std::atol(parts[1].c_str());
      // The row numbers are gathered before anything is deleted, so that Go and Delete do not
      // disturb the walk along the CR_CLAIM tag. A row belongs to the run only if type, date and
      // time all match, which spares requests made for the same claim at another time.
      std::vector<long> rows;
      if (history.Seek(std::to_string(claim)))
        for (; !history.Eof() && history.FieldAsInteger("CR_CLAIM") == claim; history.Skip(1))
          if (common::Trim(history.FieldAsString("CR_TYPE")) == "R" &&
              platform::delphi::FormatDateTime("yyyymmdd", history.FieldAsDate("CR_POSTDT")) == date &&
              common::Trim(history.FieldAsString("CR_POSTTM")) == time)
            rows.push_back(history.RecNo());
      for (const long row : rows) {
        history.Go(static_cast<std::int32_t>(row));
        if (!history.RecordLock()) return false;
        common::JournalStep();
        history.Delete();
      }
      claims->Go(static_cast<std::int32_t>(recNo));
      // The record must still hold the noted claim and carry this run's mark. That covers a run
      // that died after the note but before the mark, a rollback that is repeated, and a claim
      // that has since moved on; in these cases the fields are left alone.
      const auto marked = [&] {
        return claims->FieldAsInteger("CLAIM") == claim && common::Trim(claims->FieldAsString("C_STREQIND")) == "R" &&
               common::Trim(rawField(d, "C_STREQDT")) == date;
      };
      if (!marked()) continue;
      // During a live run the lock is normally still held from the update and is reused. After a
      // dead run it has to be taken anew.
      if (d4lockTest(d, recNo) != 1 && !claims->RecordLock()) return false;
      for (std::size_t i = 0; i < std::size(kMarkFields); ++i) {
        const std::string& value = parts[2 + i];
        if (f4assignN(d4field(d, kMarkFields[i]), value.data(), static_cast<unsigned>(value.size())) < 0)
          return false;
      }
      common::JournalStep();
      claims->FlushRecord();
      LogClaimStatusActivity(core, family,
                             std::string(family.kindWord) + " claim " + std::to_string(claim) +
                                 ": its claim status request mark is put back, as the request run that made it did "
                                 "not finish.");
    }
    claims->Flush();
    history.Unlock();
    history.Close();
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

// The name comes from the process table, for example BCSTATPR.JNL, so the two kinds keep separate
// journals. The folder and the name are simply joined, so DataDir has to end with a separator.
std::string ClaimStatusRequestJournalPath(const core::Core& core, const StatusRequestFamily& family) {
  return core.folders.DataDir + family.processTable + ".JNL";
}

// Needs the shared claim table open: putBackMarkedClaims returns false without it once a claim has
// been marked. Run therefore opens the table first. Damaged and failed journals are logged here,
// while a live one is left for the caller to report.
common::DeadRunRecovery RecoverInterruptedClaimStatusRequest(core::Core& core, const StatusRequestFamily& family) {
  std::string found;
  const common::DeadRunRecovery result = common::RecoverDeadRequestFileRun(
      ClaimStatusRequestJournalPath(core, family), core.folders.ServerDir, [&](const common::RequestFileRun& run) {
        LogClaimStatusActivity(core, family,
                               std::string("Rolling back an unfinished ") + family.kindWord +
                                   " claim status request prepare operation (request file " + run.requestFile + ")");
        const bool done = putBackMarkedClaims(core, family, run);
        // A file the library was still writing when the run died.
        prepcore::RemoveAbandonedOutputFiles(run.requestFile, "");
        dbaccess::TCBTable* claims = core::SharedTable(family.claimSlot);
        try {
          // Releases the record locks the rollback took. An exception here is swallowed, so that
          // it cannot change the result of a rollback that has already been decided.
          if (claims != nullptr && claims->IsOpen()) claims->Unlock();
        } catch (...) {
        }
        return done;
      }, &found);
  if (result == common::DeadRunRecovery::damaged)
    LogClaimStatusActivity(core, family,
                           std::string("ERROR: The journal of an unfinished ") + family.kindWord +
                               " claim status request prepare operation is damaged. " + found);
  if (result == common::DeadRunRecovery::failed)
    LogClaimStatusActivity(core, family,
                           std::string("ERROR: Unable to roll back an unfinished ") + family.kindWord +
                               " claim status request prepare operation; it is tried again at the next run.");
  return result;
}

void LogClaimStatusActivity(const core::Core& core, const StatusRequestFamily& family, std::string_view text) {
  core::WriteActivityLog(core, family.prepare.activityLog, text);
}

ClaimStatusRequestRun::ClaimStatusRequestRun(core::Core& core, const StatusRequestFamily& family,
                                             prepare::run::PrepareMessageSink& messages, ClaimStatusRunWindow& window,
                                             std::string programFolder)
    : core_(core), family_(family), messages_(messages), window_(window), programFolder_(std::move(programFolder)) {}

// Pumping the window's messages means that other handlers, RequestCancel among them, may run
// before this returns. Callers must be in a state that allows it.
void ClaimStatusRequestRun::Progress(std::string_view text) {
  window_.ShowProgress(text);
  window_.ProcessMessages();
}

// Does nothing outside a run. Before the library call the flag alone is enough, since Run tests it
// before starting the library. During the call the library has to be told through its own export,
// and its result code then decides whether the run counts as cancelled.
void ClaimStatusRequestRun::RequestCancel() {
  if (!running_) return;
  if (inLibraryCall_ && cancelExport_ != nullptr) {
    try {
      cancelExport_();
    } catch (...) {
    }
  }
  cancelled_ = true;
}

std::string ClaimStatusRequestRun::RequestFilePath(const TClaimStatusPrepareRequest& request) const {
  return core_.folders.ServerDir + request.RequestFileName.Get();
}

// Outside the counted file steps: the clean-up of a failed step must not fail with it.
void ClaimStatusRequestRun::DeleteRequestFile(const TClaimStatusPrepareRequest& request) {
  const std::string name = request.RequestFileName.Get();
  // The error code overload does not throw for a file that is missing or in use, so callers can go
  // on with their rollback and messages. A name that is not a plain file name is not deleted,
  // which keeps the removal inside the server folder.
  std::error_code ec;
  if (platform::isPlainFileName(name)) std::filesystem::remove(platform::resolvePath(RequestFilePath(request)), ec);
}

// Called by the library with the run object that CallLibrary passed as user. The record is copied
// first, so the window works on its own snapshot rather than on the library's memory. Pumping
// messages here is what lets a cancel through while the library is busy.
void ClaimStatusRequestRun::LibraryProgress(void* user, TClaimStatusPrepareStatus* status) {
  if (user == nullptr || status == nullptr) return;
  auto& self = *static_cast<ClaimStatusRequestRun*>(user);
  const TClaimStatusPrepareStatus copy = *status;
  self.window_.UpdateRequestProgress(copy);
  self.window_.ProcessMessages();
}

// Returns the library's own code, where 0 is success and 1 is cancelled, or kLibraryMissing when
// the library or one of its three exports cannot be had. Errors are reported here, so Run only has
// to clean up.
int ClaimStatusRequestRun::CallLibrary(TClaimStatusPrepareRequest& request) {
  const std::string persist = core::ComposeSupportPersistText(core_.settings);
  messages_.Log(std::string("Calling ") + family_.kindWord + " claim status request library routine ...");
  try {
    std::string error;
    platform::DynamicLibrary library =
        platform::DynamicLibrary::load(programFolder_, family_.libraryName, family_.libraryFolder, error);
    if (!library.isLoaded()) {
      messages_.Error(std::string("Unable to load claim status request prepare library. ") + kNotCreatedTail + persist);
      return kLibraryMissing;
    }
    auto* prepare = library.function<std::remove_pointer_t<TPrepareClaimStatusRequestExport>>(family_.prepareExport,
                                                                                            error);
    auto* cancel = library.function<void()>(family_.cancelExport, error);
    auto* message = library.function<std::remove_pointer_t<TGetPrepareStatusRequestStatusMessageExport>>(
        family_.messageExport, error);
    if (prepare == nullptr || cancel == nullptr || message == nullptr) {
      messages_.Error(std::string("Unable to retrieve function addresses from claim status request prepare library. ") +
                      kNotCreatedTail + persist);
      return kLibraryMissing;
    }
    // Set only around the prepare call, and cleared on the exception path too, so that
    // RequestCancel does not call into a library that is no longer in use.
    cancelExport_ = cancel;
    const int rc = prepare(&request, &ClaimStatusRequestRun::LibraryProgress, this);
    cancelExport_ = nullptr;
    // Code 1 gets no error text, because Run shows the cancel message for it. For other codes the
    // library supplies the wording, and a null text becomes an empty pair of brackets.
    if (rc != 0 && rc != 1) {
      const char* text = message(rc);
      messages_.Error("Error during claim status request file preparation [" + std::string(text ? text : "") +
                      "]. " + kNotCreatedTail + persist);
    }
    return rc;
  } catch (...) {
    cancelExport_ = nullptr;
    messages_.Error(std::string("Unable to locate and/or load the claim status request prepare library. ") +
                    kNotCreatedTail + persist);
    return kLibraryMissing;
  }
}

// Turns the library's file into the final request file by way of an external translator: request
// file to XLATE276.REQ, run the command, output back to the request file's name. With the command
// NATIVE the library's file is used as it is. On failure the error is reported and the request
// file deleted, which leaves only the journal to the caller.
bool ClaimStatusRequestRun::ConvertRequestFile(TClaimStatusPrepareRequest& request) {
  const core::Settings& s = core_.settings;
  const std::string command = common::Trim(s.*family_.translatorCommand);
  if (platform::equalsIgnoringAsciiCase(command, "NATIVE")) return true;
  const std::string requestPath = RequestFilePath(request);
  const std::string input = core_.folders.InstallDir + "XLATE276.REQ";
  const std::string output = core_.folders.InstallDir + common::Trim(s.*family_.translatorOutput);
  // Settings may make the request file the same file as the translator's input or output. The copy
  // is then skipped, and so is the delete that would have removed the request file itself.
  const bool sameIn = platform::samePath(platform::resolvePath(requestPath), platform::resolvePath(input));
  const bool sameOut = platform::samePath(platform::resolvePath(requestPath), platform::resolvePath(output));
  std::uint32_t exitCode = kNoRequestFile;
  bool ok = false;
  if (Exists(requestPath)) {
    ok = true;
    if (s.*family_.saveRequestFile)
      CopyFileReplacing(platform::resolvePath(requestPath), core_.folders.ServerDir + family_.savedRequestFile);
    if (!sameIn) {
      ok = CopyFileReplacing(platform::resolvePath(requestPath), input);
      if (ok) DeleteFileStep(platform::resolvePath(requestPath));
    }
    if (ok) {
      // An output file left from an earlier conversion has to go first. Otherwise the Exists test
      // after the command could accept old data as this run's result.
      if (Exists(output)) DeleteFileStep(platform::resolvePath(output));
      const bool ran = core::RunHiddenAndWait(core_, s.*family_.translatorCommand, s.MaxWaitXlate276, exitCode,
                                              core_.folders.InstallDir);
      ok = ran && exitCode == 0 && Exists(output);
      if (ok && !sameOut) {
        ok = CopyFileReplacing(platform::resolvePath(output), requestPath);
        DeleteFileStep(platform::resolvePath(output));
      }
      // When input and request are the same path, this file is by now the finished request and
      // must stay.
      if (ok && !sameIn && Exists(input)) DeleteFileStep(platform::resolvePath(input));
    }
  }
  if (ok) return true;
  Progress("ANSI-276 File Generation Failed");
  messages_.Error("Unable to generate the ANSI-276 format claim status request file (Exit Code = " +
                  std::to_string(exitCode) + "). " + core::ComposeSupportPersistText(s) +
                  " The claim status request file has not been created.");
  DeleteRequestFile(request);
  return false;
}

// Does nothing when no journal is active. For a run that has not reached the update the notes hold
// no stamp, so no claim is touched.
void ClaimStatusRequestRun::rollBackRun() {
  if (!journal_.Active()) return;
  journal_.RollBack([&](const common::RequestFileRun& run) { return putBackMarkedClaims(core_, family_, run); });
}

// Marks each requested claim, adds its history row and takes it off the queue. All claims are
// found and locked before the first write, so a missing or locked one stops the step with nothing
// changed. A false return after that leaves partial writes in the tables, and the caller must roll
// the journal back.
bool ClaimStatusRequestRun::UpdateRequestDetails(TClaimStatusPrepareRequest& request) {
  // Taken once, so every history row of the run has the same time. The rollback finds its rows by
  // that time together with the date.
  const std::string time = platform::delphi::FormatDateTime("hhnnss", platform::delphi::Now());
  // The date comes from the start of the run, with its fraction dropped: 45000.75 gives 45000. A
  // run that passes midnight thus keeps its starting date.
  const double requestDate = platform::delphi::DateOf(request.RunStart);
  messages_.Log(std::string("Updating ") + family_.kindWord + " claim status request details");
  Progress("Updating claim status request details ...");

  dbaccess::TCBTable process, history;
  struct Requested {
    long claim;
    long recNo;
    std::string trace;  // the row's trace number
  };
  std::vector<Requested> requested;
  dbaccess::TCBTable* claims = core::SharedTable(family_.claimSlot);
  try {
    process.DataBaseName = kPrivateDataBaseName;
    process.SetFileAlias(family_.processTable);
    history.DataBaseName = core::kMainDataBaseName;
    history.SetFileAlias(family_.responseTable);
    try {
      process.Open();
      history.Open();
    } catch (...) {
      return false;
    }
    if (!process.IsOpen() || !history.IsOpen() || claims == nullptr || !claims->IsOpen()) return false;
    history.SetTag("BY_ORDER");
    claims->SetTag("C_CLAIM");

    // Every requested claim first: on file, and its lock held or had now.
    for (process.GoTop(); !process.Eof(); process.Skip(1)) {
      // Rows without the flag are not marked, and their claims stay in the queue.
      if (!process.FieldAsBoolean("REQUESTED")) continue;
      const long claim = process.FieldAsInteger("C_CLAIM");
      if (!claims->Seek(std::to_string(claim))) throw UpdateFailure{};
      const long recNo = claims->RecNo();
      // The lock is normally held since the build. It is tested first, so that only a missing one
      // is taken.
      if (d4lockTest(claims->DataHandle(), recNo) != 1 && !claims->RecordLock()) throw UpdateFailure{};
      requested.push_back({claim, recNo, common::Trim(process.FieldAsString("C_TRACENO"))});
    }
    process.Close();

    const DATA4 d = claims->DataHandle();
    const FIELD4 indicator = d4field(d, "C_STREQIND"), date = d4field(d, "C_STREQDT"), trace = d4field(d, "C_TRACENO");
    if (indicator == 0 || date == 0 || trace == 0) throw UpdateFailure{};
    const std::string dateText = platform::delphi::FormatDateTime("yyyymmdd", requestDate);
    // The history rows of this run are told by their stamp.
    if (!journal_.Note(std::string(kStampNote) + "\t" + dateText + "\t" + time)) throw UpdateFailure{};
    for (const Requested& r : requested) {
      claims->Go(r.recNo);
      if (!core::recordsets::RowChangeAllowed()) throw UpdateFailure{};
      // The note is written before the record changes, so a run that dies at any point in between
      // can still be undone. Record 12 with claim 4711 and blank marks gives 12, 4711 and three
      // blank fields, separated by tabs.
      std::string note = std::to_string(r.recNo) + "\t" + std::to_string(r.claim);
      for (const char* name : kMarkFields) {
        const std::string value = rawField(d, name);
        // A tab inside a value would make six fields out of five, and the rollback would then pass
        // over the claim.
        if (value.find('\t') != std::string::npos) throw UpdateFailure{};
        note += "\t" + value;
      }
      if (!journal_.Note(note)) throw UpdateFailure{};
      if (f4assign(indicator, "R") < 0 || f4assign(date, dateText.c_str()) < 0) throw UpdateFailure{};
      // A trace number already on the claim is kept. Only a blank one takes the number from the
      // process table.
      if (common::Trim(rawField(d, "C_TRACENO")).empty() && f4assign(trace, r.trace.c_str()) < 0)
        throw UpdateFailure{};
      claims->FlushRecord();

      if (!core::recordsets::RowChangeAllowed()) throw UpdateFailure{};
      common::JournalStep();
      history.AppendStart();
      history.ReplaceInteger("CR_CLAIM", static_cast<std::int32_t>(r.claim));
      // CR_POSTDT, CR_POSTTM and the type "R" are what putBackMarkedClaims matches on. Changing
      // how they are written means changing that search as well.
      history.ReplaceDate("CR_POSTDT", requestDate);
      history.ReplaceString("CR_POSTTM", time);
      history.ReplaceInteger("CR_LINE", 0);
      history.ReplaceInteger("CR_LINESQ", 0);
      history.ReplaceString("CR_TYPE", "R");
      if (!history.AppendEnd()) throw UpdateFailure{};
    }
    // Both tables are written out before the journal is committed, because after the commit the
    // run can no longer be undone. A failed commit counts as a failed step.
    claims->Flush();
    history.Close();
    if (!journal_.Commit()) throw UpdateFailure{};
  } catch (...) {
    // The run puts back what it wrote, from its journal.
    try {
      if (history.IsOpen()) history.Close();
      if (process.IsOpen()) process.Close();
    } catch (...) {
    }
    return false;
  }

  // The queue loses its entries only once every claim is written.
  auto& queue = core::globalLists().*family_.queue;
  for (const Requested& r : requested) {
    const std::string number = std::to_string(r.claim);
    // The number before the bar is compared, so "4711|..." matches claim 4711. One entry goes per
    // requested row, and the loop ends at once because erase invalidates the iterator.
    for (auto it = queue.begin(); it != queue.end(); ++it)
      if (common::Trim(it->substr(0, it->find('|'))) == number) {
        queue.erase(it);
        break;
      }
  }
  return true;
}

// Releases the claim record locks and restores the tag the claim table had before the run. The
// table's files are deleted only when keep is false, as Run asks for when it refuses the claims.
bool ClaimStatusRequestRun::RemoveProcessTable(TClaimStatusPrepareRequest& /*request*/, bool keep) {
  messages_.Log(std::string("Removing ") + family_.kindWord + " claim status request process table");
  try {
    dbaccess::TCBTable* claims = core::SharedTable(family_.claimSlot);
    if (claims != nullptr && claims->IsOpen()) {
      claims->Unlock();
      claims->SetTag(savedTag_);
    }
    if (!keep) prepare::run::RemoveWorkTableFiles(kPrivateDataBaseName, family_.processTable);
    return true;
  } catch (...) {
    messages_.Error(prepare::run::PrepareDatabaseFailureText(
                        core_,
                        "An unexpected exception error has occurred during claim status request process table "
                        "removal. ",
                        " Claim status request file generation was completed prior to this error."),
                    true);
    return false;
  }
}

// Returns true when the run ended normally, which includes finding no matching claims. Refused,
// failed and cancelled runs return false, as does one that meets another run in progress.
bool ClaimStatusRequestRun::Run(TClaimStatusPrepareRequest& request) {
  running_ = true;
  cancelled_ = false;
  const core::Settings& s = core_.settings;
  // Set before the build, which picks the ANSI version rules by this date. The update later stamps
  // the claims with the same date.
  request.RunStart = platform::delphi::Now();
  request.RowCount = std::int32_t{0};
  request.RequestedCount = std::int32_t{0};
  request.SkippedCount = std::int32_t{0};
  bool ok = false;
  if (Exists(RequestFilePath(request))) core::ClearReadOnlyAttribute(platform::resolvePath(RequestFilePath(request)));

  const std::string lob = request.LobFilter.Get(), payer = request.PayerFilter.Get();
  messages_.Log("");
  messages_.Log(std::string("Starting ") + family_.kindWord + " claim status request prepare operation");
  messages_.Log(request.TestSubmission != 0 ? "  Status: TEST" : "  Status: PRODUCTION");
  messages_.Log(lob.empty() && payer.empty() ? std::string("  LOB/Payer: INCLUDE ALL")
                                             : "  LOB/Payer: " + lob + "/" + payer);

  // Remembers whether this run opened the table, because only then may it close it at the end. The
  // tag is saved before the recovery and the build can change it.
  openedClaims_ = core::OpenSharedTable(family_.claimSlot);
  savedTag_ = core::SharedTable(family_.claimSlot)->GetTagName();
  // A run that died half-way is rolled back first: its file goes, its claims wait again.
  if (RecoverInterruptedClaimStatusRequest(core_, family_) == common::DeadRunRecovery::live) {
    // Of the recovery results only live ends the run. Nothing has been built or locked yet, so
    // closing the table is all the clean-up there is.
    messages_.Message("Another claim status request prepare operation is still in progress. Please try again later.",
                      MessageKind::warning, platform::Button::ok, 0, false);
    if (openedClaims_) core::CloseSharedTable(family_.claimSlot);
    openedClaims_ = false;
    running_ = false;
    return false;
  }

  // endedInStep8 is true from the start of the library step until it succeeds, and tells the end
  // of the run that locks are still to be released. refused means that the clean-up has already
  // been done.
  bool endedInStep8 = false, refused = false;
  Progress("Building claim status request process table ...");
  bool multipleMedicare = false;
  int rowsWritten = 0;
  TRestrictedPrepareViolationInfo violation;
  TSeparateFilePrepareAnsiVersionInfo split;
  if (!BuildClaimStatusProcessTable(core_, family_, messages_, request, multipleMedicare, rowsWritten, violation,
                                    split)) {
    // No message is shown here, because the build has already reported its failure through the
    // sink.
    Progress(kAborted);
    RemoveProcessTable(request, false);
    refused = true;
  } else if (violation.Found) {
    Progress(kAborted);
    RemoveProcessTable(request, false);
    std::string text = "Claims for LOB = " + Quoted(violation.Lob);
    if (!violation.Payer.empty()) text += " and Payer = " + Quoted(violation.Payer);
    text +=
        " are currently included in the claim status request list. Status requests for these claims must be "
        "prepared and sent in a separate transmission. Please use the 'Include Requested Claims Matching' filter "
        "options to prepare the claim status request file for these claims separately. Once this request file is "
        "sent, a separate claim status request file may be prepared for the remaining claims in the request list. "
        "The claim status request file has not been prepared.";
    messages_.Message(text, MessageKind::warning, platform::Button::ok, 0, false);
    refused = true;
  } else if (s.*family_.disallowMultipleMedicarePayers && multipleMedicare) {
    Progress(kAborted);
    RemoveProcessTable(request, false);
    messages_.Error(
        "Claims for multiple Medicare payers are currently included in the claim status request list. Claims for "
        "only a single Medicare payer are permitted in each request file. Please use the 'Include Requested Claims "
        "Matching' filter options to prepare a claim status request file for each Medicare payer separately. The "
        "claim status request file has not been prepared.");
    refused = true;
  }

  if (!refused) {
    if (split.Found)
      messages_.Message(
          "The claim status requests eligible for preparation represent multiple ANSI versions which cannot be "
          "included in the same physical transmission file. Only requests to be prepared in ANSI version " +
              split.AnsiVersion +
              " will be included in this transmission file. After submitting this file, perform this operation "
              "again to prepare the remaining eligible requests.",
          MessageKind::warning, platform::Button::ok, 0, false);
    // No matching rows is a normal end: neither the journal nor the library is started, and the
    // user is told further down.
    if (request.RowCount == 0) {
      ok = true;
    } else {
      // Messages are pumped once more so that a cancel already waiting can set the flag. Neither
      // branch below then runs, and the clean-up at the end releases the locks.
      endedInStep8 = true;
      window_.ProcessMessages();
      // From before the file is written until every claim is marked, the
      // journal ties them: a run that dies between is rolled back.
      if (!cancelled_ && !journal_.Begin(ClaimStatusRequestJournalPath(core_, family_),
                                         platform::resolvePath(RequestFilePath(request)))) {
        Progress(kAborted);
        messages_.Error(prepare::run::PrepareDatabaseFailureText(
                            core_, "An error has occurred during claim status request processing. ",
                            "The claim status request file has not been prepared."),
                        false);
      } else if (!cancelled_) {
        inLibraryCall_ = true;
        const int rc = CallLibrary(request);
        inLibraryCall_ = false;
        // The library's answer replaces the flag. A cancel that came too late for it, so that it
        // still returned 0, does not cancel the run.
        cancelled_ = rc == 1;
        if (rc != 0) {
          // The library may have left part of a file: nothing is sent.
          DeleteRequestFile(request);
          rollBackRun();
        } else {
          // From here the run can no longer be cancelled. The button is disabled first, then
          // clicks still waiting are drained, and only then is the flag cleared, so a late click
          // has no effect.
          window_.DisableCancel();
          window_.ProcessMessages();
          cancelled_ = false;
          // The library finished but took no claim. The file is deleted, and since no claim was
          // marked the journal is simply closed.
          if (request.RequestedCount == 0) {
            DeleteRequestFile(request);
            journal_.Commit();
            ok = true;
            endedInStep8 = false;
          } else if (!ConvertRequestFile(request)) {
            // The conversion has already reported its error and deleted the file.
            rollBackRun();
          } else if (!UpdateRequestDetails(request)) {
            Progress(kAborted);
            // Must come before the unlock and close below, because putting the marks back needs
            // the claim table open and its records locked.
            rollBackRun();
            DeleteRequestFile(request);
            try {
              dbaccess::TCBTable* claims = core::SharedTable(family_.claimSlot);
              if (claims != nullptr && claims->IsOpen()) claims->Unlock();
              if (openedClaims_) core::CloseSharedTable(family_.claimSlot);
              // Prevents a second close at the end of the run.
              openedClaims_ = false;
            } catch (...) {
            }
            messages_.Error(prepare::run::PrepareDatabaseFailureText(
                                core_, "An error has occurred during claim status request processing. ",
                                "The claim status request file has not been prepared."),
                            false);
          } else {
            messages_.Log(std::string(family_.kindWord) + " claim status request prepare results:");
            // With nothing skipped, the number of rows built is logged. If 10 rows were built and
            // 3 skipped, the library's RequestedCount is logged instead.
            const int n = request.SkippedCount == 0 ? rowsWritten : static_cast<std::int32_t>(request.RequestedCount);
            messages_.Log("  Requested status for " + std::to_string(n) + " claims valued at $" +
                          Money(request.RequestedAmount));
            messages_.Log("  Skipped " + std::to_string(static_cast<std::int32_t>(request.SkippedCount)) +
                          " claims valued at $" + Money(request.SkippedAmount));
            ok = true;
            endedInStep8 = false;
          }
        }
      }
    }
    if (ok) {
      const std::int32_t count = request.RequestedCount;
      Progress(count == 0   ? "Claim status request complete (no claims processed)"
               : count == 1 ? "Claim status request complete (1 claim processed)"
                            : "Claim status request complete (" + std::to_string(count) + " claims processed)");
      RemoveProcessTable(request, true);
    } else if (endedInStep8) {
      // After a failed update the table may already be closed, and there is then no lock to
      // release or tag to restore.
      if (core::SharedTable(family_.claimSlot) != nullptr && core::SharedTable(family_.claimSlot)->IsOpen())
        RemoveProcessTable(request, true);
    }
  }

  // Comes after RemoveProcessTable, which needs the table open to release the locks and restore
  // the tag.
  if (openedClaims_) core::CloseSharedTable(family_.claimSlot);
  openedClaims_ = false;
  if (cancelled_) {
    Progress("Claim status request prepare operation cancelled");
    window_.ResetProgressBar();
    messages_.Message(
        "The claim status request prepare operation has been cancelled at the user's request. The claim status "
        "request file has not been created.",
        MessageKind::information, platform::Button::ok, 0, false);
  } else if (ok && request.RowCount == 0) {
    messages_.Message("None of the claims for which status has been requested meet the specified matching criteria.",
                      MessageKind::warning, platform::Button::ok, 0, false);
    window_.EnablePrepare();
  } else if (ok) {
    std::string text = "The claim status request prepare operation has completed successfully.";
    // UpdateRequestDetails removed only the requested claims, so whatever is left was filtered
    // out, skipped or held back for another run. The skipped count decides whether the text points
    // to the error report.
    if (!(core::globalLists().*family_.queue).empty()) {
      text += " However, not all claims in the request queue were processed.";
      text += request.SkippedCount > 0
                  ? " The unprocessed claims may not have met the specified filter criteria or may have been "
                    "rejected for other reasons. Review the error report for information on any rejected claims."
                  : " Some of the claims did not meet the specified filter criteria.";
      text += " The unprocessed claims have been left in the claim status request queue.";
    }
    messages_.Message(text, MessageKind::information, platform::Button::ok, 0, false);
  }
  running_ = false;
  return ok;
}

}  // namespace responses::status_request
