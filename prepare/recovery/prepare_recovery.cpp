/*
 * Recovers an interrupted claim prepare run from the marker file it left behind. The marker is
 * read and checked first, since the later steps depend on the names it carries. Whether the run's
 * process table opens then decides the path: with it the run can be repaired under exclusive
 * access, without it the user can only acknowledge or cancel. The answer comes from the host's
 * dialog, or from a fixed default in silent mode. Deleting the marker is what ends a recovery, so
 * it comes after the repair, and a cancelled or failed attempt is offered again.
 */
#include "prepare/recovery/prepare_recovery.h"

#include <stdexcept>
#include <string>

#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"
#include "prepare/recovery/interrupted_run_marker.h"
#include "prepare/recovery/interrupted_run_repair.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_recovery_file.h"
#include "prepare/run/run_file_steps.h"

namespace prepare {
namespace {

using platform::MessageKind;

// One recovery attempt. It keeps references to the core, the family and the services, so these
// must outlive Run(). The numbers in the comments below are the steps of Run().
class PrepareRecovery {
 public:
  PrepareRecovery(core::Core& core, const run::PrepareFamily& family, bool ask, PrepareRecoveryServices& services)
      : core_(core), family_(family), ask_(ask), s_(services), kind_(family.kindWord) {}

  // Returns false only for the cancel choice, which also stands for refused access and a repair
  // that threw. With no marker, a damaged marker, a skip or a finished recovery the program goes
  // on.
  bool Run() {
    // 1
    if (!run::InterruptedPrepareRunMarkerExists(core_, family_)) return true;
    // 2, 3
    Log("");
    Log("System detected need for " + kind_ + " claim prepare recovery");
    marker_ = ReadInterruptedRunMarker(run::PrepareRecoveryFilePath(core_, family_));
    // This check must come before the process table is opened or any file is deleted, because the
    // repair acts on names taken from the marker.
    if (const std::string damage = InterruptedRunMarkerDamage(core_, family_, marker_); !damage.empty())
      return SetAsideDamagedMarker(damage);
    details_ = PrepareRecoveryDetailsText(marker_);
    // 4 to 6
    const PrepareRecoveryChoice choice = OpenProcessTable() ? Reversible() : Unconfirmed();
    // A skip or a finished recovery has already closed the table; refused access, a cancel and a
    // failed repair arrive here with it still open.
    if (process_.IsOpen()) process_.Close();
    // 7
    return choice != kCancelPrepareRecovery;
  }

 private:
  void Log(const std::string& line) { core::WriteActivityLog(core_, family_.activityLog, line); }

  // A marker that names what its run cannot have made is not acted on: it
  // goes aside, once, with the files, claims and tables left as they are.
  bool SetAsideDamagedMarker(const std::string& damage) {
    const std::string marker = run::PrepareRecoveryFilePath(core_, family_);
    std::string why;
    // On success the result holds the new name for the message; otherwise the text left in why is
    // reported instead.
    const auto aside = platform::SetAsideDamaged(marker, &why);
    const std::string done = aside ? "It was set aside as " + *aside + "; no claim was reset and no file renamed."
                                   : why;
    const std::string text = "The " + kind_ + " claim prepare recovery file is damaged: " + damage + " " + done;
    Log("ERROR: " + text);
    s_.interaction.message(text + " " + core::ComposeSupportContactText(core_.settings), MessageKind::error);
    return true;
  }

  // Without ask_ no dialog appears and the silent answer is taken: recover for a reversible run,
  // skip for an unconfirmed one.
  PrepareRecoveryChoice Ask(PrepareRecoveryMode mode, PrepareRecoveryChoice silent) {
    return ask_ ? s_.host.ShowPrepareRecoveryOptions(family_.institutional, mode, marker_.UserID, details_) : silent;
  }

  // Returns false when the data file or the index is missing, or when opening fails. An exception
  // is swallowed on purpose: the open state alone decides, and a table that can't be opened leads
  // to Unconfirmed().
  bool OpenProcessTable() {
    if (!platform::fileExists(ProcessTableFile(core_, family_, ".DBF")) ||
        !platform::fileExists(ProcessTableFile(core_, family_, ".MDX")))
      return false;
    try {
      process_.DataBaseName = core::kMainDataBaseName;
      process_.SetFileAlias(family_.processTable);
      // Read only is enough, as the table serves as the list of what the run touched while the
      // repair writes elsewhere.
      process_.OpenMode = dbaccess::TOpenMode::omReadOnly;
      process_.Open();
    } catch (...) {
    }
    return process_.IsOpen();
  }

  // 5
  PrepareRecoveryChoice Reversible() {
    // A negative result means that access was refused. The marker is left alone, so the recovery
    // comes up again at the next start.
    if (s_.acquireExclusiveSystemAccess(true) < 0) {
      s_.interaction.message("The system has determined that a previous claim prepare run terminated abnormally. The "
                             "recovery process requires exclusive system access. Your system administrator may need "
                             "to reset hung user access control locks before this recovery can be performed.",
                             MessageKind::error);
      Log(kind_ + " claim prepare recovery cancelled [system access denied]");
      return kCancelPrepareRecovery;
    }
    // Gives the exclusive access back on every way out of this method, including an exception from
    // DeleteRunFiles() on the skip path. It is created only after access was granted, so a refusal
    // releases nothing.
    struct Release {
      PrepareRecoveryServices& s;
      ~Release() { s.releaseExclusiveSystemAccess(); }
    } release{s_};
    PrepareRecoveryChoice choice = Ask(kReversibleRun, kRecoverPrepareRun);
    if (choice == kRecoverPrepareRun) {
      choice = Recover();
    } else if (choice == kSkipPrepareRecovery) {
      // The table must be closed before its files are deleted. Its claims keep whatever status the
      // interrupted run gave them.
      process_.Close();
      DeleteRunFiles();
      Log(kind_ + " claim prepare recovery skipped at user's request");
    }
    return choice;
  }

  // Repairs, closes the table and deletes the marker, in that order. If the repair throws, the
  // marker is still there and the next start can repeat the work. A marker that can't be deleted
  // also lands in the handler, so the result is a cancel although the repair itself was done.
  PrepareRecoveryChoice Recover() {
    Log("Starting " + kind_ + " claim prepare recovery process");
    InterruptedRunRepair repair;
    try {
      repair = RepairInterruptedRun(core_, family_, marker_, process_);
      process_.Close();
      DeleteRunFiles();
    } catch (...) {
      s_.interaction.message("An unexpected exception has occurrred during the claim prepare recover process. " +
                                 core::ComposeDatabaseConsistencyText() + " " +
                                 core::ComposeSupportContactText(core_.settings),
                             MessageKind::error);
      Log("ERROR: Exception during " + kind_ + " claim prepare recovery");
      return kCancelPrepareRecovery;
    }
    Log(CaseLine(repair));
    // A silent recovery showed no dialog beforehand, so its closing message has to tell the user
    // that a run was interrupted at all.
    const std::string closing = ask_ ? "The claim prepare recovery process has completed successfully."
                                     : "The system has determined that a previous claim prepare run terminated "
                                       "abnormally.";
    s_.interaction.message(closing + " " + CaseSentence(repair), MessageKind::information);
    Log(kind_ + " claim prepare recovery process completed");
    return kRecoverPrepareRun;
  }

  // For an unlogged run with 12 claims, 3 attachments, 2 files and the submitter put back, the
  // line reads "Run was not logged: 12 claims and 3 attachments reset, 2 files renamed to
  // *.UNSENT, submitter serial put back". The attachment part appears only for a family that has
  // attachments.
  std::string CaseLine(const InterruptedRunRepair& r) const {
    if (r.Case == InterruptedRunCase::committed)
      return "  Run was logged as " + r.LogFileName + ": prepare completed, no claims reset";
    std::string line = "  Run was not logged: " + std::to_string(r.ClaimsReset) + " claims";
    if (family_.hasAttachments) line += " and " + std::to_string(r.AttachmentsReset) + " attachments";
    line += " reset, " + std::to_string(r.FilesSetAside) + " files renamed to *" + kUnsentFileSuffix;
    if (r.SubmitterPutBack) line += ", submitter serial put back";
    return line;
  }

  std::string CaseSentence(const InterruptedRunRepair& r) const {
    if (r.Case == InterruptedRunCase::committed)
      return "The interrupted run had been completed and logged as " + r.LogFileName +
             "; its claims keep their transmitted status.";
    std::string text = "All affected claims have been restored to their pre-transmit status.";
    if (r.FilesSetAside > 0)
      text += " The unsent output file " + marker_.OutputFileName + " has been renamed to " + marker_.OutputFileName +
              kUnsentFileSuffix + " and must not be sent.";
    return text;
  }

  // 6
  PrepareRecoveryChoice Unconfirmed() {
    const PrepareRecoveryChoice choice = Ask(kUnconfirmedRun, kSkipPrepareRecovery);
    if (choice == kSkipPrepareRecovery) run::DeleteFileStep(run::PrepareRecoveryFilePath(core_, family_));
    return choice;
  }

  // The marker goes first: once the run is dealt with, a stray table is
  // harmless, the next run replaces it.
  void DeleteRunFiles() {
    if (!run::DeleteFileStep(run::PrepareRecoveryFilePath(core_, family_)))
      throw std::runtime_error("Unable to delete the recovery marker");
    run::DeleteFileStep(ProcessTableFile(core_, family_, ".DBF"));
    run::DeleteFileStep(ProcessTableFile(core_, family_, ".MDX"));
  }

  core::Core& core_;
  const run::PrepareFamily& family_;
  bool ask_;
  PrepareRecoveryServices& s_;
  std::string kind_;
  // Filled by Run() before anything else uses it.
  InterruptedRunMarker marker_;
  std::string details_;
  // Opened by OpenProcessTable() and handed to the repair; it has to be closed before
  // DeleteRunFiles().
  dbaccess::TCBTable process_;
};

// The services object lives on this stack frame, which is enough because the recovery is finished
// when the call returns.
bool RecoverInProgram(const run::PrepareFamily& family, bool ask, PrepareRecoveryHost& host) {
  PrepareRecoveryServices services{
      platform::currentInteraction(), host,
      [](bool warn) { return core::userAccess().AcquireExclusiveSystemAccess(warn); },
      [] { core::userAccess().ReleaseExclusiveSystemAccess(); }};
  return RecoverPrepareRun(core::core(), family, ask, services);
}

}  // namespace

// Makes the same marker test that Run() starts with, so false here means a recovery call would
// return true at once.
bool IsUB92PrepareRecoveryPending() {
  return run::InterruptedPrepareRunMarkerExists(core::core(), run::InstitutionalPrepare());
}
bool Is1500PrepareRecoveryPending() {
  return run::InterruptedPrepareRunMarkerExists(core::core(), run::ProfessionalPrepare());
}

bool RecoverUB92PrepareRun(bool ask, PrepareRecoveryHost& host) {
  return RecoverInProgram(run::InstitutionalPrepare(), ask, host);
}
bool Recover1500PrepareRun(bool ask, PrepareRecoveryHost& host) {
  return RecoverInProgram(run::ProfessionalPrepare(), ask, host);
}

// The entry point with the services passed in, so a caller can supply its own messages, dialog and
// access lock.
bool RecoverPrepareRun(core::Core& core, const run::PrepareFamily& family, bool ask,
                       PrepareRecoveryServices& services) {
  return PrepareRecovery(core, family, ask, services).Run();
}

}  // namespace prepare
