/*
 * Runs the claim work that a scheduler asks for, with one shared body per kind of run and an
 * institutional flag that picks the settings, the log and the service to call. The parameterless
 * entry points build a context from the running program and pass it down; tests hand in their own
 * locks and program starter instead. An import settles its file list before it asks for a lock,
 * and holds its locks until it returns. A transmission checks its slot, writes the parameter files
 * and then starts an outside program, so its success means started, not transmitted.
 */
#include "core/scheduled/scheduled_runs.h"

#include <cstddef>

#include "common/text_util.h"
#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/datacomm_tables.h"
#include "core/file_helpers.h"
#include "core/program_command.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/paths/paths.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

namespace core {
namespace {

// Both members point to constant text, so a RunKind can be copied freely and owns nothing. The
// name goes into the log lines as it stands.
struct RunKind {
  const char* log;
  const char* name;  // "Institutional" / "Professional"
};

RunKind kindOf(bool institutional) {
  return institutional ? RunKind{kInstitutionalActivityLog, "Institutional"}
                       : RunKind{kProfessionalActivityLog, "Professional"};
}

// The empty entry comes first, so a blank message separates each run from the one before it in the
// same log.
void startRun(const Core& core, const RunKind& kind, const std::string& line) {
  WriteActivityLog(core, kind.log, "");
  WriteActivityLog(core, kind.log, line);
}

// Releases what was taken when the scope ends, also by an exception.
class HeldLock {
 public:
  // An object made this way releases nothing until hold is called. That lets it be declared before
  // it is known whether the lock is needed.
  HeldLock() = default;
  // Keeps the address, not a copy, so the function object must outlive this one. A lambda passed
  // here directly would become a temporary that is gone before the destructor runs.
  explicit HeldLock(const std::function<void()>& release) : release_(&release) {}
  void hold(const std::function<void()>& release) { release_ = &release; }
  ~HeldLock() {
    // Tests the pointer for the case where nothing was taken, and the function for the case where
    // the lock has no release set; calling an empty std::function would throw inside a destructor.
    if (release_ && *release_) (*release_)();
  }
  // Not copyable, because two holders of one lock would release it twice.
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  const std::function<void()>* release_ = nullptr;
};

// The final false asks for a run that is not interactive. The request is passed by pointer, so the
// import can write its results into the caller's object.
bool runImport(bool institutional, const std::string& file, TClaimImportRequest& request) {
  return institutional ? ExecuteUB92ClaimImport(file, &request, false) : Execute1500ClaimImport(file, &request, false);
}

// The two fixed false values switch off interaction and the dialog, which an unattended run cannot
// answer. An empty lob is passed on as it is.
bool runProcessing(bool institutional, const std::string& lob, bool details, bool includeErrors) {
  return institutional ? ExecuteUB92ClaimProcessing(lob, false, details, false, includeErrors)
                       : Execute1500ClaimProcessing(lob, false, details, false, includeErrors);
}

}  // namespace

// The lambdas hold the access object by reference, so the returned locks must not be used after it
// is destroyed.
ScheduledRunLocks AccessControlLocks(UserAccessControl& access) {
  ScheduledRunLocks locks;
  locks.acquireExclusiveSystemAccess = [&access](bool warn) { return access.AcquireExclusiveSystemAccess(warn); };
  locks.releaseExclusiveSystemAccess = [&access] { access.ReleaseExclusiveSystemAccess(); };
  locks.acquireClaimImportLock = [&access](bool warn) { return access.AcquireClaimImportLock(warn); };
  locks.releaseClaimImportLock = [&access] { access.ReleaseClaimImportLock(); };
  return locks;
}

bool StartProgramWithoutWaiting(const std::string& program, const std::string& parameters,
                                const std::string& folder, int showCmd) {
  (void)showCmd;  // window show states have no meaning here
  // Only the program goes through buildCommandLine. The parameters are appended as raw text so
  // that quoting already in them still counts: -a "two words" reaches the program as two
  // arguments.
  std::string commandLine = platform::buildCommandLine({program});
  if (!parameters.empty()) commandLine += " " + parameters;
  platform::SpawnOptions options;
  options.workingFolder = folder;
  return platform::spawnCommandLine(commandLine, options).started();
}

ScheduledRunContext ProgramScheduledRunContext() {
  return ScheduledRunContext{core(), AccessControlLocks(userAccess()), TableDataCommSources(kMainDataBaseName, core().folders.ServerDir),
                             StartProgramWithoutWaiting};
}

// Fills the request from the settings of one claim type. The user is the session's user, or the
// last session's user when no session user is set, as can happen when nobody is logged on.
// InputFileName starts as the configured file; an EMC file list replaces it file by file.
TClaimImportRequest BuildScheduledImportRequest(const Core& core, bool institutional) {
  const Settings& s = core.settings;
  // Everything the caller does not fill starts as zero, the outputs too.
  TClaimImportRequest request{};
  request.Head.DataDir.Set(core.folders.DataDir);
  request.Head.ProgramDir.Set(core.folders.ProgramDir);
  request.Head.ServerDir.Set(core.folders.ServerDir);
  request.Head.InstallDir.Set(core.folders.InstallDir);
  request.Head.CodeBaseHandle = static_cast<std::int32_t>(core.CodeBaseSession);
  request.CenturyDatePivotYear = s.CenturyDatePivotYear;
  request.UserID.Set(core.SessionUserID.empty() ? core.LastSessionUserID : core.SessionUserID);
  request.ImportMethod = static_cast<std::uint8_t>(institutional ? s.ClaimImportUB92Method : s.ClaimImport1500Method);
  request.InputFileName.Set(institutional ? s.ClaimImportUB92File : s.ClaimImport1500File);
  request.EmcVersion.Set(institutional ? s.ClaimImportUB92EmcVersion : s.ClaimImport1500EmcVersion);
  return request;
}

std::vector<std::string> SplitScheduledList(std::string_view list) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  // The test includes start == size, where substr is still valid and gives an empty entry; one
  // step further it would throw. For "|A|B|" the pieces are empty, A, B and empty, and the empty
  // ones are dropped, so the result is A and B.
  while (start <= list.size()) {
    std::size_t end = list.find('|', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view entry = common::TrimView(list.substr(start, end - start));
    if (!entry.empty()) entries.emplace_back(entry);
    start = end + 1;
  }
  return entries;
}

// Slots count from 1 while the array counts from 0, hence the range check before the index. Tab
// caption "Medicare" and slot caption "&Send" give "Medicare - &Send"; a slot number out of range
// gives an empty name.
std::string TransmissionFunctionName(const Settings& settings, int slotIndex) {
  if (slotIndex < 1 || slotIndex > kDataCommSlotCount) return {};
  const DataCommSlot& slot = settings.DataCommSlots[static_cast<std::size_t>(slotIndex - 1)];
  const std::string* tab = slot.TabIndex == 1   ? &settings.DataCommTab1Caption
                           : slot.TabIndex == 2 ? &settings.DataCommTab2Caption
                           : slot.TabIndex == 3 ? &settings.DataCommTab3Caption
                                                : nullptr;
  return tab && !tab->empty() ? *tab + " - " + slot.Caption : slot.Caption;
}

// Methods 0 and 2 import each file of their scheduled list, and one failing file does not stop the
// rest. Other methods make a single import with an empty file name. An exception from an import
// passes through to the caller after the locks are released.
ScheduledImportResult RunScheduledClaimsImport(ScheduledRunContext& context, bool institutional) {
  const Core& core = context.core;
  const Settings& s = core.settings;
  const RunKind kind = kindOf(institutional);
  const auto log = [&](const std::string& line) { WriteActivityLog(core, kind.log, line); };
  startRun(core, kind, std::string("Initiating scheduled ") + kind.name + " claim import run");

  TClaimImportRequest request = BuildScheduledImportRequest(core, institutional);
  const int method = institutional ? s.ClaimImportUB92Method : s.ClaimImport1500Method;
  const bool withFileList = method == 0 || method == 2;
  std::vector<std::string> files;
  if (withFileList) {
    const std::string& list = method == 0 ? (institutional ? s.ClaimImportUB92ScheduledMapFiles
                                                           : s.ClaimImport1500ScheduledMapFiles)
                                          : (institutional ? s.ClaimImportUB92ScheduledEmcFiles
                                                           : s.ClaimImport1500ScheduledEmcFiles);
    files = SplitScheduledList(list);
    // Decided before any lock is asked for, so a run with nothing to import does not disturb other
    // users.
    if (files.empty()) {
      log(std::string("Warning: No ") + (method == 0 ? "map" : "EMC") + " files have been selected for import.");
      return ScheduledImportResult::Failed;
    }
  }

  const bool exclusive = s.ClaimImportRequiresExclusive;
  // Declared outside the if so that it lasts until the function returns. It is destroyed after
  // importHeld, so the locks go back in the reverse order of their taking.
  HeldLock exclusiveHeld;
  if (exclusive) {
    if (context.locks.acquireExclusiveSystemAccess(true) < 0) {
      log("Error: Unable to obtain exclusive system access.");
      return ScheduledImportResult::Failed;
    }
    // Set only after the lock was granted; a refused lock must not be released.
    exclusiveHeld.hold(context.locks.releaseExclusiveSystemAccess);
  }
  // Asks for a warning only when exclusive access was not taken first. A refusal here still gives
  // back the exclusive access through exclusiveHeld.
  if (context.locks.acquireClaimImportLock(!exclusive) < 0) {
    log("Error: Unable to obtain exclusive claim import access.");
    return ScheduledImportResult::Failed;
  }
  const HeldLock importHeld(context.locks.releaseClaimImportLock);

  if (!withFileList) {
    return runImport(institutional, std::string(), request) ? ScheduledImportResult::Succeeded
                                                            : ScheduledImportResult::Failed;
  }
  std::size_t imported = 0;
  for (const std::string& file : files) {
    // Method 2 names the data file itself in the request. Under method 0 the list holds map files,
    // which go in as the argument, and the request keeps the configured input file.
    if (method == 2) request.InputFileName.Set(file);
    if (runImport(institutional, file, request)) {
      ++imported;
    } else {
      log("Error: Unable to import file " + file + ".");
    }
  }
  // The list is not empty here, so equal counts mean at least one import. With 1 of 2 files
  // imported the run logs the counts and answers Partial; with 0 of 2 it logs them and answers
  // Failed.
  if (imported == files.size()) return ScheduledImportResult::Succeeded;
  log("Imported " + std::to_string(imported) + " of " + std::to_string(files.size()) + " files.");
  return imported > 0 ? ScheduledImportResult::Partial : ScheduledImportResult::Failed;
}

bool PerformScheduledClaimsProcessing(ScheduledRunContext& context, bool institutional, bool includeErrors) {
  const Core& core = context.core;
  const Settings& s = core.settings;
  const RunKind kind = kindOf(institutional);
  startRun(core, kind, std::string("Initiating scheduled ") + kind.name + " claim processing run");
  const std::string& lobList = institutional ? s.ClaimProcessUB92ScheduledLOBs : s.ClaimProcess1500ScheduledLOBs;
  const bool details = institutional ? s.IncludeProcessErrorReportDetails : s.IncludeProcessErrorReportDetails1500;
  // A blank list means one run with an empty lob. A list of separators alone, such as "|", is not
  // blank but has no entries, so the loop below runs nothing and the answer is true.
  if (common::TrimView(lobList).empty()) return runProcessing(institutional, std::string(), details, includeErrors);
  for (const std::string& lob : SplitScheduledList(lobList)) {
    // Stops at the first failure, unlike the import: the entries after it are not processed.
    if (!runProcessing(institutional, lob, details, includeErrors)) return false;
  }
  return true;
}

bool RunScheduledTransmission(ScheduledRunContext& context, bool institutional, int slotIndex) {
  const Core& core = context.core;
  const RunKind kind = kindOf(institutional);
  const auto log = [&](const std::string& line) { WriteActivityLog(core, kind.log, line); };
  startRun(core, kind, std::string("Initiating scheduled ") + kind.name + " claim transmission run");
  const std::string invalid = std::string("Unable to transmit ") + kind.name + " claims [invalid data comm function]";

  // The range check must stay first, because the caption test indexes the array with slotIndex -
  // 1.
  if (slotIndex < 1 || slotIndex > kDataCommSlotCount ||
      core.settings.DataCommSlots[static_cast<std::size_t>(slotIndex - 1)].Caption.empty()) {
    log(invalid);
    return false;
  }
  const std::string functionName = TransmissionFunctionName(core.settings, slotIndex);
  std::string program, parameters;
  int showCmd = kShowNormal;
  if (!ParseProgramCommand(core, core.settings.DataCommSlots[static_cast<std::size_t>(slotIndex - 1)].Path, program,
                           parameters, showCmd)) {
    log(invalid);
    return false;
  }
  std::string shownName;
  StripAmpersands(functionName, shownName);
  log("Transmission Function: " + shownName);

  try {
    // Written before the start because the program is not waited for and could otherwise look for
    // the files before they exist.
    WriteDataCommParameterFiles(core, context.dataComm, false, {}, {}, false, {}, {});
  } catch (const DataCommFileError& e) {
    log(e.what());
    log(std::string("Unable to transmit ") + kind.name + " claims [error writing data comm parameter file]");
    return false;
  }

  // A context without a starter counts as a failed start. The program gets its own folder as
  // working folder.
  if (context.startProgram && context.startProgram(program, parameters, platform::folderOf(program), showCmd)) {
    log(std::string("Successfully started ") + kind.name + " claim transmission run");
    return true;
  }
  log(std::string("Unable to transmit ") + kind.name + " claims [error executing data comm function]");
  return false;
}

bool PerformScheduledUB92ClaimsImport(ScheduledRunContext& context) {
  // Partial counts as success here; a caller that must tell it from a full import needs
  // RunScheduledClaimsImport.
  return RunScheduledClaimsImport(context, true) != ScheduledImportResult::Failed;
}
bool PerformScheduled1500ClaimsImport(ScheduledRunContext& context) {
  return RunScheduledClaimsImport(context, false) != ScheduledImportResult::Failed;
}
bool PerformScheduledUB92ClaimsProcessing(ScheduledRunContext& context, bool includeErrors) {
  return PerformScheduledClaimsProcessing(context, true, includeErrors);
}
bool PerformScheduled1500ClaimsProcessing(ScheduledRunContext& context, bool includeErrors) {
  return PerformScheduledClaimsProcessing(context, false, includeErrors);
}
bool RunScheduledTransmissionUB92(ScheduledRunContext& context, int slotIndex) {
  return RunScheduledTransmission(context, true, slotIndex);
}
bool RunScheduledTransmission1500(ScheduledRunContext& context, int slotIndex) {
  return RunScheduledTransmission(context, false, slotIndex);
}

bool PerformScheduledUB92ClaimsImport() {
  // The context is built anew for each call, so it reflects the program's folders at that moment.
  ScheduledRunContext context = ProgramScheduledRunContext();
  return PerformScheduledUB92ClaimsImport(context);
}
bool PerformScheduled1500ClaimsImport() {
  ScheduledRunContext context = ProgramScheduledRunContext();
  return PerformScheduled1500ClaimsImport(context);
}
bool PerformScheduledUB92ClaimsProcessing(bool includeErrors) {
  ScheduledRunContext context = ProgramScheduledRunContext();
  return PerformScheduledUB92ClaimsProcessing(context, includeErrors);
}
bool PerformScheduled1500ClaimsProcessing(bool includeErrors) {
  ScheduledRunContext context = ProgramScheduledRunContext();
  return PerformScheduled1500ClaimsProcessing(context, includeErrors);
}
bool RunScheduledTransmissionUB92(int slotIndex) {
  ScheduledRunContext context = ProgramScheduledRunContext();
  return RunScheduledTransmissionUB92(context, slotIndex);
}
bool RunScheduledTransmission1500(int slotIndex) {
  ScheduledRunContext context = ProgramScheduledRunContext();
  return RunScheduledTransmission1500(context, slotIndex);
}

}  // namespace core
