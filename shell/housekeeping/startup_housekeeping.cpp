/*
 * Runs the start-up chain and shows two notices. The chain checks two reference tables, cleans up
 * and recovers, takes its locks, works through twenty numbered steps, and ends with the system ID
 * and table size checks; false tells the caller not to go on with the start. The step number ties
 * together the message table, the settings switch and the work array, so these must be changed
 * together. The work comes in as HousekeepingServices, which DefaultHousekeepingServices fills
 * with the real calls.
 */
#include "shell/housekeeping/startup_housekeeping.h"

#include "shell/housekeeping/interrupted_runs.h"

#include <cmath>

#include "common/system_counters.h"
#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/error_reporting.h"
#include "core/file_helpers.h"
#include "core/maintenance/xmit_purge.h"
#include "core/maintenance_markers.h"
#include "core/recordsets/edit_sessions.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "responses/response_archives.h"

namespace shell {

namespace {

using platform::MessageKind;

// One row for each step, found at kSteps[step - 1]. A lock other than 0 must also be in
// kChainLocks, because ChainLocks::holds answers false for a type it does not know and the step
// would then be skipped at every start.
struct StepRow {
  int lock;                  // operation lock the step needs (0: none)
  bool databaseError;        // failure reported through LogAndShowDatabaseError
  const char* message;
};

// The steps of the chain in their order.
constexpr StepRow kSteps[kHousekeepingStepCount] = {
    {core::kXmitArchivePurgeLock, true, "Unable to purge out-of-date Institutional transmission log entries and files."},
    {core::kXmitArchivePurgeLock, true, "Unable to purge out-of-date Professional transmission log entries and files."},
    {core::kAnsi997ArchiveLock, false,
     "Unable to load staged Institutional ANSI-997/999 acknowledgment files to archive. "},
    {core::kAnsi997ArchiveLock, false,
     "Unable to load staged Professional ANSI-997/999 acknowledgment files to archive. "},
    {core::kAnsi997ArchiveLock, false, "Unable to load staged Institutional ANSI-824 acknowledgment files to archive. "},
    {core::kAnsi997ArchiveLock, false, "Unable to load staged Professional ANSI-824 acknowledgment files to archive. "},
    {core::kClaimStatusLock, false,
     "Unable to load staged Institutional ANSI-277 claim status response or acknowledgment files to archive. "},
    {core::kClaimStatusLock, false,
     "Unable to load staged Professional ANSI-277 claim status response or acknowledgment files to archive. "},
    {core::kEligibilityLock, false,
     "Unable to load staged Institutional ANSI-271 eligibility benefit response files to archive. "},
    {core::kEligibilityLock, false,
     "Unable to load staged Professional ANSI-271 eligibility benefit response files to archive. "},
    {core::kAnsi997ArchiveLock, false, "Unable to purge out-of-date Institutional ANSI-997/999 acknowledgment files. "},
    {core::kAnsi997ArchiveLock, false, "Unable to purge out-of-date Professional ANSI-997/999 acknowledgment files. "},
    {core::kAnsi997ArchiveLock, false, "Unable to purge out-of-date Institutional ANSI-824 acknowledgment files. "},
    {core::kAnsi997ArchiveLock, false, "Unable to purge out-of-date Professional ANSI-824 acknowledgment files. "},
    {core::kClaimStatusLock, false,
     "Unable to purge out-of-date Institutional ANSI-277 claim status response and acknowledgment files. "},
    {core::kClaimStatusLock, false,
     "Unable to purge out-of-date Professional ANSI-277 claim status response and acknowledgment files. "},
    {core::kEligibilityLock, false,
     "Unable to purge out-of-date Institutional ANSI-271 eligibility benefit response files. "},
    {core::kEligibilityLock, false,
     "Unable to purge out-of-date Professional ANSI-271 eligibility benefit response files. "},
    {0, false, "Unable to purge out-of-date entries in the Institutional claim activity log. "},
    {0, false, "Unable to purge out-of-date entries in the Professional claim activity log. "},
};

// The order in which the chain takes its locks, and (reversed) gives them back.
constexpr int kChainLocks[] = {core::kXmitArchivePurgeLock, core::kAnsi997ArchiveLock, core::kClaimStatusLock,
                               core::kEligibilityLock};

// The 276 switch alone turns on both claim types, while the 277 acknowledgment switch counts only
// for a type whose 5010 production is allowed. With 276 off, 277 on and only
// AllowUB92Ansi5010Production set, the institutional steps 7 and 15 run and the professional steps
// 8 and 16 do not.
bool claimStatusEnabled(const core::Settings& s, bool institutional) {
  const bool production5010 = institutional ? s.AllowUB92Ansi5010Production : s.Allow1500Ansi5010Production;
  return s.EnableAnsi276ClaimStatusSupport || (s.EnableAnsi277ClaimAcknowledgmentSupport && production5010);
}

void showLoggedError(core::Core& core, platform::UserInteraction& interaction, const std::string& text) {
  core::ShowLoggedMessage(core, interaction, text, MessageKind::error, platform::Button::ok, 0, true, true);
}

// Releases the locks the chain obtained, also when a step throws.
class ChainLocks {
 public:
  // Keeps a reference, not a copy: the services must outlive this object, since the destructor
  // still calls releaseLock through it.
  explicit ChainLocks(const HousekeepingServices& services) : services_(services) {}
  ~ChainLocks() {
    // The test comes before the decrement, so the body sees 3, 2, 1, 0, the reverse of the order
    // of taking. A refused lock has held_ false and is passed over, so the chain gives back only
    // what it got.
    for (int i = static_cast<int>(std::size(kChainLocks)); i-- > 0;)
      if (held_[i] && services_.releaseLock) services_.releaseLock(kChainLocks[i]);
  }
  // A copy would release the same locks a second time.
  ChainLocks(const ChainLocks&) = delete;
  ChainLocks& operator=(const ChainLocks&) = delete;

  // A refused lock does not keep the next ones from being tried; only the steps that need it are
  // left out. With an empty acquireLock nothing is held, and just the steps with lock 0 (19 and
  // 20) can run.
  void acquireAll() {
    for (std::size_t i = 0; i < std::size(kChainLocks); ++i)
      held_[i] = services_.acquireLock && services_.acquireLock(kChainLocks[i]);
  }
  // Gives false for 0 as well, which is why the step loop tests for lock 0 before asking.
  bool holds(int lockType) const {
    for (std::size_t i = 0; i < std::size(kChainLocks); ++i)
      if (kChainLocks[i] == lockType) return held_[i];
    return false;
  }

 private:
  const HousekeepingServices& services_;
  bool held_[std::size(kChainLocks)] = {};
};

// Whether the open table of a shared slot has the field (of the width, when
// one is given). The slot is opened for the check when it was closed.
bool sharedTableHasField(std::uint8_t slot, const char* field, int width) {
  const bool opened = core::OpenSharedTable(slot);
  // Closes the slot on both ways out below, and only if this call opened it. The return value is
  // worked out before the destructor runs, so FieldLength still reads an open table.
  struct Closer {
    std::uint8_t slot;
    bool opened;
    ~Closer() {
      if (opened) core::CloseSharedTable(slot);
    }
  } closer{slot, opened};
  dbaccess::TCBTable* table = core::SharedTable(slot);
  // A null table gives the same answer as a missing field.
  if (table == nullptr || table->FieldNo(field) <= 0) return false;
  return width == 0 || table->FieldLength(field) == width;
}

}  // namespace

// Steps count from 1 and the table from 0. A number outside 1 to 20 gives 0, the same value as a
// step that needs no lock.
int HousekeepingStepLock(int step) {
  return step >= 1 && step <= kHousekeepingStepCount ? kSteps[step - 1].lock : 0;
}

// The numbers follow the rows of kSteps: odd steps are institutional, even ones professional, and
// a purge in 11 to 18 stands 8 after its load in 3 to 10. Step 7 loads the institutional 277 files
// and step 15 purges them, so both hang on the same setting. Steps 1, 2, 19 and 20 have no
// setting.
bool HousekeepingStepEnabled(const core::Settings& s, int step) {
  switch (step) {
    case 1: case 2: case 19: case 20: return true;
    case 3: case 4: case 11: case 12: return s.EnableAnsi997FileArchiveSupport;
    case 5: case 6: case 13: case 14: return s.EnableAnsi824FileArchiveSupport;
    case 7: case 15: return claimStatusEnabled(s, true);
    case 8: case 16: return claimStatusEnabled(s, false);
    case 9: case 17: return s.EnableUB92Ansi270EligibilitySupport;
    case 10: case 18: return s.Enable1500Ansi270EligibilitySupport;
    default: return false;
  }
}

std::string HousekeepingStepMessage(const core::Settings& s, int step) {
  if (step < 1 || step > kHousekeepingStepCount) return {};
  const StepRow& row = kSteps[step - 1];
  // Rows 1 and 2 go out through LogAndShowDatabaseError, which puts its own advice after the
  // message. The other rows end in a space so that the support text can follow directly.
  if (row.databaseError) return row.message;
  return row.message + core::ComposeSupportPersistText(s);
}

bool RunStartupHousekeeping(core::Core& core, platform::UserInteraction& interaction,
                            const HousekeepingServices& services) {
  const core::Settings& s = core.settings;
  const std::string contact = core::ComposeSupportContactText(s);
  // Both conversion checks come before anything that changes data: when one fails, nothing has
  // been cleaned, rolled back or purged, and no lock is held. An empty function counts as
  // converted.
  if (services.patientFileConverted && !services.patientFileConverted()) {
    showLoggedError(core, interaction,
                    "The Patient reference file has not been properly converted to use ANSI code set values. This "
                    "conversion must be performed before the Patient database can be used. " +
                        contact + " The program will now terminate.");
    return false;
  }
  if (services.payerFileConverted && !services.payerFileConverted()) {
    showLoggedError(core, interaction,
                    "The Payer reference file has not been properly converted to use ANSI code set values. This "
                    "conversion must be performed before the Payer database can be used. " +
                        contact + " The program will now terminate.");
    return false;
  }
  if (services.cleanUpTempFiles) services.cleanUpTempFiles();
  if (services.rollBackInterruptedEdits) services.rollBackInterruptedEdits();
  if (services.recoverInterruptedRuns) services.recoverInterruptedRuns();

  // From here on each return and each exception gives the locks back through the destructor. They
  // stay held to the end of the function, so also during the system ID and table size checks and
  // while a message waits for its OK.
  ChainLocks locks(services);
  locks.acquireAll();

  for (int step = 1; step <= kHousekeepingStepCount; ++step) {
    if (!HousekeepingStepEnabled(s, step)) continue;
    const StepRow& row = kSteps[step - 1];
    if (row.lock != 0 && !locks.holds(row.lock)) continue;  // the next start does it
    const auto& work = services.steps[static_cast<std::size_t>(step - 1)];
    // An empty slot counts as done. A false result ends the whole chain, so a failed load in steps
    // 3 to 10 also keeps the purges of steps 11 to 18 from running.
    if (!work || work()) continue;
    if (row.databaseError)
      core::LogAndShowDatabaseError(core, interaction, row.message);
    else
      showLoggedError(core, interaction, HousekeepingStepMessage(s, step));
    return false;
  }

  if (s.ValidateMasterRefTableOnStartup && services.synchronizeSystemIds) {
    bool lockBusy = false;
    std::string errorText;
    services.synchronizeSystemIds(lockBusy, errorText);
    // The text alone tells whether the validation failed; lockBusy only chooses between the two
    // messages.
    if (!errorText.empty()) {
      if (lockBusy)
        showLoggedError(core, interaction,
                        "Unable to validate against the master reference table [cannot lock file]. " +
                            core::ComposeSupportPersistText(s));
      else
        core::LogAndShowDatabaseError(
            core, interaction,
            "An unexpected error has occurred attempting to validate against the master reference table [" +
                errorText + "].");
      return false;
    }
  }

  if (s.PerformStartupDatabaseSizeChecks && services.checkClaimTableSizes) {
    bool limitReached = false;
    std::string warning;
    services.checkClaimTableSizes(limitReached, warning);
    // A warning by itself lets the start go on after its OK. With limitReached set, the same text
    // is shown as an error and the start ends.
    if (!warning.empty()) {
      core::ShowLoggedMessage(core, interaction, warning, limitReached ? MessageKind::error : MessageKind::warning,
                              platform::Button::ok, 0, true, true);
      if (limitReached) return false;
    }
  }
  return true;
}

// The lock functions keep a reference to access, which must therefore outlive the returned object.
// The other functions fetch core::core() when they are called, not when they are made.
HousekeepingServices DefaultHousekeepingServices(core::UserAccessControl& access) {
  HousekeepingServices h;
  // Width 0 accepts the field at any width, while PAYSOURCE below must be exactly 3 wide: there
  // the width, not just the presence, shows the conversion.
  h.patientFileConverted = [] { return sharedTableHasField(core::kSharedPatient, "PT_ANSICVT", 0); };
  h.payerFileConverted = [] { return sharedTableHasField(core::kSharedPayer, "PAYSOURCE", 3); };
  h.cleanUpTempFiles = [] { core::CleanUpTempFiles(core::folders().PrivateDir, ""); };
  h.rollBackInterruptedEdits = [] { core::RollBackInterruptedEdits(core::core()); };
  h.recoverInterruptedRuns = [] { RecoverInterruptedRuns(core::core()); };
  h.acquireLock = [&access](int type) {
    // Zero and above count as obtained, a negative answer as refused.
    return access.AcquireOperationLock(static_cast<core::AccessLockType>(type), false) >= 0;
  };
  h.releaseLock = [&access](int type) { access.ReleaseOperationLock(static_cast<core::AccessLockType>(type)); };
  // Looked up when step 7 or 8 runs, so it follows the settings of that moment. Both switches must
  // be on.
  const auto autoPost = [] {
    const core::Settings& s = core::settings();
    return s.EnableAnsi277ResponsePosting && s.AutoPostAnsi277ToClaimsOnLoad;
  };
  // Fills the slots in pairs, institutional at the even index and professional at the odd one: 6 +
  // 0 is slot 6, step 7, and 6 + 1 is slot 7, step 8. The offsets must match the rows of kSteps,
  // or a step would run under another step's lock, setting and message.
  for (int i = 0; i < 2; ++i) {
    // Captured by value below, because the functions run long after this variable is gone.
    const bool inst = i == 0;
    const std::size_t k = static_cast<std::size_t>(i);
    h.steps[0 + k] = [inst] { return core::PurgeXmitArchives(inst); };
    h.steps[2 + k] = [inst] { return responses::LoadAnsi997AcknowledgmentArchive(inst); };
    h.steps[4 + k] = [inst] { return responses::LoadAnsi824AcknowledgmentArchive(inst); };
    h.steps[6 + k] = [inst, autoPost] { return responses::LoadClaimStatusResponseArchive(inst, autoPost()); };
    h.steps[8 + k] = [inst] { return responses::LoadEligibilityResponseArchive(inst); };
    h.steps[10 + k] = [inst] { return responses::PurgeAnsi997AcknowledgmentArchive(inst); };
    h.steps[12 + k] = [inst] { return responses::PurgeAnsi824AcknowledgmentArchive(inst); };
    h.steps[14 + k] = [inst] { return responses::PurgeClaimStatusResponseArchive(inst); };
    h.steps[16 + k] = [inst] { return responses::PurgeEligibilityResponseArchive(inst); };
    h.steps[18 + k] = [inst] { return core::PurgeClaimActivityLog(core::core(), inst); };
  }
  h.synchronizeSystemIds = [](bool& lockBusy, std::string& errorText) {
    const core::Core& c = core::core();
    common::SynchronizeAllSystemIDs(c.CodeBaseSession, c.folders.DataDir, true, true, lockBusy, errorText);
  };
  h.checkClaimTableSizes = [](bool& limitReached, std::string& warning) {
    const core::Core& c = core::core();
    core::CheckClaimTableSizes(c, c.folders.DataDir, limitReached, warning);
  };
  return h;
}

bool RunStartupHousekeeping(core::UserAccessControl& access) {
  // The services are a temporary that lives until the inner call has returned, long enough for the
  // reference ChainLocks holds.
  return RunStartupHousekeeping(core::core(), platform::currentInteraction(), DefaultHousekeepingServices(access));
}

bool RunStartupHousekeeping() { return RunStartupHousekeeping(core::userAccess()); }

void ShowEditDebugNotice(const core::Core& core, platform::UserInteraction& interaction) {
  const core::Settings& s = core.settings;
  if (!s.EditDebugEnabled) return;
  interaction.message(std::string("Interactive edit debugging is enabled (") +
                          (s.EditDebugTestEdits ? "production and test mode edits" : "production edits only") +
                          "). Optimized " + "edit processing will be disabled during this interactive session. " +
                          "Use the Distributor's Toolset to change the interactive edit " + "debug settings.",
                      MessageKind::information);
}

void ShowEditDebugNotice() { ShowEditDebugNotice(core::core(), platform::currentInteraction()); }

void CheckClaimArchivingAdvice(core::Core& core, platform::UserInteraction& interaction,
                               const RecordCountFunction& recordCount, const HelpContextFunction& openHelpContext) {
  core::Settings& s = core.settings;
  const int today = static_cast<int>(std::floor(platform::delphi::Date()));
  // A next date of 0 makes the advice due at once. Otherwise it is due from the day itself: a
  // saved 45361 is due on day 45361 but not on 45360.
  const bool due = s.RecommendClaimArchivingNextDate == 0 || today >= s.RecommendClaimArchivingNextDate;
  if (!s.RecommendClaimArchiving || !due) return;
  // Stops at the first false, so a claim type with archiving off is not counted, and no count
  // function means no advice. The count must exceed the trigger: with 10000, it takes 10001
  // records.
  const auto needsAdvice = [&](bool enabled, int counterType) {
    return enabled && recordCount && recordCount(counterType) > s.RecommendClaimArchivingTrigger;
  };
  const bool institutional = needsAdvice(s.EnableUB92ClaimArchiving, 2);
  const bool professional = needsAdvice(s.Enable1500ClaimArchiving, 6);
  if (!institutional && !professional) return;

  // Moved on and saved before the question is asked, so Yes and No both silence the advice for the
  // interval: day 45361 with an interval of 30 gives 45391. The returns above leave the date
  // alone, so databases still below the trigger are counted again at the next call.
  s.RecommendClaimArchivingNextDate = today + s.RecommendClaimArchivingInterval;
  core::SaveRecommendClaimArchivingDate(core);
  const char* which = institutional && professional ? "Institutional and Professional claims databases have"
                      : institutional                ? "Institutional claims database has"
                                                     : "Professional claims database has";
  const auto answer = interaction.confirm(
      std::string("Your ") + which + " grown to over " + std::to_string(s.RecommendClaimArchivingTrigger) +
          " records. You " + "should consider archiving older claims to maximize the performance " +
          "of your current claims databases. Would you like to learn more about " + "the " + s.ProductName +
          " claim archiving feature at this time?",
      MessageKind::information, platform::kYesNo, platform::Button::yes);
  // The overload without an interaction lets the caller leave out openHelpContext; a Yes then
  // opens nothing.
  if (answer == platform::ModalResult::yes && openHelpContext) openHelpContext(25);
}

void CheckClaimArchivingAdvice(const HelpContextFunction& openHelpContext) {
  core::Core& c = core::core();
  CheckClaimArchivingAdvice(
      c, platform::currentInteraction(),
      [&c](int counterType) {
        return common::GetSystemTableRecordCount(c.CodeBaseSession, c.folders.DataDir, counterType);
      },
      openHelpContext);
}

}  // namespace shell
