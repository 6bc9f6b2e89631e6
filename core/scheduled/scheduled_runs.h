// The unattended claim runs of the scheduler: import, processing and
// transmission, each for institutional and professional claims. A run writes
// its progress to the activity log of its claim type, shows no dialog and
// answers whether it succeeded. It keeps no state between calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datacomm_file.h"
#include "core/neighbour_services.h"

namespace core {

class Core;
class UserAccessControl;
struct Settings;

// The access locks an import takes; negative results are refusals.
struct ScheduledRunLocks {
  std::function<int(bool warn)> acquireExclusiveSystemAccess;
  std::function<void()> releaseExclusiveSystemAccess;
  std::function<int(bool warn)> acquireClaimImportLock;
  std::function<void()> releaseClaimImportLock;
};
ScheduledRunLocks AccessControlLocks(UserAccessControl& access);

// Starts a program file with its parameters in a folder and does not wait
// for it; True when it started.
using ProgramStarter = std::function<bool(const std::string& program, const std::string& parameters,
                                          const std::string& folder, int showCmd)>;
bool StartProgramWithoutWaiting(const std::string& program, const std::string& parameters,
                                const std::string& folder, int showCmd);

struct ScheduledRunContext {
  Core& core;
  ScheduledRunLocks locks;
  DataCommSources dataComm;
  ProgramStarter startProgram;
};

// The program's own: core(), userAccess(), SUBMIT and COMM of the main
// database, StartProgramWithoutWaiting.
ScheduledRunContext ProgramScheduledRunContext();

// Partial: a file list of which some files were imported and some were not.
enum class ScheduledImportResult { Succeeded, Partial, Failed };

ScheduledImportResult RunScheduledClaimsImport(ScheduledRunContext& context, bool institutional);
bool PerformScheduledClaimsProcessing(ScheduledRunContext& context, bool institutional, bool includeErrors);
bool RunScheduledTransmission(ScheduledRunContext& context, bool institutional, int slotIndex);

// The runs by their own names, on the program's context or on the one
// given. An import answers True when at least one import succeeded.
bool PerformScheduledUB92ClaimsImport();
bool PerformScheduled1500ClaimsImport();
bool PerformScheduledUB92ClaimsImport(ScheduledRunContext& context);
bool PerformScheduled1500ClaimsImport(ScheduledRunContext& context);
// includeErrors: process claims that had errors again.
bool PerformScheduledUB92ClaimsProcessing(bool includeErrors);
bool PerformScheduled1500ClaimsProcessing(bool includeErrors);
bool PerformScheduledUB92ClaimsProcessing(ScheduledRunContext& context, bool includeErrors);
bool PerformScheduled1500ClaimsProcessing(ScheduledRunContext& context, bool includeErrors);
// slotIndex: the data-communication slot 1 to 12.
bool RunScheduledTransmissionUB92(int slotIndex);
bool RunScheduledTransmission1500(int slotIndex);
bool RunScheduledTransmissionUB92(ScheduledRunContext& context, int slotIndex);
bool RunScheduledTransmission1500(ScheduledRunContext& context, int slotIndex);

// The import request of a scheduled run (and of the import dialog) before a
// file is chosen; the run's outputs start as zero.
TClaimImportRequest BuildScheduledImportRequest(const Core& core, bool institutional);

// The trimmed, non-empty entries of a "|" + entry + "|" ... list.
std::vector<std::string> SplitScheduledList(std::string_view list);

// The slot's caption, after its tab's caption and " - " when the slot is on
// tab 1 to 3 and that tab has a caption ("&" marks kept).
std::string TransmissionFunctionName(const Settings& settings, int slotIndex);

}  // namespace core
