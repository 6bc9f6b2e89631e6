#include "claims/framework/cycle/edit_cycle.h"

#include <string>
#include <utility>

#include "core/activity_log.h"
#include "core/error_reporting.h"
#include "core/record_lock.h"
#include "core/recordsets/edit_sessions.h"
#include "edits/program_exit.h"

namespace claims::framework {

namespace rs = core::recordsets;

// One entry-point call: the claim, its header row and what was done to it.
struct ClaimEditCycle::Call {
  long number = 0;
  ClaimHeaderHandle header;
  long record = 0;  // the header's record, locked
  rs::RecordSetContext ctx;
  bool listTable = false;
  bool backup = false;  // a copy at -number waits to be settled
  bool kept = false;    // the journal says the saved edit stands
  bool purgeOnCancel = false;
  bool newClaim = false;
  bool abandoned = false;  // undone and unlocked already
  bool released = false;   // the form was asked to let go of its tables
};

// While a session runs, an end of the program (an inconsistency the form
// finds) first undoes the session as Cancel would, so that no half-edited
// claim outlives the run, and says so in the claim activity log.
class ClaimEditCycle::ExitUndo {
 public:
  ExitUndo(ClaimEditCycle& cycle, Call& call)
      : cycle_(cycle), call_(call), previous_(edits::ProgramExitHandler()) {
    edits::ProgramExitHandler() = [this](int exitCode) {
      ExitUndo* self = this;  // the closure goes away with the next line
      edits::ProgramExitHandler() = self->previous_;
      self->cycle_.abandon(self->call_, "the program ends (exit code " + std::to_string(exitCode) + ")");
      if (self->previous_) self->previous_(exitCode);
    };
  }
  ~ExitUndo() { edits::ProgramExitHandler() = previous_; }
  ExitUndo(const ExitUndo&) = delete;
  ExitUndo& operator=(const ExitUndo&) = delete;

 private:
  ClaimEditCycle& cycle_;
  Call& call_;
  std::function<void(int)> previous_;
};

// A processing run's writes of one claim. Most claims it takes are written
// once, the header last: a stop before that write leaves the claim as it
// was, one after it as the run left it. A claim the run writes more of (its
// clean-up renumbers lines, drops empty rows, packs codes, or a buffer goes
// out early) gets the edit's journal and backup copy before the first such
// write, so that a stop at any of them leaves it as it was.
class ClaimEditCycle::RunWrites {
 public:
  RunWrites(const ClaimEditCycle& cycle, Call& call) : cycle_(cycle), call_(call) {
    code4writeWatch(&RunWrites::seen, this);
  }
  ~RunWrites() { code4writeWatch(nullptr, nullptr); }
  RunWrites(const RunWrites&) = delete;
  RunWrites& operator=(const RunWrites&) = delete;

  // The save writes the header next, as its last write.
  void headerNext() { headerNext_ = true; }
  // A copy was needed and could not be made: the writes went on without it.
  bool unprotected() const { return unprotected_; }

 private:
  static void seen(void* self, DATA4 data, long rec) { static_cast<RunWrites*>(self)->before(data, rec); }
  void before(DATA4 data, long rec) {
    if (call_.backup || unprotected_) return;
    if (headerNext_ && data == call_.header.data && rec == call_.record) {
      headerNext_ = false;
      return;
    }
    // The rows on disk are still as they were: the copy is taken of them.
    if (!cycle_.beginBackup(call_)) unprotected_ = true;
  }

  const ClaimEditCycle& cycle_;
  Call& call_;
  bool headerNext_ = false;
  bool unprotected_ = false;
};

namespace {

// The hourglass on the cycle's interaction, which can be put down and up.
class Busy {
 public:
  explicit Busy(platform::UserInteraction& ui) : ui_(ui) { on(); }
  ~Busy() { off(); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  void on() {
    if (!shown_) ui_.beginBusy();
    shown_ = true;
  }
  void off() {
    if (shown_) ui_.endBusy();
    shown_ = false;
  }

 private:
  platform::UserInteraction& ui_;
  bool shown_ = false;
};

std::string trimmed(const char* text) {
  std::string s(text ? text : "");
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string headerStatus(DATA4 d) {
  const FIELD4 f = d4field(d, "STATUS");
  return f ? trimmed(f4str(f)) : "";
}

}  // namespace

ClaimEditCycle::ClaimEditCycle(const ClaimKindDescription& kind, ClaimCycleEnvironment environment)
    : kind_(kind), env_(std::move(environment)) {}

ClaimEditCycle::~ClaimEditCycle() = default;

void ClaimEditCycle::trace(const std::string& line) const {
  core::Core& c = env_.core();
  if (kind_.TraceName == nullptr || !c.settings.EnableDatabaseDebugMode) return;
  core::WriteActivityLog(c, kind_.ActivityLog, line);
}

void ClaimEditCycle::logLine(const std::string& text) const {
  core::WriteActivityLog(env_.core(), kind_.ActivityLog, text);
}

void ClaimEditCycle::errorBox(const std::string& text, bool silent) const {
  if (silent) {
    logLine(text);
    return;
  }
  env_.interaction().message(text, platform::MessageKind::error);
}

void ClaimEditCycle::databaseError(const std::string& text) const {
  core::LogAndShowDatabaseError(env_.core(), env_.interaction(), text);
}

bool ClaimEditCycle::ensureForm() {
  if (!form_ && env_.createForm) form_ = env_.createForm();
  return form_ != nullptr;
}

ClaimEditCycle::Found ClaimEditCycle::seekAndLock(Call& call) const {
  const DATA4 d = call.header.data;
  if (!d) return Found::notFound;
  d4tagSelect(d, d4tag(d, kind_.ClaimTag));
  if (!rs::SeekFirstLiveRow(d, rs::RecordSetKey(call.number))) {
    code4errorCode(call.header.code, 0);
    return Found::notFound;
  }
  if (!core::LockTableRecord(env_.core(), call.header.code, d, "", env_.interaction())) {
    code4errorCode(call.header.code, 0);
    return Found::lockFailed;
  }
  call.record = d4recNo(d);
  return Found::locked;
}

void ClaimEditCycle::recheckLock(const Call& call, const char* routine, bool silent, const char* tail) const {
  if (call.record > 0 && d4lockTest(call.header.data, call.record) == 1) return;
  const std::string text = std::string(routine) + (tail ? tail : kind_.Texts->UnlockedTail);
  core::Core& c = env_.core();
  if (c.settings.EnableDatabaseDebugMode) core::FireNetworkAnalyzerTrigger(c, text);
  errorBox(text, silent);
}

bool ClaimEditCycle::undoAsCancel(const Call& call) const {
  const DATA4 d = call.header.data;
  if (call.newClaim) return call.number == 0 || kind_.Remove(call.ctx, call.number, d, false);
  if (!call.backup) return true;
  // A save the user was told of stands: only its copy is left to drop.
  if (call.kept)
    return kind_.Discard(call.ctx, call.number) && rs::EndEditSession(call.ctx, kind_.HeaderTable, call.number);
  const bool undone =
      call.purgeOnCancel
          ? rs::MarkEditSession(call.ctx, kind_.HeaderTable, call.number, rs::EditStage::Purging) &&
                kind_.Cleanup(call.ctx, call.number) && kind_.Remove(call.ctx, call.number, d, false)
          : kind_.Restore(call.ctx, call.number, d);
  return undone && rs::EndEditSession(call.ctx, kind_.HeaderTable, call.number);
}

bool ClaimEditCycle::beginBackup(Call& call) const {
  const long n = call.number;
  const char* const table = kind_.HeaderTable;
  // From here until the edit is settled, a stop of the program leaves the
  // journal that has the claim put back as it was.
  if (!rs::BeginEditSession(call.ctx, table, n)) return false;
  if (!kind_.Preserve(call.ctx, n)) {
    // A part copy is taken over by the next one; the journal goes.
    rs::EndEditSession(call.ctx, table, n);
    return false;
  }
  if (!rs::MarkEditSession(call.ctx, table, n, rs::EditStage::Editing)) {
    if (kind_.Discard(call.ctx, n)) rs::EndEditSession(call.ctx, table, n);
    return false;
  }
  call.backup = true;
  return true;
}

bool ClaimEditCycle::keep(Call& call) const {
  if (call.kept) return true;
  // The form may leave the header's last changes in the record buffer: a
  // kept header is on disk before the journal says the edit stands.
  if (d4flush(call.header.data) < 0) {
    code4errorCode(call.header.code, 0);
    return false;
  }
  call.kept = rs::MarkEditSession(call.ctx, kind_.HeaderTable, call.number, rs::EditStage::Keeping);
  return call.kept;
}

ClaimEditCycle::Earlier ClaimEditCycle::rollBackInterrupted(const Call& call) const {
  if (!rs::EditSessionOpen(call.ctx, kind_.HeaderTable, call.number)) return Earlier::none;
  const DATA4 d = call.header.data;
  const bool done = rs::RollBackInterruptedEdit(call.ctx, kind_.HeaderTable, call.number, d) !=
                    rs::EditRollBack::Failed;
  // The roll-back works on other tags and rows of the same handle.
  d4tagSelect(d, d4tag(d, kind_.ClaimTag));
  const bool there = d4go(d, call.record) == 0 && !d4deleted(d);
  code4errorCode(call.header.code, 0);
  if (!done) return Earlier::failed;
  return there ? Earlier::rolledBack : Earlier::purged;  // a cancel with purge was completed
}

void ClaimEditCycle::abandon(Call& call, const std::string& why) {
  if (call.abandoned) return;
  call.abandoned = true;
  if (call.newClaim) call.number = session_.ClaimNumber;
  // The form's own handles still lock the child rows the undo rewrites.
  if (form_ && !call.released) {
    call.released = true;
    try {
      form_->UnInitializeForm(session_, false);
    } catch (...) {
    }
  }
  const bool undone = undoAsCancel(call);
  if (call.header) d4unlock(call.header.data);
  logLine(std::string(kind_.Texts->Document) + " " + std::to_string(call.number) + ": " + why + " during its edit; " +
          (call.listTable || (!call.backup && !call.newClaim) ? "no backup copy to undo it from."
           : undone                                          ? "its unsaved changes were undone."
                                                             : "its unsaved changes could NOT be undone."));
}

bool ClaimEditCycle::ShowClaim(long claimNo, bool readOnly, bool useListTable, bool purgeOnCancel,
                               bool validateOnOpen, bool showCancelRun, edits::TEditValidationList* runList) {
  const std::string name = kind_.TraceName ? kind_.TraceName : "";
  trace("ShowClaim (" + name + " ; " + std::to_string(claimNo) + "): Enter");
  platform::UserInteraction& ui = env_.interaction();
  Busy busy(ui);
  const std::string advice = core::ComposeSupportPersistText(env_.core().settings);
  preparationFailed_ = false;

  if (!ensureForm()) {
    trace("ShowClaim (" + name + "): Exit");
    return false;
  }
  Call call;
  call.number = claimNo;
  call.ctx = env_.recordSets();
  call.header = useListTable ? env_.listHeader() : env_.sharedHeader();
  call.listTable = useListTable;
  call.purgeOnCancel = purgeOnCancel;
  switch (seekAndLock(call)) {
    case Found::notFound:
      busy.off();
      errorBox(kind_.Texts->NotFound + std::to_string(claimNo) + kind_.Texts->NotFoundTail + advice, false);
      trace("ShowClaim (" + name + "): Exit");
      return false;
    case Found::lockFailed:
      busy.off();
      errorBox(kind_.Texts->LockFailed + advice, false);
      trace("ShowClaim (" + name + "): Exit");
      return false;
    case Found::locked:
      break;
  }
  const DATA4 d = call.header.data;
  auto endCall = [&](bool result) {
    d4unlock(d);
    busy.off();
    trace("ShowClaim (" + name + "): Exit");
    return result;
  };

  if (!useListTable) {
    // An edit that did not end (the program was stopped during it) is put
    // back from its copy first; so is a restore that stopped half way: the
    // new copy must not be taken of a half-edited claim.
    const Earlier earlier = rollBackInterrupted(call);
    if (earlier == Earlier::purged) {
      busy.off();
      errorBox(kind_.Texts->NotFound + std::to_string(claimNo) + kind_.Texts->NotFoundTail + advice, false);
      return endCall(false);
    }
    if (earlier == Earlier::failed ||
        (rs::RestorePending(call.ctx, kind_.HeaderTable, claimNo) && !kind_.Restore(call.ctx, claimNo, d))) {
      databaseError(kind_.Texts->RestoreFailed);
      return endCall(false);
    }
    if (!beginBackup(call)) {
      databaseError(kind_.Texts->PreserveFailed);
      return endCall(false);
    }
  }

  session_ = ClaimSession{};
  session_.ExistingClaim = true;
  session_.ReadOnly = readOnly;
  session_.UseListTable = useListTable;
  session_.ShowCancelRun = showCancelRun;
  session_.RunList = runList;
  session_.Header = call.header;
  session_.ClaimNumber = claimNo;
  session_.Gate.Open(readOnly, useListTable);
  // What the user is told was saved stands from then on.
  if (call.backup)
    session_.KeepSaved = [this, &call] {
      if (!keep(call)) databaseError(kind_.Texts->DiscardFailed);
    };
  form_->SetCancelRunVisible(showCancelRun);
  active_ = &session_;

  bool prepared = false;
  try {
    ExitUndo exitUndo(*this, call);
    prepared = form_->InitializeForm(session_);
    session_.ValidateOnOpen = validateOnOpen;
    busy.off();
    if (prepared) form_->ShowModal(session_);
    recheckLock(call, kind_.Texts->ShowRoutine, false);
    busy.on();
    call.released = true;
    form_->UnInitializeForm(session_, false);
  } catch (...) {
    active_ = nullptr;
    session_.RunList = nullptr;
    session_.KeepSaved = nullptr;
    abandon(call, "an error ended the form");
    trace("ShowClaim (" + name + "): Exit");
    throw;
  }
  active_ = nullptr;
  session_.RunList = nullptr;
  session_.KeepSaved = nullptr;
  const bool result = !session_.Cancelled;

  if (!prepared) {
    preparationFailed_ = true;
    // Whatever the failed preparation wrote goes; the claim is as it was.
    if (call.backup &&
        !(kind_.Restore(call.ctx, claimNo, d) && rs::EndEditSession(call.ctx, kind_.HeaderTable, claimNo)))
      databaseError(kind_.Texts->RestoreFailed);
  } else {
    settleShown(call);
  }
  return endCall(result);
}

void ClaimEditCycle::settleShown(Call& call) {
  const long n = call.number;
  if (session_.Cancelled && session_.ForceClose)
    logLine(std::string(kind_.Texts->Document) + " " + std::to_string(n) +
            ": unsaved changes abandoned by a forced close.");
  // Over a list table no copy exists, so there is nothing to settle: a
  // restore or purge there would work from a copy of some other edit.
  if (!call.backup) return;
  // The form leaves the header's last changes in the record buffer: a kept
  // header is on disk before the journal says the edit stands.
  if (!session_.Cancelled && d4flush(call.header.data) < 0) {
    code4errorCode(call.header.code, 0);
    databaseError(session_.Saved ? kind_.Texts->DiscardFailed : kind_.Texts->CleanupFailed);
    return;
  }
  // The journal moves on before the copy goes: a stop in the middle of the
  // settling then completes it rather than restoring from a part copy. A
  // step that fails leaves the journal for the next start.
  const char* const table = kind_.HeaderTable;
  const auto mark = [&](rs::EditStage stage) { return rs::MarkEditSession(call.ctx, table, n, stage); };
  bool settled = false;
  if (session_.Saved) {
    settled = keep(call) && kind_.Discard(call.ctx, n);
    if (!settled) databaseError(kind_.Texts->DiscardFailed);
  } else if (session_.Cancelled && call.purgeOnCancel) {
    if (!mark(rs::EditStage::Purging) || !kind_.Cleanup(call.ctx, n))
      databaseError(kind_.Texts->PurgeCleanupFailed);
    else if (!kind_.Remove(call.ctx, n, call.header.data, false))
      databaseError(kind_.Texts->PurgeFailed);
    else
      settled = true;
  } else if (session_.Cancelled) {
    settled = kind_.Restore(call.ctx, n, call.header.data);
    if (!settled) databaseError(kind_.Texts->RestoreFailed);
  } else {
    settled = mark(rs::EditStage::Keeping) && kind_.Cleanup(call.ctx, n);
    if (!settled) databaseError(kind_.Texts->CleanupFailed);
  }
  if (settled && !rs::EndEditSession(call.ctx, table, n)) databaseError(kind_.Texts->CleanupFailed);
}

long ClaimEditCycle::EnterClaim() {
  const std::string name = kind_.TraceName ? kind_.TraceName : "";
  trace("EnterClaim (" + name + "): Enter");
  platform::UserInteraction& ui = env_.interaction();
  Busy busy(ui);
  Call call;
  call.ctx = env_.recordSets();
  call.header = env_.sharedHeader();
  call.newClaim = true;
  auto endCall = [&](long result) {
    if (call.header) d4unlock(call.header.data);
    busy.off();
    trace("EnterClaim (" + name + "): Exit");
    return result;
  };
  if (!call.header || !ensureForm()) return endCall(0);

  session_ = ClaimSession{};
  session_.Header = call.header;
  session_.Gate.Open(false, false);
  form_->SetCancelRunVisible(false);
  active_ = &session_;

  bool prepared = false;
  try {
    ExitUndo exitUndo(*this, call);
    prepared = form_->InitializeForm(session_);
    call.number = session_.ClaimNumber;
    if (prepared) {
      call.record = d4recNo(call.header.data);
      busy.off();
      form_->ShowModal(session_);
      recheckLock(call, kind_.Texts->EnterRoutine, false, kind_.Texts->EnterUnlockedTail);
      busy.on();
    }
    call.released = true;
    form_->UnInitializeForm(session_, false);
  } catch (...) {
    active_ = nullptr;
    abandon(call, "an error ended the form");
    trace("EnterClaim (" + name + "): Exit");
    throw;
  }
  active_ = nullptr;
  const long n = call.number;

  if (!prepared) {
    // The header (and perhaps more) went in before the failure: a claim
    // nobody can finish. Take it out again.
    if (n != 0) {
      if (kind_.Remove(call.ctx, n, call.header.data, false)) {
        const std::string text = kind_.Texts->NewRemovedHead + std::to_string(n) + kind_.Texts->NewRemovedTail;
        logLine(text);
        if (kind_.Texts->ShowNewRemoved) errorBox(text, false);
      } else {
        databaseError(kind_.Texts->NewPurgeFailed);
      }
    }
    return endCall(0);
  }
  // A cancelled claim is removed: its number is no claim to position on.
  const long result = session_.Saved && !session_.Cancelled ? n : 0;
  if (session_.Cancelled) {
    if (session_.ForceClose)
      logLine(std::string(kind_.Texts->Document) + " " + std::to_string(n) +
              ": unsaved changes abandoned by a forced close.");
    if (!kind_.Remove(call.ctx, n, call.header.data, false)) databaseError(kind_.Texts->NewPurgeFailed);
  }
  return endCall(result);
}

void ClaimEditCycle::writeStatus(const Call& call, const char* status) const {
  const DATA4 d = call.header.data;
  if (d4go(d, call.record) != 0 || headerStatus(d) == status) return;
  f4assign(d4field(d, "STATUS"), status);
  d4flush(d);
}

const char* ClaimEditCycle::runStatus(std::uint8_t result, const std::string& before, bool interactive) const {
  if (result == kProcessClean) return nullptr;
  const bool allowERR = kind_.AllowProcessSaveWithERR(env_.core().settings);
  if (interactive || (before == "UNP" && result == kProcessNonFatal && !allowERR)) return "UNP";
  if (allowERR && result == kProcessNonFatal && before != "ERR") return "ERR";
  if (result == kProcessFatal && before != "ERF") return "ERF";
  return nullptr;
}

std::uint8_t ClaimEditCycle::ProcessClaim(long claimNo, bool interactive, edits::TEditValidationList* runList) {
  const std::string name = kind_.TraceName ? kind_.TraceName : "";
  trace("ProcessClaim (" + name + " ; " + std::to_string(claimNo) + "): Enter");
  auto endCall = [&](std::uint8_t result) {
    trace("ProcessClaim (" + name + "): Exit");
    return result;
  };
  Call call;
  call.number = claimNo;
  call.ctx = env_.recordSets();
  call.header = env_.sharedHeader();
  if (!call.header) return endCall(kProcessSystemError);
  switch (seekAndLock(call)) {
    case Found::notFound:
      return endCall(kProcessNotFound);
    case Found::lockFailed:
      return endCall(kProcessLockFailed);
    case Found::locked:
      break;
  }
  const DATA4 d = call.header.data;
  // The run takes the claim as it was before an edit that did not end.
  if (const Earlier earlier = rollBackInterrupted(call); earlier == Earlier::failed || earlier == Earlier::purged) {
    d4unlock(d);
    return endCall(earlier == Earlier::purged ? kProcessNotFound : kProcessSystemError);
  }
  d4refreshRecord(d);
  const std::string status = headerStatus(d);
  const std::uint8_t refused = status == "CLN"                                        ? kProcessAlreadyClean
                               : status != "UNP" && status != "ERR" && status != "ERF" ? kProcessInappropriateStatus
                               : !ensureForm()                                         ? kProcessSystemError
                                                                                       : kProcessClean;
  if (refused != kProcessClean) {
    d4unlock(d);
    return endCall(refused);
  }
  // A restore that stopped half way is finished first: a copy the run may
  // need must not be taken of a half-restored claim.
  if (rs::RestorePending(call.ctx, kind_.HeaderTable, claimNo) && !kind_.Restore(call.ctx, claimNo, d)) {
    logLine(kind_.Texts->RestoreFailed);
    d4unlock(d);
    return endCall(kProcessSystemError);
  }

  session_ = ClaimSession{};
  session_.ExistingClaim = true;
  session_.Silent = true;
  session_.Interactive = interactive || runList == nullptr;
  session_.RunList = runList;
  session_.Header = call.header;
  session_.ClaimNumber = claimNo;
  session_.Gate.Open(false, false);
  active_ = &session_;

  // A claim whose preparation fails is a system error: the run must not
  // count it as clean.
  std::uint8_t result = kProcessSystemError;
  bool prepared = false, unprotected = false;
  const auto outcomeOf = [](const ClaimValidationOutcome& o) {
    return o.Fatal ? kProcessFatal : o.Errors ? kProcessNonFatal : kProcessClean;
  };
  try {
    ExitUndo exitUndo(*this, call);
    RunWrites writes(*this, call);
    prepared = form_->InitializeForm(session_);
    if (prepared) {
      session_.AlreadyActivated = true;
      session_.SaveWithErrors = true;
      session_.ForceClose = false;
      // A move onto the record it is on would write out what the
      // preparation left in the buffer for the save's header write.
      if (d4recNo(d) != call.record) d4go(d, call.record);
      const std::string before = headerStatus(d);
      // The status goes into the save's own header write.
      session_.BeforeHeaderWrite = [&](const ClaimValidationOutcome& findings) {
        if (d4recNo(d) == call.record)
          if (const char* status = runStatus(outcomeOf(findings), before, interactive))
            f4assign(d4field(d, "STATUS"), status);
        writes.headerNext();
      };
      form_->SaveSilently(session_);
      session_.BeforeHeaderWrite = nullptr;
      // Shown as in the other entry points: an unattended run's interaction
      // writes it to the activity log.
      recheckLock(call, "ProcessClaim", false);
      result = outcomeOf(form_->ValidationOutcome());
      // A save that wrote no header (or a form that does not say when it
      // does) still leaves the claim the run's status.
      if (const char* status = runStatus(result, before, interactive)) writeStatus(call, status);
    }
    call.released = true;
    form_->UnInitializeForm(session_, true);
    unprotected = writes.unprotected();
  } catch (...) {
    active_ = nullptr;
    session_.Silent = session_.Interactive = false;
    session_.RunList = nullptr;
    session_.BeforeHeaderWrite = nullptr;
    if (call.backup)
      abandon(call, "an error ended its processing");
    else if (!call.abandoned)
      d4unlock(d);
    trace("ProcessClaim (" + name + "): Exit");
    throw;
  }
  active_ = nullptr;
  session_.Silent = session_.Interactive = false;
  session_.RunList = nullptr;
  if (unprotected) {
    // The run's writes went on without a copy to undo them from.
    logLine(kind_.Texts->PreserveFailed);
    result = kProcessSystemError;
  }
  if (call.backup && !prepared) {
    // Whatever the failed preparation wrote goes; the claim is as it was.
    if (!(kind_.Restore(call.ctx, claimNo, d) && rs::EndEditSession(call.ctx, kind_.HeaderTable, claimNo)))
      logLine(kind_.Texts->RestoreFailed);
  } else if (call.backup && !keep(call)) {
    // The next reader puts the claim back as it was.
    logLine(kind_.Texts->DiscardFailed);
    result = kProcessSystemError;
  } else if (call.backup &&
             (!kind_.Discard(call.ctx, claimNo) || !rs::EndEditSession(call.ctx, kind_.HeaderTable, claimNo))) {
    logLine(kind_.Texts->DiscardFailed);  // the outcome stands; the copy goes at the next start
  }
  d4unlock(d);

  if (interactive && (result == kProcessNonFatal || result == kProcessFatal)) {
    if (!ShowClaim(claimNo, false, false, false, true, true, runList)) {
      result = kProcessCancelled;
    } else {
      d4tagSelect(d, d4tag(d, kind_.ClaimTag));
      if (rs::SeekFirstLiveRow(d, rs::RecordSetKey(claimNo))) {
        const std::string after = headerStatus(d);
        result = after == "CLN" ? kProcessClean : after == "ERF" ? kProcessFatal
                                              : after == "ERR" ? kProcessNonFatal
                                                               : kProcessCancelled;
      }
      code4errorCode(call.header.code, 0);
    }
  }
  return endCall(result);
}

void ClaimEditCycle::ProcessRunCleanup() {
  const std::string name = kind_.TraceName ? kind_.TraceName : "";
  trace("ProcessRunCleanup (" + name + "): Enter");
  if (form_) form_->ReleaseRunTables();
  trace("ProcessRunCleanup (" + name + "): Exit");
}

void ClaimEditCycle::FreeClaim() {
  const std::string name = kind_.TraceName ? kind_.TraceName : "";
  trace("FreeClaim (" + name + "): Enter");
  form_.reset();
  trace("FreeClaim (" + name + "): Exit");
}

bool ClaimEditCycle::ForceCloseClaimForm() {
  const std::string name = kind_.TraceName ? kind_.TraceName : "";
  trace("ForceCloseClaimForm (" + name + "): Enter");
  auto endCall = [&](bool result) {
    trace("ForceCloseClaimForm (" + name + "): Exit");
    return result;
  };
  if (!form_) return endCall(true);
  if (!form_->IsVisible()) {
    session_.ForceClose = false;
    return endCall(true);
  }
  trace("ForceCloseClaimForm (" + name + "): Closing Claim Form");
  if (session_.ForceClose) return endCall(false);  // the one request is under way
  session_.ForceClose = true;
  try {
    if (form_->HasUnsavedChanges())
      logLine("ForceCloseClaimForm: claim " + std::to_string(session_.ClaimNumber) +
              " is closed for a scheduled activity; its unsaved changes are abandoned unless the form stays open.");
    form_->RequestClose();
    trace("ForceCloseClaimForm (" + name + "): Form Closed");
  } catch (...) {
    trace("ForceCloseClaimForm (" + name + "): Exception");
  }
  return endCall(false);
}

}  // namespace claims::framework
